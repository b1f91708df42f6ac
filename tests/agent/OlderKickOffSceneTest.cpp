// The older kick-off set plays and the block set play, each alone in the
// players' lists, through our kick-off of eleven players on the scripted
// server: beams, the stance and pass of the player at the ball, the roles'
// stages, and the end rule stopping everyone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "agent/TovAgentH.h"
#include "strategy/BlockSetplay.h"
#include "strategy/KickOffDirectSetplay.h"
#include "strategy/KickOffKelbrica2016Setplay.h"
#include "strategy/KickOffKelbrica2016VSetplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/KickOffRoboCup2018Setplay.h"
#include "strategy/Setplay.h"
#include "support/KickOffScene.h"

namespace {

using Report = KickOffScene::Report;
using Stage = int Report::*;

struct Reached {
  int unum;
  Stage stage;
  int atLeast;
};

struct Play {
  int index;  // 1-based in the agent's full list
  std::unique_ptr<agent::Setplay> (*make)();
  bool pass;   // the player at the ball passes toward `aim`
  Vector aim;  // own frame; for the 2017 v3 play, relative to team-mate 10
  float endX;  // the end rule's bx threshold forward
  std::vector<Reached> reached;
};

template <class S>
std::unique_ptr<agent::Setplay> build() {
  return std::unique_ptr<agent::Setplay>(new S);
}

Vector toServer(Vector own) { return KickOffScene::fromAgent(own); }

// The set play each player keeps (1-based in its full list); the players are
// forked after it is set.
int keptSetplay = 0;

// After a player's first cycle its list is cut to the kept set play; it picks
// set plays only from the cycles before kick-off on.
void keepOne(agent::TovAgentH& player, Report&) {
  if (player.setplays.size() <= 1) return;
  agent::Setplay* only = player.setplays.at(static_cast<std::size_t>(keptSetplay) - 1);
  player.setplays.assign(1, only);
}

// Runs one set play alone in every player's list.
void runAlone(const Play& play) {
  keptSetplay = play.index;
  KickOffScene scene;
  scene.annotate = keepOne;
  ASSERT_TRUE(scene.start()) << scene.error();
  // Vision every cycle shortens the start-up calibration.
  scene.visionEvery = 1;
  ASSERT_TRUE(scene.steps(160)) << scene.error();
  scene.visionEvery = 3;

  const std::unique_ptr<agent::Setplay> expected = play.make();
  const std::vector<int>& who = expected->participants;
  for (std::size_t i = 0; i < who.size(); ++i) {
    const Vector at = KickOffScene::toAgent(scene.player(who[i]).x, scene.player(who[i]).y);
    EXPECT_NEAR(at.x, expected->beamPositions[i].x, 1e-3) << who[i];
    EXPECT_NEAR(at.y, expected->beamPositions[i].y, 1e-3) << who[i];
  }

  std::set<int> selected;
  int maxStage[KickOffScene::kPlayers + 1][5] = {};
  const Stage stages[5] = {&Report::passerStage, &Report::kickerStage, &Report::receiverStage,
                           &Report::secondReceiverStage, &Report::supportStage};
  auto observe = [&]() {
    for (int u = 1; u <= KickOffScene::kPlayers; ++u) {
      const Report& r = scene.report(u);
      selected.insert(r.selectedSetplay);
      EXPECT_EQ(r.fallen, 0) << u;
      for (int k = 0; k < 5; ++k) maxStage[u][k] = std::max(maxStage[u][k], r.*stages[k]);
    }
  };

  // Our kick-off: everyone taking part runs the set play.
  scene.playMode = "KickOff_Left";
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(scene.step()) << scene.error();
    observe();
  }
  for (int u : who) EXPECT_EQ(scene.report(u).setplayRunning, 1) << u;
  EXPECT_EQ(selected, std::set<int>{1});

