// A whole team through our kick-off against the scripted server: the forward
// kick-off of 2021 at an even score, the dynamic one two goals behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "strategy/RC21DynamicKickSetplay.h"
#include "strategy/RC21FrontKickSetplay.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "support/KickOffScene.h"
#include "world/WorldState.h"

namespace {

using Report = KickOffScene::Report;

bool is(const Report& r, const char* behaviour) { return std::strcmp(r.behaviour, behaviour) == 0; }

float towards(float from, float to, float most) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  if (d > most) d = most;
  if (d < -most) d = -most;
  return from + d;
}

// The forward kick-offs' pass target, and the point each role turns to.
void annotate(agent::TovAgentH& a, Report& r) {
  const int s = a.strategy->selectedSetPlay;
  if (s < 1 || s > static_cast<int>(a.setplays.size())) return;
  agent::Setplay* sp = a.setplays[static_cast<std::size_t>(s) - 1];
  Vector target(0, 0), aim(0, 0);
  if (auto* front = dynamic_cast<agent::RC21FrontKickSetplay*>(sp)) target = aim = front->passTarget;
  if (auto* dynamic = dynamic_cast<agent::RC21DynamicKickSetplay*>(sp)) {
    target = aim = dynamic->passTarget;
    const int u = Singleton<WorldState>::getInstance().unum;
    if (u >= 7 && u <= 11) aim = agent::RC21DynamicKickSetplay::aimPoint(dynamic->receiverTargets[u - 7]);
  }
  r.passTargetX = target.x;
  r.passTargetY = target.y;
  r.aimX = aim.x;
  r.aimY = aim.y;
}

// Until the start-up calibration is over and the participants have beamed to
// their places; vision every cycle shortens the calibration.
void beforeKickOff(KickOffScene& scene) {
  scene.visionEvery = 1;
  ASSERT_TRUE(scene.steps(160)) << scene.error();
  scene.visionEvery = 3;
}

struct KickOffTrace {
  int kick = -1;         // cycle the closing kick of the medium pass started
  int ballOff = -1;      // cycle the ball left the centre
  int end = -1;          // first cycle with the ball past x = 15
  int allStopped = -1;   // first cycle no player runs the set play any more
  int sprintStart[12];   // first cycle with the sprint-and-rotate skill current
  int maxStage[12];      // highest receiver stage
  int left[12];          // cycle the player left the set play before it ended
  Vector kickerAim{0, 0};
  std::set<int> selected;
  KickOffTrace() {
    for (int i = 0; i < 12; ++i) sprintStart[i] = maxStage[i] = left[i] = -1;
  }
};

// The server's side of a forward kick-off without physics: the player at the
// ball is put at its pass stance once it has chosen where to pass; its right
// foot is lifted while the pass's closing kick starts; then the ball rolls in
// its facing direction and play goes on. Receivers turning on the spot turn by
// 5 degrees a cycle toward where their role aims; receivers in the
// sprint-and-rotate skill move ahead at 4 m/s.
KickOffTrace playKickOff(KickOffScene& scene, const std::vector<int>& receivers) {
  KickOffTrace run;
  scene.playMode = "KickOff_Left";
  bool placed = false;
  int lift = 0;
  float speed = 0, direction = 0;
  for (int i = 0; i < 500 && run.allStopped < 0; ++i) {
    if (!scene.step()) {
      ADD_FAILURE() << scene.error();
      return run;
    }
    const int c = scene.cycle();
    for (int u = 1; u <= KickOffScene::kPlayers; ++u) run.selected.insert(scene.report(u).selectedSetplay);
    const Report& k = scene.report(6);
    if (!placed && k.kickerStage >= 1) {
      run.kickerAim = Vector(k.passTargetX, k.passTargetY);
      scene.placeForMediumPass(6, run.kickerAim);
      placed = true;
    }
    if (run.kick < 0 && is(k, "oKick20RightRPF8Ver2")) {
      run.kick = c;
      scene.player(6).rightFootZ = 0.25f;
      lift = 15;
    }
    if (lift > 0 && --lift == 0) {
      scene.player(6).rightFootZ = 0.02f;
      run.ballOff = c;
      speed = 0.1f;
      direction = scene.player(6).yaw;
      scene.playMode = "PlayOn";
    }
    scene.ball.x += speed * std::cos(direction * static_cast<float>(M_PI) / 180);
    scene.ball.y += speed * std::sin(direction * static_cast<float>(M_PI) / 180);
    if (run.end < 0 && scene.ball.x > 15) run.end = c;

    bool anyRunning = false;
    for (int u = 1; u <= KickOffScene::kPlayers; ++u) anyRunning = anyRunning || scene.report(u).setplayRunning;
    if (run.ballOff >= 0 && !anyRunning) run.allStopped = c;

    for (int u : receivers) {
      const Report& r = scene.report(u);
      KickOffScene::Body& b = scene.player(u);
      if (!r.setplayRunning) {
        if (run.left[u] < 0 && run.end < 0) run.left[u] = c;
        continue;
      }
      run.maxStage[u] = std::max(run.maxStage[u], r.supportStage);
      if (is(r, "neuralSprintRot")) {
        if (run.sprintStart[u] < 0) run.sprintStart[u] = c;
        b.x += 0.08f * std::cos(b.yaw * static_cast<float>(M_PI) / 180);
        b.y += 0.08f * std::sin(b.yaw * static_cast<float>(M_PI) / 180);
      } else if (r.supportStage <= 1) {
        const Vector at = KickOffScene::toAgent(b.x, b.y);
        const float wanted = -std::atan2(r.aimY - at.y, r.aimX - at.x) * 180 / static_cast<float>(M_PI);
        b.yaw = towards(b.yaw, wanted, 5);
      }
    }
  }
  return run;
}

}  // namespace

