/*
 * Runs the kick-off set plays through their common Setplay interface: selection order and
 * priorities, end conditions, stage resets and beam positions. The tests share one WorldState, so
 * the fixture first puts player number, time, ball, scores and opponents into a known state, and
 * each test then changes what its case needs. getBeamPos does more than look up a position: it
 * first runs the beam update, which can clear stages, move a pass point or choose a lane. The
 * number and order of calls therefore matter to the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Singleton.h"
#include "strategy/BlockSetplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC21DynamicKickSetplay.h"
#include "strategy/RC21FrontKickSetplay.h"
#include "strategy/Setplay.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

using agent::Setplay;

namespace {

// Every set play of the list, owned by the test.
struct SetplayList {
  std::vector<std::unique_ptr<Setplay>> all;
  SetplayList() {
    std::vector<Setplay*> raw;
    // The list is filled with raw pointers that the caller has to delete; the unique_ptrs take
    // them over.
    Setplay::push_all_setplays(&raw);
    for (Setplay* s : raw) all.emplace_back(s);
  }
  // Set plays are numbered from 1 as in the selection order; at() throws for 0 or a number beyond
  // the list.
  Setplay& operator[](int oneBased) { return *all.at(oneBased - 1); }
};

class SetplayFrameworkTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();

  void SetUp() override {
    // Needed before the getMe() calls below, which are dereferenced without a test. Number 10 is
    // the default that tests change through setNumber.
    if (ws.getMe() == nullptr || ws.unum != 10) ws.setUnum(10);
    ws.setplayTime = 0;
    ws.ball->position = Vector3f(0, 0, 0);
    ws.getMe()->position = Vector3f(0, 0, 0);
    ws.gameState->ourScore = 0;
    ws.gameState->theirScore = 0;
    for (int i = 1; i <= 11; ++i) {
      Player* p = ws.getOpponentPlayer(i);
      // Far outside every search box.
      p->position = Vector3f(-20.0f - i, -20, 0);
      // Opponents without confidence are also ignored by the lane choice, so a test only has to
      // deal with those it places itself.
      p->confidence = 0;
    }
  }

  void setNumber(int n) {
    if (ws.unum != n) ws.setUnum(n);
  }
  // Overwrites opponent i, so placing the same number again moves it. The default confidence of 1
  // makes it count.
  void placeOpponent(int i, float x, float y, float confidence = 1) {
    Player* p = ws.getOpponentPlayer(i);
    p->position = Vector3f(x, y, 0);
    p->confidence = confidence;
  }
};

// Serves both as a snapshot of the stage counters and, in the reset test, as a row of flags saying
// which are cleared.
struct Stages {
  int passer, kicker, receiver, secondReceiver, support;
};

Stages stagesOf(const Setplay& s) {
  // Filled by position, so the order has to match the members of Stages.
  return {s.passerStage, s.kickerStage, s.receiverStage, s.secondReceiverStage, s.supportStage};
}

}  // namespace

TEST_F(SetplayFrameworkTest, ListHoldsTheFourteenClassesInSelectionOrder) {
  SetplayList list;
  // The checks below index all fourteen entries, so a shorter list has to stop the test here.
  ASSERT_EQ(list.all.size(), 14u);
  const float priorities[14] = {9, 7, 8, 0, 5, 30, 5, 45, 10000, 20000, 1, 20000000, 50000000, 60000000};
  for (int i = 1; i <= 14; ++i) EXPECT_FLOAT_EQ(list[i].priority(), priorities[i - 1]) << "set play " << i;
  // Other tests cast entries 12 to 14 to these classes and use the result without a null check, so
  // their places matter.
  EXPECT_NE(dynamic_cast<agent::RC19BackKickSetplay*>(&list[12]), nullptr);
  EXPECT_NE(dynamic_cast<agent::RC21DynamicKickSetplay*>(&list[13]), nullptr);
  EXPECT_NE(dynamic_cast<agent::RC21FrontKickSetplay*>(&list[14]), nullptr);
}

TEST_F(SetplayFrameworkTest, FrontKickOf2021GivesWayTwoGoalsBehind) {
  SetplayList list;
  ws.gameState->theirScore = 1;
  EXPECT_FLOAT_EQ(list[14].priority(), 60000000);
  // One goal behind changes nothing. At two the priority drops to 0, so entry 13 with 50000000
  // ranks above it.
  ws.gameState->theirScore = 2;
  EXPECT_FLOAT_EQ(list[14].priority(), 0);
}

TEST_F(SetplayFrameworkTest, FinishedRulesAreStrictAtEveryBoundary) {
  SetplayList list;
  struct Case {
    int index;
    // Limits for set-play time and ball x. A play goes on while a value equals its limit and ends
    // just past it.
    float maxTime, maxBall, minBall;
    bool ownX;  // own x above 15 also ends it
  };
  const Case cases[] = {{1, 25, 1, -6, false},   {2, 30, 2, -10, false},  {3, 30, 2, -10, false},
                        {4, 30, 2, -10, false},  {5, 20, 1, -4, false},   {6, 20, 1, -4, false},
                        {7, 20, 4, -4, false},   {8, 20, 4, -4, false},   {9, 20, 4, -4, false},
                        {10, 30, 12, -1, false}, {12, 35, 15, -7, true},  {13, 35, 15, -7, true},
                        {14, 35, 15, -7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("set play " + std::to_string(c.index));
    Setplay& s = list[c.index];
    // Sets the three inputs of the end rules and asks at once, so each check below is independent
    // of the one before.
    auto at = [&](float t, float bx, float ox) {
      ws.setplayTime = t;
      ws.ball->position.x = bx;
      ws.getMe()->position.x = ox;
      return s.finished();
    };
    // Time and ball x sit on their upper limits together. Own x is exactly 15 where it has a limit
    // and 100 elsewhere, which shows that the other plays ignore it.
    EXPECT_FALSE(at(c.maxTime, c.maxBall, c.ownX ? 15 : 100));
    EXPECT_FALSE(at(0, c.minBall, 0));
    // From here one value at a time is moved 0.01 past its limit while the others stay harmless,
    // so each rule is shown to work alone.
    EXPECT_TRUE(at(c.maxTime + 0.01f, 0, 0));
    EXPECT_TRUE(at(0, c.maxBall + 0.01f, 0));
    EXPECT_TRUE(at(0, c.minBall - 0.01f, 0));
    if (c.ownX) {
      EXPECT_TRUE(at(0, 0, 15.01f));
    }
  }
  // The block set play never ends by itself.
  ws.setplayTime = 1000;
  ws.ball->position.x = 100;
  EXPECT_FALSE(list[11].finished());
}

TEST_F(SetplayFrameworkTest, ResetClearsExactlyTheListedCounters) {
  SetplayList list;
  // passer, kicker, receiver, second receiver, support: 1 when cleared.
  const Stages cleared[15] = {{},
                              {1, 1, 0, 0, 1},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 0},
                              {1, 1, 1, 1, 1},
                              {1, 1, 1, 1, 1},
                              {1, 0, 0, 0, 1},
                              {1, 1, 1, 1, 1},
                              {1, 1, 0, 0, 1},
                              {1, 1, 0, 0, 1},
                              {1, 1, 0, 0, 1}};
  for (int i = 1; i <= 14; ++i) {
    SCOPED_TRACE("set play " + std::to_string(i));
    Setplay& s = list[i];
    // 7 marks a counter as untouched: after reset() a cleared one reads 0 and the rest must still
    // read 7. For set play 10 only passer and support become 0.
    s.passerStage = s.kickerStage = s.receiverStage = s.secondReceiverStage = s.supportStage = 7;
    s.reset();
    const Stages got = stagesOf(s);
    const Stages& want = cleared[i];
    EXPECT_EQ(got.passer, want.passer ? 0 : 7);
    EXPECT_EQ(got.kicker, want.kicker ? 0 : 7);
    EXPECT_EQ(got.receiver, want.receiver ? 0 : 7);
    EXPECT_EQ(got.secondReceiver, want.secondReceiver ? 0 : 7);
    EXPECT_EQ(got.support, want.support ? 0 : 7);
  }
  auto* back = dynamic_cast<agent::RC19BackKickSetplay*>(&list[12]);
  auto* dynamic = dynamic_cast<agent::RC21DynamicKickSetplay*>(&list[13]);
  auto* front = dynamic_cast<agent::RC21FrontKickSetplay*>(&list[14]);
  // These three classes carry flags beyond the common counters; set to true first, so that a reset
  // that skipped one would show.
  back->started = front->started = dynamic->started = dynamic->otherSide = true;
  back->reset();
  front->reset();
  dynamic->reset();
  EXPECT_FALSE(back->started);
  EXPECT_FALSE(front->started);
  EXPECT_FALSE(dynamic->started);
  EXPECT_FALSE(dynamic->otherSide);
}

TEST_F(SetplayFrameworkTest, BeamPositionOfParticipantAndNonParticipant) {
  SetplayList list;
  setNumber(8);
  Vector3f p = list[1].getBeamPos(8);
  EXPECT_FLOAT_EQ(p.x, -2.6f);
  EXPECT_FLOAT_EQ(p.y, 0.8f);
  EXPECT_FLOAT_EQ(p.z, 0);
  p = list[8].getBeamPos(4);
  EXPECT_FLOAT_EQ(p.x, -2.75f);
  EXPECT_FLOAT_EQ(p.y, -1.9f);
  EXPECT_FLOAT_EQ(p.z, 65);
  EXPECT_TRUE(list[8].isParticipant(4));
  EXPECT_FALSE(list[8].isParticipant(3));

  // A non-participant gets the origin, and the beam update still runs.
  Setplay& back = list[12];
  // Any value but 0 will do; it makes the reset inside the beam update visible.
  back.kickerStage = back.supportStage = 3;
  p = back.getBeamPos(2);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 0);
  EXPECT_FLOAT_EQ(p.z, 0);
  EXPECT_EQ(back.kickerStage, 0);
  EXPECT_EQ(back.supportStage, 0);

  // The configured set play beams from its definition file.
  EXPECT_EQ(list[9].participants.size(), 10u);
  // The same x as the first beam position of the pass-and-kick set play, whose first participant
  // is player 6.
  EXPECT_NEAR(list[9].getBeamPos(6).x, -5.40f, 0.01f);
}

TEST_F(SetplayFrameworkTest, Kelbrica2018ReceiverStandsBehindThePassPoint) {
  agent::KickOffKelbrica2018Setplay s;
  const Vector3f p = s.getBeamPos(10);
  EXPECT_FLOAT_EQ(p.x, -1.3f);
  EXPECT_FLOAT_EQ(p.y, 5.7f);
  EXPECT_FLOAT_EQ(p.z, 0);
}

TEST_F(SetplayFrameworkTest, PassPointSearchWaitsForAnOpponentInTheBox) {
  agent::KickOffKelbrica2017v2Setplay s;
  placeOpponent(3, 4, 5);   // on the box edge: outside
  placeOpponent(4, 2, 10);  // on the box edge: outside
  // With no opponent strictly inside the box the search does not start, and the pass point keeps
  // its initial (-1, 8.5).
  placeOpponent(5, -1, 5);
  const Vector3f receiver = s.getBeamPos(10);
  EXPECT_FLOAT_EQ(s.passX, -1);
  EXPECT_FLOAT_EQ(s.passY, 8.5f);
  EXPECT_FLOAT_EQ(receiver.x, -3);
  // The receiver stands 2 behind the pass point in x. Its y is spread outward: 8.5 + (8.5 - 4) *
  // 1.5 / 4.5 = 10.
  EXPECT_FLOAT_EQ(receiver.y, 10);
  // The marker also keeps its own y while the search is waiting.
  EXPECT_FLOAT_EQ(s.getBeamPos(6).y, 7);
}

TEST_F(SetplayFrameworkTest, PassPointSearchMovesTowardTheFreestCandidate) {
  agent::KickOffKelbrica2017v2Setplay v2;
  agent::KickOffKelbrica2017v3Setplay v3;
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "v2" : "v3");
    // The two versions differ here in how far the receiver is spread outward: for pass y 8.5 it
    // stands at 10 with 1.5 and at 9 with 0.5.
    const float factor = which == 0 ? 1.5f : 0.5f;
    Setplay& s = which == 0 ? static_cast<Setplay&>(v2) : static_cast<Setplay&>(v3);
    // The pass point belongs to each class and not to Setplay, so references let one loop body
    // check both.
    float& passX = which == 0 ? v2.passX : v3.passX;
    float& passY = which == 0 ? v2.passY : v3.passY;
    // An opponent low in the box: the top candidate (-1, 8.5) is farthest.
    placeOpponent(2, 1, 1);
    s.getBeamPos(10);
    // Each update keeps nine tenths of the old point and adds a tenth of the chosen candidate.
    // Here both are (-1, 8.5), so the point stays put, and the second getBeamPos call below does
    // not shift it either.
    const float y = 0.9f * 8.5f + 0.1f * 8.5f;
    const float x = 0.9f * -1 + 0.1f * -1;
    EXPECT_FLOAT_EQ(passY, y);
    EXPECT_FLOAT_EQ(passX, x);
    const Vector3f receiver = s.getBeamPos(10);
    EXPECT_FLOAT_EQ(receiver.x, x - 2);
    EXPECT_FLOAT_EQ(receiver.y, y + (y - 4) * factor / 4.5f);
    // The marker takes the receiver's y: the opponent is far from it.
    const Vector3f marker = s.getBeamPos(6);
    EXPECT_FLOAT_EQ(marker.x, -0.3f);
    EXPECT_FLOAT_EQ(marker.y, receiver.y);
  }

  // An opponent near the middle of the candidates pulls the point down and
  // becomes the marker's y when it is close to the receiver's.
  agent::KickOffKelbrica2017v2Setplay s;
  placeOpponent(2, 0.5f, 9.9f);
  // Called directly so that exactly one step is taken; every getBeamPos call would move the point
  // again.
  s.updateBeamPos();
  // Farthest candidate from (0.5, 9.9) is the first, (-3, 4).
  EXPECT_FLOAT_EQ(s.passY, 0.9f * 8.5f + 0.1f * 4);
  EXPECT_FLOAT_EQ(s.passX, 0.9f * -1 + 0.1f * -3);
  // 8.05 + 4.05 * 1.5 / 4.5 = 9.4, only 0.5 from the opponent's y of 9.9, so the marker goes to
  // the opponent and not to the receiver's y.
  const float receiverY = s.passY + (s.passY - 4) * 1.5f / 4.5f;
  EXPECT_FLOAT_EQ(s.beamPositions[1].y, receiverY);
  // |9.9 - receiverY| is below 1.5 here.
  ASSERT_LT(std::abs(9.9f - receiverY), 1.5f);
  EXPECT_FLOAT_EQ(s.beamPositions[2].y, 9.9f);
  EXPECT_FLOAT_EQ(s.beamPositions[2].x, -0.3f);
}

TEST_F(SetplayFrameworkTest, LaneChoiceKeepsTheWholeBeamYWithoutScores) {
  agent::RC19BackKickSetplay s;
  setNumber(10);
  s.beamPositions[3].y = 6.7f;
  placeOpponent(1, 3, 7, 0);  // confidence 0 does not count
  // Without a counted opponent no lane is chosen, yet the beam y still loses its fraction: 6.7
  // becomes 6.
  EXPECT_FLOAT_EQ(s.getBeamPos(10).y, 6);
  EXPECT_FLOAT_EQ(s.getBeamPos(10).x, -3.5f);
  // Players outside the two lane roles change nothing.
  setNumber(8);
  EXPECT_FLOAT_EQ(s.getBeamPos(8).y, 4);
}

TEST_F(SetplayFrameworkTest, LaneChoicePicksTheLaneFarthestFromOpponents) {
  {
    agent::RC19BackKickSetplay s;
    setNumber(10);
    // Lanes are judged from the player's own position, so it is put on the beam spot.
    ws.getMe()->position = Vector3f(-3.5f, 6, 0);
    // Far from every lane: all three score 2, the first (7.5 -> 8) wins.
    placeOpponent(1, 5, -9);
    // The beam y is the lane plus 0.5, cut to a whole number: 7.5 + 0.5 = 8. On equal scores the
    // earlier lane is kept.
    EXPECT_FLOAT_EQ(s.getBeamPos(10).y, 8);
    // An opponent on the first lanes' way pushes the choice to 8.5 -> 9.
    placeOpponent(1, -3.5f, 7.6f);
    EXPECT_FLOAT_EQ(s.getBeamPos(10).y, 9);
  }
  {
    agent::RC21FrontKickSetplay s;
    setNumber(11);
    ws.getMe()->position = Vector3f(-4.5f, -8, 0);
    placeOpponent(1, 5, 9);
    // Lower lanes: -4 - 0.5 truncates to -4.
    EXPECT_FLOAT_EQ(s.getBeamPos(11).y, -4);
    // Opponents close to the nearer lanes on this side leave the outer one, -8, as the best
    // choice.
    placeOpponent(1, -4.5f, -4.1f);
    placeOpponent(2, -4.5f, -6.1f);
    EXPECT_FLOAT_EQ(s.getBeamPos(11).y, -8);
  }
  {
    agent::RC21DynamicKickSetplay s;
    // Participants 9 and 10 hold the lane roles here.
    setNumber(9);
    ws.getMe()->position = Vector3f(-0.5f, 4.5f, 0);
    placeOpponent(1, 5, -9);
    EXPECT_FLOAT_EQ(s.getBeamPos(9).y, 8);
    setNumber(11);
    EXPECT_FLOAT_EQ(s.getBeamPos(11).y, 8);  // default, no lane role
  }
}

TEST_F(SetplayFrameworkTest, BlockSetplayBeamsToDefaultsUntilItsOwnChoiceLands) {
  agent::BlockSetplay s;
  // A stage other than 0 shows that asking for the beam position also resets the support counter.
  s.supportStage = 2;
  const Vector3f p = s.getBeamPos(9);
  EXPECT_FLOAT_EQ(p.x, -1);
  EXPECT_FLOAT_EQ(p.y, 0.4f);
  EXPECT_EQ(s.supportStage, 0);
  EXPECT_FALSE(s.finished());
  EXPECT_FLOAT_EQ(s.priority(), 1);
}