  // The pass: the ball rolls to the aim at 5 m/s and lies there until every
  // role has moved on as far as expected, or 6 s have passed.
  auto allReached = [&]() {
    for (const Reached& r : play.reached) {
      int k = 0;
      while (stages[k] != r.stage) ++k;
      if (maxStage[r.unum][k] < r.atLeast) return false;
    }
    return true;
  };
  if (play.pass) {
    Vector aim = play.aim;
    if (play.index == 6) aim = aim + KickOffScene::toAgent(scene.player(10).x, scene.player(10).y);
    const Vector to = toServer(aim);
    scene.playMode = "PlayOn";
    for (int i = 0; i < 300; ++i) {
      const Vector b(scene.ball.x, scene.ball.y);
      const Vector d = to - b;
      if (d.length() <= 0.1f) {
        scene.ball.x = to.x;
        scene.ball.y = to.y;
        if (allReached()) break;
      } else {
        scene.ball.x += 0.1f * d.x / d.length();
        scene.ball.y += 0.1f * d.y / d.length();
      }
      ASSERT_TRUE(scene.step()) << scene.error();
      observe();
    }
  } else {
    ASSERT_TRUE(scene.steps(100)) << scene.error();
    observe();
  }
  for (const Reached& r : play.reached) {
    int k = 0;
    while (stages[k] != r.stage) ++k;
    EXPECT_GE(maxStage[r.unum][k], r.atLeast) << "participant " << r.unum << " stage " << k;
  }
  if (!play.pass) {
    // It never ends by itself: still running for everyone taking part.
    for (int u : who) EXPECT_EQ(scene.report(u).setplayRunning, 1) << u;
    return;
  }

  // The shot: the ball runs forward until the end rule stops everyone.
  int beyond = -1, stopped = -1;
  for (int i = 0; i < 300 && stopped < 0; ++i) {
    scene.ball.x += 0.2f;
    scene.ball.y = 0;
    ASSERT_TRUE(scene.step()) << scene.error();
    observe();
    if (beyond < 0 && scene.ball.x > play.endX) beyond = scene.cycle();
    bool running = false;
    for (int u : who) running = running || scene.report(u).setplayRunning != 0;
    if (!running) stopped = scene.cycle();
  }
  ASSERT_GE(stopped, 0) << "the set play never ended";
  ASSERT_GE(beyond, 0);
  EXPECT_GE(stopped, beyond);
  EXPECT_LE(stopped, beyond + 3);
  EXPECT_EQ(selected, std::set<int>{1});
}

const Stage passer = &Report::passerStage, kickerRole = &Report::kickerStage, receiver = &Report::receiverStage,
            support = &Report::supportStage;

}  // namespace

TEST(OlderKickOffScene, DirectBackPassAndShot) {
  runAlone({1, build<agent::KickOffDirectSetplay>, true, {-2.9f, 0}, 1, {{11, passer, 1}, {6, kickerRole, 1}}});
}

TEST(OlderKickOffScene, Kelbrica2016RunnersSetOff) {
  runAlone({2,
            build<agent::KickOffKelbrica2016Setplay>,
            true,
            {-9, 0},
            2,
            {{11, passer, 1}, {6, kickerRole, 1}, {10, receiver, 1}}});
}

TEST(OlderKickOffScene, Kelbrica2016VRunnersSetOff) {
  runAlone({3,
            build<agent::KickOffKelbrica2016VSetplay>,
            true,
            {-9, 0},
            2,
            {{11, passer, 1}, {6, kickerRole, 1}, {10, receiver, 1}}});
}

TEST(OlderKickOffScene, Kelbrica2017v2SidePass) {
  runAlone({5,
            build<agent::KickOffKelbrica2017v2Setplay>,
            true,
            {-1, 8.5f},
            1,
            {{10, receiver, 2}, {6, receiver, 1}, {9, receiver, 1}}});
}

TEST(OlderKickOffScene, Kelbrica2017v3SidePassToTheReceiver) {
  runAlone({6,
            build<agent::KickOffKelbrica2017v3Setplay>,
            true,
            {0.6f, -0.2f},
            1,
            {{11, passer, 1}, {10, receiver, 2}, {6, receiver, 1}, {9, receiver, 1}}});
}

TEST(OlderKickOffScene, Kelbrica2018SidePass) {
  runAlone({7,
            build<agent::KickOffKelbrica2018Setplay>,
            true,
            {0.5f, 5.5f},
            4,
            {{10, receiver, 2}, {6, receiver, 1}, {9, receiver, 1}}});
}

TEST(OlderKickOffScene, RoboCup2018BlockersDropDown) {
  runAlone({8,
            build<agent::KickOffRoboCup2018Setplay>,
            true,
            {-2.9f, 0},
            4,
            {{11, passer, 1}, {6, kickerRole, 1}, {4, support, 2}, {9, support, 2}}});
}

TEST(OlderKickOffScene, BlockSetPlayRunsOn) { runAlone({11, build<agent::BlockSetplay>, false, {0, 0}, 0, {}}); }