TEST(KickOffScene, FrontKickOffOfElevenPlayers) {
  KickOffScene scene;
  scene.annotate = annotate;
  ASSERT_TRUE(scene.start()) << scene.error();
  beforeKickOff(scene);
  // The participants stand where the set play beams them (own frame).
  const Vector expected[] = {{-0.6f, -0.2f}, {-0.5f, 5}, {-1, 6}, {-8, -3.8f}};
  const int who[] = {6, 8, 9, 7};
  for (int i = 0; i < 4; ++i) {
    const Vector at = KickOffScene::toAgent(scene.player(who[i]).x, scene.player(who[i]).y);
    EXPECT_NEAR(at.x, expected[i].x, 1e-3) << who[i];
    EXPECT_NEAR(at.y, expected[i].y, 1e-3) << who[i];
  }
  EXPECT_FLOAT_EQ(scene.player(6).yaw, -16);

  const std::vector<int> receivers = {8, 9, 10, 11};
  const KickOffTrace run = playKickOff(scene, receivers);
  EXPECT_EQ(run.selected, std::set<int>{14});
  EXPECT_EQ(run.kickerAim, Vector(12, 1.6f));
  ASSERT_GE(run.kick, 0) << "no medium pass";
  ASSERT_GE(run.end, 0) << "the ball never passed x = 15";
  for (int u : receivers) {
    SCOPED_TRACE(u);
    // Turned toward the target, set off only after seeing the foot lifted.
    EXPECT_GT(run.sprintStart[u], run.kick);
    EXPECT_GE(run.maxStage[u], 2);
    EXPECT_EQ(run.left[u], -1);
    const Vector at = KickOffScene::toAgent(scene.player(u).x, scene.player(u).y);
    EXPECT_GT(at.x, 0);
  }
  // The end rule (ball past x = 15) stops it for everyone.
  ASSERT_GE(run.allStopped, 0);
  EXPECT_GE(run.allStopped, run.end);
  EXPECT_LE(run.allStopped, run.end + 3);
}

TEST(KickOffScene, TwoGoalsBehindTheDynamicKickOffRuns) {
  KickOffScene scene;
  scene.annotate = annotate;
  ASSERT_TRUE(scene.start()) << scene.error();
  // Two goals of theirs: the goal mode once, something else, then again.
  for (const char* mode : {"Goal_Right", "PlayOn", "Goal_Right", "BeforeKickOff"}) {
    scene.playMode = mode;
    if (std::strcmp(mode, "Goal_Right") == 0) ++scene.goalsRight;
    ASSERT_TRUE(scene.steps(2)) << scene.error();
  }
  beforeKickOff(scene);
  EXPECT_EQ(scene.report(6).theirScore, 2);
  EXPECT_EQ(scene.report(6).selectedSetplay, 13);

  const std::vector<int> receivers = {7, 8, 9, 10, 11};
  const KickOffTrace run = playKickOff(scene, receivers);
  EXPECT_EQ(run.selected, std::set<int>{13});
  // Equal safety everywhere: receiver 7's target.
  EXPECT_EQ(run.kickerAim, Vector(9.5f, -4.6f));
  ASSERT_GE(run.kick, 0) << "no medium pass";
  ASSERT_GE(run.end, 0);
  // The ball goes to the right wing: receivers on the left keep facing their
  // aim points; the others set off after seeing it on its way.
  for (int u : {9, 11}) {
    EXPECT_EQ(run.sprintStart[u], -1) << u;
    EXPECT_EQ(run.maxStage[u], 1) << u;
  }
  for (int u : {7, 8, 10}) {
    EXPECT_GT(run.sprintStart[u], run.ballOff) << u;
    EXPECT_GE(run.maxStage[u], 2) << u;
  }
  ASSERT_GE(run.allStopped, 0);
  EXPECT_LE(run.allStopped, run.end + 3);
}
