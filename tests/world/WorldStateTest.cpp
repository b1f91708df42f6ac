/*
 * Pins down what a WorldState holds after construction and how its setters change it: player and
 * landmark tables, side-dependent positions, the field line model, radio slots, play modes and
 * scores. Most cases build a fresh WorldState, apply a few calls and compare fields. Order matters
 * in several of them, since the side decides how mode strings are read and the previous mode
 * decides whether a goal or pass window counts. The high-level player records live in a singleton
 * that the WorldState constructor fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/Singleton.h"
#include "world/HighLevelWorldState.h"
#include "world/WorldState.h"

namespace {

void expectStateVec(const Vector3f& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// Before a number is known, me is the team-mate with number 0, so the team map holds twelve
// entries while the opponents have eleven and no number 0.
TEST(WorldStateConstruction, DefaultsPlayersAndLandmarks) {
  WorldState ws;
  ASSERT_NE(ws.me, nullptr);
  EXPECT_EQ(ws.me, ws.getTovariansPlayer(0));
  EXPECT_EQ(ws.unum, 0);
  EXPECT_EQ(ws.teamName, "Tovarians");
  EXPECT_EQ(ws.host, "localhost");
  EXPECT_EQ(ws.monitorPort, 3200);
  EXPECT_EQ(ws.agentPort, 3100);
  for (int n = 0; n <= 11; ++n) ASSERT_NE(ws.getTovariansPlayer(n), nullptr) << n;
  EXPECT_EQ(ws.getOpponentPlayer(0), nullptr);
  for (int n = 1; n <= 11; ++n) {
    Player* o = ws.getOpponentPlayer(n);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->unum, n);
    expectStateVec(o->position, 5, -5, 0);
  }
  EXPECT_EQ(ws.teammates.size(), 12u);
  EXPECT_EQ(ws.opponents.size(), 11u);

  EXPECT_EQ(ws.frontLeftId, 0);
  EXPECT_EQ(ws.frontRightId, 0);
  EXPECT_EQ(ws.backLeftId, 0);
  EXPECT_EQ(ws.backRightId, 0);
  for (int k = 0; k < 4; ++k) {
    // The combined list holds the same objects as the two separate arrays, flags at 0 to 3 and
    // goal posts at 4 to 7, so a position set through one is seen through the other.
    EXPECT_EQ(ws.landmarks[k], ws.flags[k]);
    EXPECT_EQ(ws.landmarks[k + 4], ws.goalPosts[k]);
    EXPECT_EQ(ws.flags[k]->id, k + 1);
    // Names stay empty until a side is set.
    EXPECT_TRUE(ws.flags[k]->name.empty());
    EXPECT_TRUE(ws.goalPosts[k]->name.empty());
  }

  EXPECT_FLOAT_EQ(ws.cpgStartTime, -0.1f);
  EXPECT_FLOAT_EQ(ws.passWindowShortLength, 3.0f);
  EXPECT_FLOAT_EQ(ws.passWindowLength, 10.0f);
  EXPECT_FLOAT_EQ(ws.passRequestBlockLength, 6.0f);
  EXPECT_FLOAT_EQ(ws.passMaxBallSpeed, 0.05f);
  EXPECT_FLOAT_EQ(ws.passMaxOwnBallDistance, 0.5f);
  EXPECT_FLOAT_EQ(ws.passMinOpponentBallDistance, 1.0f);
  EXPECT_EQ(ws.passPlayer, 0);
  EXPECT_FLOAT_EQ(ws.passPosition.x, 11.5f);
  EXPECT_EQ(ws.beamPosition, nullptr);
  EXPECT_EQ(ws.strategy, nullptr);
  EXPECT_EQ(ws.closestToBall[0], 2);
  EXPECT_EQ(ws.secondClosestToBall[1], 3);
  EXPECT_FLOAT_EQ(ws.closestToBallDistance[1], 20);
  EXPECT_FLOAT_EQ(ws.secondClosestToBallDistance[0], 30);
  EXPECT_EQ(ws.fastestToBall[0], 0);
  EXPECT_TRUE(ws.headToField == Matrix4D());
  EXPECT_TRUE(ws.fieldToHead == Matrix4D());
  ASSERT_NE(ws.ball, nullptr);
  ASSERT_NE(ws.gameState, nullptr);
  ASSERT_NE(ws.gameConditions, nullptr);
  // The value table points into the object's own storage, so writing through one changes the
  // other.
  EXPECT_EQ(ws.optimization.value[7], &ws.optimization.parameterStorage[7]);
  EXPECT_EQ(ws.optimization.numParameters, 0);
  EXPECT_FLOAT_EQ(ws.lastGetupEndTime, 0);
  EXPECT_FALSE(ws.lastGetupFrontOrSide);

  // The order is part of the behaviour: between equally confident localisers the earlier one wins.
  // The entries point at members of this WorldState and are valid only as long as it lives.
  ASSERT_EQ(ws.localizers.size(), 8u);
  EXPECT_EQ(ws.localizers[0], &ws.localizerXXBall);
  EXPECT_EQ(ws.localizers[1], &ws.localizer2FlBall);
  EXPECT_EQ(ws.localizers[2], &ws.localizerXXYY);
  EXPECT_EQ(ws.localizers[3], &ws.localizerYYBall);
  EXPECT_EQ(ws.localizers[4], &ws.localizerYYOther);
  EXPECT_EQ(ws.localizers[5], &ws.localizerHeight);
  EXPECT_EQ(ws.localizers[6], &ws.localizerXXHeight);
  EXPECT_EQ(ws.localizers[7], &ws.localizerLines3);
}

TEST(WorldStateConstruction, FieldLineModel) {
  WorldState ws;
  struct Row {
    float sx, sy, ex, ey;
  };
  // Halfway line, the four borders, then three lines for each penalty area, which reaches 15 -
  // 13.2 = 1.8 m into the field and 3 m to either side.
  const Row straight[11] = {{0, -10, 0, 10},         {15, -10, 15, 10},      {-15, -10, -15, 10},
                            {15, 10, -15, 10},       {15, -10, -15, -10},    {13.2f, 3, 13.2f, -3},
                            {13.2f, 3, 15, 3},       {13.2f, -3, 15, -3},    {-13.2f, 3, -13.2f, -3},
                            {-13.2f, 3, -15, 3},     {-13.2f, -3, -15, -3}};
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    expectStateVec(ws.fieldLines[i].start, straight[i].sx, straight[i].sy, 0);
    expectStateVec(ws.fieldLines[i].end, straight[i].ex, straight[i].ey, 0);
  }
  // Entries 11 to 20 approximate the centre circle of radius 2 by ten chords of 36 degrees. The
  // first ends at 2 cos 36 = 1.618 and 2 sin 36 = 1.1756, the third at 108 degrees, and the last
  // returns to (2, 0).
  expectStateVec(ws.fieldLines[11].start, 2, 0, 0);
  expectStateVec(ws.fieldLines[11].end, 1.618034f, 1.1755705f, 0);
  expectStateVec(ws.fieldLines[12].start, 1.618034f, 1.1755705f, 0);
  expectStateVec(ws.fieldLines[13].end, -0.618034f, 1.9021131f, 0);
  expectStateVec(ws.fieldLines[20].start, 1.618034f, -1.1755705f, 0);
  expectStateVec(ws.fieldLines[20].end, 2, 0, 0);
  // Exact equality is required, so neighbouring chords leave no gap from rounding.
  for (int i = 11; i < 20; ++i) EXPECT_TRUE(ws.fieldLines[i].end == ws.fieldLines[i + 1].start);
}

TEST(WorldStateConstruction, HighLevelRecordsRegistered) {
  // Constructing it is enough to register the records in the singleton read below.
  WorldState ws;
  HighLevelWorldState& hl = Singleton<HighLevelWorldState>::getInstance();
  HighLevelPlayerInfo* r = hl.getPlayer(1, 5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->id, 5);
  expectStateVec(r->position, 0, 0, 0);
  EXPECT_FLOAT_EQ(r->confidence, -1);
  ASSERT_NE(hl.getPlayer(0, 11), nullptr);
  // Numbers above 11 and teams other than 0 and 1 give null, so callers have to check the result.
  EXPECT_EQ(hl.getPlayer(0, 12), nullptr);
  EXPECT_EQ(hl.getPlayer(2, 1), nullptr);
}

// Records are keyed by their id within a team, so b takes the place of a. Null records and team
// numbers outside the two known ones are dropped without effect.
TEST(HighLevelWorldState, SetPlayerReplacesPointerOnly) {
  HighLevelWorldState hl;
  HighLevelPlayerInfo a(3), b(3);
  hl.setPlayer(0, &a);
  hl.setPlayer(0, &b);
  hl.setPlayer(0, nullptr);
  hl.setPlayer(5, &a);
  EXPECT_EQ(hl.getPlayer(0, 3), &b);
  EXPECT_EQ(hl.getOpponentTeam().size(), 0u);
  EXPECT_EQ(a.id, 3);  // the replaced record is untouched
}

TEST(WorldStateUnum, NewNumberReplacesMeSameNumberKeepsIt) {
  WorldState ws;
  ws.setUnum(7);
  Player* me = ws.me;
  EXPECT_EQ(ws.getTovariansPlayer(7), me);
  EXPECT_EQ(me->unum, 7);
  EXPECT_EQ(ws.unum, 7);
  // The placeholder number 0 disappears once a real number is taken.
  EXPECT_EQ(ws.getTovariansPlayer(0), nullptr);

  // Recognisable values show that setting the same number again neither replaces nor resets the
  // player.
  me->position = Vector3f(1, 2, 0.4f);
  me->orientation = 33;
  ws.setUnum(7);
  EXPECT_EQ(ws.me, me);
  expectStateVec(ws.me->position, 1, 2, 0.4f);
  EXPECT_FLOAT_EQ(ws.me->orientation, 33);

  ws.setUnum(3);
  EXPECT_NE(ws.me, me);
  EXPECT_EQ(ws.getTovariansPlayer(3), ws.me);
  // The number we left is a fresh team-mate again, never a hole in 1..11.
  ASSERT_NE(ws.getTovariansPlayer(7), nullptr);
  EXPECT_NE(ws.getTovariansPlayer(7), me);
  EXPECT_EQ(ws.getTovariansPlayer(7)->unum, 7);
  for (int n = 1; n <= 11; ++n) EXPECT_NE(ws.getTovariansPlayer(n), nullptr) << n;
  EXPECT_EQ(me->unum, 7);  // the old object is still alive for whoever holds it

  // Failed lookups must return null without growing the maps, which plain map indexing would do.
  const size_t before = ws.teammates.size();
  EXPECT_EQ(ws.getPlayer(2, 5), nullptr);
  EXPECT_EQ(ws.getTovariansPlayer(12), nullptr);
  EXPECT_EQ(ws.getOpponentPlayer(12), nullptr);
  EXPECT_EQ(ws.teammates.size(), before);
  EXPECT_EQ(ws.opponents.size(), 11u);
  EXPECT_EQ(ws.getPlayer(1, 4), ws.getOpponentPlayer(4));
}

// The ids are indexes into the flag and goal post arrays, not LandMark ids. Names stay with the
// index while positions are relative to our own side, so our goal is at x = -15 whichever side we
// play. For example, (-15, -10) belongs to index 3, F2L, when we play left, and to index 0, F1R,
// when we play right.
TEST(WorldStateSide, NamesKeysAndPositions) {
  struct Case {
    const char* side;
    int gsSide;
    int fl, fr, bl, br;
  };
  // The match is exact: "Left" with a capital is not "left" and ends up as side 2.
  const Case cases[] = {{"left", 1, 1, 0, 3, 2}, {"right", 2, 2, 3, 0, 1}, {"Left", 2, 2, 3, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    WorldState ws;
    EXPECT_EQ(ws.getSide(), "Right");  // side 0
    ws.setSide(c.side);
    EXPECT_EQ(ws.gameState->side, c.gsSide);
    EXPECT_EQ(ws.getSide(), c.gsSide == 1 ? "Left" : "Right");
    EXPECT_EQ(ws.frontLeftId, c.fl);
    EXPECT_EQ(ws.frontRightId, c.fr);
    EXPECT_EQ(ws.backLeftId, c.bl);
    EXPECT_EQ(ws.backRightId, c.br);
    EXPECT_EQ(ws.flags[0]->name, "F1R");
    EXPECT_EQ(ws.flags[3]->name, "F2L");
    EXPECT_EQ(ws.goalPosts[1]->name, "G2R");
    EXPECT_EQ(ws.goalPosts[2]->name, "G1L");
    expectStateVec(ws.getFrontCenterGoal(), 15, 0, 0.8f);
    expectStateVec(ws.getBackCenterGoal(), -15, 0, 0.8f);
    expectStateVec(ws.getBackLeftGoal(), -15, -1.05f, 0.8f);
    expectStateVec(ws.getBackRightGoal(), -15, 1.05f, 0.8f);
    expectStateVec(ws.getFrontLeftGoal(), 15, -1.05f, 0.8f);
    expectStateVec(ws.getFrontRightGoal(), 15, 1.05f, 0.8f);
    expectStateVec(ws.flags[c.bl]->position, -15, -10, 0);
    expectStateVec(ws.flags[c.fr]->position, 15, 10, 0);
    EXPECT_FLOAT_EQ(ws.opponentGoalCenter.x, 15);
    EXPECT_FLOAT_EQ(ws.ownGoalCenter.x, -15);
  }
}

TEST(WorldStateSide, ZeroPitchStopsBeforePositions) {
  WorldState ws;
  // With a zero width the ids are still assigned, but positions and goal centres keep their zeros.
  ws.gameConditions->width = 0;
  ws.setSide("left");
  EXPECT_EQ(ws.frontLeftId, 1);
  expectStateVec(ws.flags[0]->position, 0, 0, 0);
  EXPECT_FLOAT_EQ(ws.opponentGoalCenter.x, 0);
}

// The time in hundredths, c, is rounded and divided by 4; the whole part modulo 11 plus 1 is the
// number allowed to speak. At 0.5 s, c = 50, 50 / 4 = 12 and 12 mod 11 + 1 = 2. Game time counts
// in mode 13, clock time in the other modes tried here.
TEST(WorldStateCommunicate, SlotTable) {
  struct Case {
    int playMode;
    float gameTime, clockTime;
    int unum;
    bool expected;
  };
  const Case cases[] = {
      {13, 0.5f, 0.0f, 2, true},     // c = 50, 12 mod 11 = 1
      {13, 0.5f, 0.0f, 3, false},
      {0, 0.5f, 0.0f, 2, false},     // not play on: the clock counts, c = 0 -> number 1
      {0, 0.5f, 0.0f, 1, true},
      {0, 0.0f, 0.44f, 12, false},   // c = 44, 11 mod 11 = 0 -> 1
      {0, 0.0f, 0.44f, 1, true},
      {16, 7.0f, 0.5f, 2, true},
      {13, 0.039f, 9.0f, 2, true},   // 3.9 rounds to 4
      {13, 0.039f, 9.0f, 1, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    WorldState ws;
    ws.gameState->playMode = c.playMode;
    ws.gameTime = c.gameTime;
    ws.clockTime = c.clockTime;
    ws.unum = c.unum;
    EXPECT_EQ(ws.canCommunicate(), c.expected);
  }
}

// A slot lasts 0.04 s, two cycles of 0.02 s, so 22 cycles make one full round of eleven numbers.
// Rounding matters at these times: a float product just below 12344 would be cut to 12343 and fall
// into the slot before.
TEST(WorldStateCommunicate, EveryNumberGetsTwoOfTwentyTwoCycles) {
  WorldState ws;
  ws.gameState->playMode = 13;
  int slots[13] = {0};
  for (int k = 0; k < 22; ++k) {
    ws.gameTime = 123.40f + 0.02f * k;
    for (int n = 1; n <= 11; ++n) {
      ws.unum = n;
      if (ws.canCommunicate()) ++slots[n];
    }
  }
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(slots[n], 2) << n;
}

// Each sided mode has two codes, the lower one for us and the next for the opponent. With the side
// still 0, both strings give the opponent's code. Spelling and case must match exactly, as
// "kickoff_left" shows; whatever is not recognised becomes 16.
TEST(WorldStatePlaymode, ServerStringsBySide) {
  struct Case {
    const char* mode;
    int side0, side1, side2;
  };
  const Case cases[] = {
      {"BeforeKickOff", 0, 0, 0},       {"PlayOn", 13, 13, 13},
      {"KickOff_Left", 2, 1, 2},        {"KickOff_Right", 2, 2, 1},
      {"KickIn_Left", 4, 3, 4},         {"KickIn_Right", 4, 4, 3},
      {"corner_kick_left", 6, 5, 6},    {"corner_kick_right", 6, 6, 5},
      {"free_kick_left", 8, 7, 8},      {"free_kick_right", 8, 8, 7},
      {"goal_kick_left", 10, 9, 10},    {"goal_kick_right", 10, 10, 9},
      {"Goal_Left", 12, 11, 12},        {"Goal_Right", 12, 12, 11},
      {"pass_left", 15, 14, 15},        {"pass_right", 15, 15, 14},
      {"kickoff_left", 16, 16, 16},     {"Whatever", 16, 16, 16},
      {"", 16, 16, 16},
  };
  for (const Case& c : cases) {
    const int expected[3] = {c.side0, c.side1, c.side2};
    for (int side = 0; side < 3; ++side) {
      SCOPED_TRACE(std::string(c.mode) + " side " + std::to_string(side));
      WorldState ws;
      ws.gameState->side = side;
      ws.setPlaymode(c.mode);
      EXPECT_EQ(ws.gameState->playMode, expected[side]);
    }
  }
}

// The score grows on entering a goal mode, not on each message, because the same string can arrive
// repeatedly. Another mode in between makes the next goal count again.
TEST(WorldStatePlaymode, GoalsCountOncePerGoalMode) {
  WorldState ws;
  ws.gameState->side = 1;
  ws.setPlaymode("Goal_Left");
  ws.setPlaymode("Goal_Left");
  EXPECT_EQ(ws.gameState->ourScore, 1);
  EXPECT_EQ(ws.gameState->theirScore, 0);
  ws.setPlaymode("Goal_Right");
  ws.setPlaymode("Goal_Right");
  EXPECT_EQ(ws.gameState->theirScore, 1);
  ws.setPlaymode("KickOff_Left");
  ws.setPlaymode("Goal_Left");
  EXPECT_EQ(ws.gameState->ourScore, 2);
}

// Entering our own pass mode at 100 opens windows of 10 and 3 seconds, ending at 110 and 103.
// Repeating the mode at 101 must not extend them.
TEST(WorldStatePlaymode, PassWindows) {
  WorldState ws;
  ws.gameState->side = 2;
  ws.gameTime = 100;
  ws.gameState->gameTime = 250;  // the world state's copy counts, not the fresh one
  ws.setPlaymode("pass_right");
  EXPECT_FLOAT_EQ(ws.passWindowEnd, 110);
  EXPECT_FLOAT_EQ(ws.passWindowShortEnd, 103);
  ws.gameTime = 101;
  ws.setPlaymode("pass_right");
  EXPECT_FLOAT_EQ(ws.passWindowEnd, 110);  // already in pass mode
  ws.gameTime = 100;
  ws.setPlaymode("PlayOn");
  // Leaving our pass mode blocks a new request for 6 seconds: 100 + 6 = 106.
  EXPECT_FLOAT_EQ(ws.passRequestBlockedUntil, 106);
  ws.gameTime = 120;
  // The mode before this one was already PlayOn, so no new block starts; otherwise the value would
  // be 126.
  ws.setPlaymode("PlayOn");
  EXPECT_FLOAT_EQ(ws.passRequestBlockedUntil, 106);  // not after the own pass mode
  ws.setPlaymode("pass_left");                         // theirs: no window
  EXPECT_FLOAT_EQ(ws.passWindowEnd, 110);
}

// The setters write into the game state record, while the copies the rest of the class computes
// with stay unchanged until the next update.
TEST(WorldStateSetters, TimesAndTrueBall) {
  WorldState ws;
  ws.setClockTime(12.5f);
  ws.setGameTime(3.25f);
  ws.setTrueBallPos(1, -2, 3);
  ws.setLastVisionCTime(12.5f);
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 12.5f);
  EXPECT_FLOAT_EQ(ws.gameState->gameTime, 3.25f);
  expectStateVec(ws.gameState->trueBallPosition, 1, -2, 3);
  EXPECT_FLOAT_EQ(ws.lastVisionTime, 12.5f);
  EXPECT_FLOAT_EQ(ws.clockTime, 0);  // copied only by the update
}

TEST(GameStateTables, NamesAndPitch) {
  GameState gs;
  // The table has gaps: fifteen names for codes that run up to 16. Presence of 14 is tested with
  // count, since indexing a map would add the entry.
  EXPECT_EQ(gs.playModeNames.size(), 15u);
  EXPECT_EQ(gs.playModeNames[0], "BeforeKickoff");
  EXPECT_EQ(gs.playModeNames[13], "PlayOn");
  EXPECT_EQ(gs.playModeNames[16], "Unknown");
  EXPECT_EQ(gs.playModeNames.count(14), 0u);
  EXPECT_EQ(gs.side, 0);
  GameConditions gc;
  EXPECT_FLOAT_EQ(gc.length, 30);
  EXPECT_FLOAT_EQ(gc.width, 20);
  EXPECT_FLOAT_EQ(gc.goalWidth, 2.1f);
  EXPECT_FLOAT_EQ(gc.goalHeight, 0.8f);
}

// Before any samples arrive, 100000 serves as the time for no estimate, and the localisers use the
// same number as their starting error, so a real result compares as smaller.
TEST(WorldStateStandIns, EstimatorsAndOldLocalisers) {
  WorldState ws;
  EXPECT_FLOAT_EQ(ws.ballEstimator.estimatedTime(1), 100000);
  EXPECT_FLOAT_EQ(ws.ballEstimator.olderTime4, 0);
  EXPECT_FLOAT_EQ(ws.ballEstimator.olderTime5, 0);
  expectStateVec(ws.ballEstimator.estimatedVel(0), 0, 0, 0);
  // The old localisers in list order, as built: nothing found yet.
  const char* names[8] = {"LocXB", "Loc2FlB", "LocXY", "LocYB", "LocYO", "LocMe", "LocXMe", "LocLines3"};
  ASSERT_EQ(ws.localizers.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    // The names follow the list order, so a reordering that would change how ties are decided is
    // noticed here.
    const Localizer* l = ws.localizers[i];
    EXPECT_EQ(l->name, names[i]);
    EXPECT_FALSE(l->valid);
    EXPECT_FLOAT_EQ(l->error, 100000);
    EXPECT_TRUE(l->refLandmark1 == nullptr && l->refLandmark2 == nullptr);
    EXPECT_TRUE(l->headToField == Matrix4D());
    expectStateVec(l->estimatedPos(), 0, 0, 0);
  }
}

}  // namespace
