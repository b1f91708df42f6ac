// The field player's ball play: who plays the ball, kick timing, the
// walk-integrated kicks stage by stage, pushing the ball and the whole
// per-cycle decision, on an agent built against the fake server.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/LinearFunctionApproximator.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/CWalkKickPlanner.h"
#include "skills/Dovik.h"
#include "skills/IKPose.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SlotBehavior.h"
#include "strategy/Strategy.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/FakeServerAgent.h"
#include "support/PerceptionFiles.h"
#include "support/OwnPlayerPlacement.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using agent::TovAgentH;

// The kick-approach walk with its end decided by the test.
class ControlledPrevCtrl : public OmniWalkPrevCtrl {
 public:
  bool done = false;
  bool finished() override { return done; }
};

Vector rotated(Vector v, float a) {
  v.rotate(a);
  return v;
}

class BallPlayTest : public ::testing::Test {
 public:
  TovAgentH& a = FakeServerAgent::suiteAgent<BallPlayTest>(6);
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  ControlledPrevCtrl prevCtrl;
  OmniWalkPrevCtrl* savedPrevCtrl = nullptr;
  unsigned savedType = 0;

  void SetUp() override {
    savedPrevCtrl = a.omniWalkPrevCtrl;
    prevCtrl.init();
    a.omniWalkPrevCtrl = &prevCtrl;
    savedType = body.robotType;
    a.currentBehavior = a.omniWalkZMP;
    a.walkKickRunning = a.fastKickRunning = false;
    ws.unum = 6;
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.gameState->ourScore = ws.gameState->theirScore = 0;
    ws.gameTime = 100;
    ws.clockTime = 100;
    ws.setplayRunning = false;
    a.restartTaker = agent::RestartTakerBar();
    ws.lastGetupEndTime = 0;
    ws.passRequestBlockedUntil = 0;
    ws.opponentGoalCenter = Vector(15, 0);
    ws.ownGoalCenter = Vector(-15, 0);
    a.strategy->goalDiff = 0;
    body.agentState = 0;
    body.fallen = body.falling = false;
    body.gyroRate = Vector3f(0, 0, 0);
    for (int i = 1; i <= 11; ++i) {
      putMate(i, Vector(-100 - i, 50), 0);
      putOpponent(i, Vector(100 + i, 50), 0);
    }
    placeMe(Vector(0, 0), 0);
    placeBall(Vector(5, 5));
    actions.cycleMessage.clear();
  }
  void TearDown() override {
    a.omniWalkPrevCtrl = savedPrevCtrl;
    body.robotType = savedType;
    a.currentBehavior = a.calibration;
  }

  void putMate(int n, Vector p, float conf = 1) {
    Player* t = ws.getTovariansPlayer(n);
    t->position = Vector3f(p.x, p.y, 0.4f);
    t->confidence = conf;
    t->head.position = Vector3f(p.x, p.y, 0.5f);
  }
  void putOpponent(int n, Vector p, float conf = 1) {
    Player* o = ws.getOpponentPlayer(n);
    o->position = Vector3f(p.x, p.y, 0.4f);
    o->velocity = Vector3f(0, 0, 0);
    o->confidence = conf;
  }
  void placeMe(Vector p, float heading) { testing_support::placeMe(ws, p, heading, testing_support::ballPlayPose(true)); }
  void placeBall(Vector b, Vector rest, Vector velocity = Vector()) {
    ws.ball->position = Vector3f(b.x, b.y, 0.04f);
    ws.ball->finalPosition = Vector3f(rest.x, rest.y, 0.04f);
    ws.ball->velocity = Vector3f(velocity.x, velocity.y, 0);
    ws.ballPosition = b;
  }
  void placeBall(Vector b) { placeBall(b, b); }
  // Ranking as the world update would leave it.
  void rank(int n1, float d1, int n2, float d2, float e1, int f1, int f2) {
    ws.closestToBall[0] = n1;
    ws.closestToBallDistance[0] = d1;
    ws.secondClosestToBall[0] = n2;
    ws.secondClosestToBallDistance[0] = d2;
    ws.closestToBallDistance[1] = e1;
    ws.fastestToBall[0] = f1;
    ws.fastestToBall[1] = f2;
  }
  // The leg stance has run its time.
  void endStance() {
    a.ikPose->elapsed = a.ikPose->duration;
    a.currentBehavior = a.ikPose;
  }
  bool passRequested() const { return actions.message().find("(pass)") != std::string::npos; }
};

}  // namespace

// --- Who plays the ball ----------------------------------------------------------

TEST_F(BallPlayTest, ActivePlayerRules) {
  struct Case {
    const char* what;
    std::function<void(BallPlayTest&)> setup;
    int asked;
    bool active;
  };
  const std::vector<Case> cases = {
      {"kick-in ours: an outsider is not active",
       [](BallPlayTest& t) {
         t.ws.gameState->playMode = GameState::OUR_KICKIN;
         t.rank(2, 1, 3, 2, 5, 4, 6);
       },
       6, false},
      {"kick-in ours: the nearest is",
       [](BallPlayTest& t) {
         t.ws.gameState->playMode = GameState::OUR_KICKIN;
         t.rank(6, 0.1f, 3, 2, 5, 4, 7);
       },
       6, true},
      {"kick-in ours: the first to reach it is",
       [](BallPlayTest& t) {
         t.ws.gameState->playMode = GameState::OUR_KICKIN;
         t.rank(2, 1, 3, 2, 5, 6, 7);
       },
       6, true},
      {"goal kick ours: the keeper only",
       [](BallPlayTest& t) {
         t.ws.gameState->playMode = GameState::OUR_GOAL_KICK;
         t.rank(6, 0.1f, 3, 2, 5, 6, 7);
       },
       6, false},
      {"goal kick ours: number 1 even when far",
       [](BallPlayTest& t) {
         t.ws.gameState->playMode = GameState::OUR_GOAL_KICK;
         t.putMate(1, Vector(-14, 0));
         t.rank(6, 0.1f, 3, 2, 5, 1, 7);
       },
       1, true},
      {"crowd in the goal box: one of them",
       [](BallPlayTest& t) {
         t.placeBall(Vector(-14, 0));
         for (int n : {2, 3, 4}) t.putMate(n, Vector(-14, n - 3));
         t.rank(2, 0.5f, 3, 1, 5, 9, 10);
       },
       4, true},
      {"crowd in the goal box: the fastest outside is not",
       [](BallPlayTest& t) {
         t.placeBall(Vector(-14, 0));
         for (int n : {2, 3, 4}) t.putMate(n, Vector(-14, n - 3));
         t.putMate(9, Vector(-12, 0));
         t.rank(2, 0.5f, 3, 1, 5, 9, 10);
       },
       9, false},
      {"550 s and behind: anyone within 10 m",
       [](BallPlayTest& t) {
         t.ws.gameTime = 550;
         t.a.strategy->goalDiff = -1;
         t.putMate(8, Vector(9, 5));
         t.rank(2, 1, 3, 2, 5, 4, 7);
       },
       8, true},
      {"550 s and level: not",
       [](BallPlayTest& t) {
         t.ws.gameTime = 550;
         t.putMate(8, Vector(9, 5));
         t.rank(2, 1, 3, 2, 5, 4, 7);
       },
       8, false},
      {"nearest, but the first to reach it stands at the ball",
       [](BallPlayTest& t) {
         t.putMate(4, Vector(5.5f, 5));
         t.placeMe(Vector(5, 5.3f), 0);
         t.rank(6, 0.3f, 4, 0.5f, 5, 4, 7);
       },
       6, false},
      {"nearest and very close",
       [](BallPlayTest& t) {
         t.placeMe(Vector(5.1f, 5), 180);
         t.putMate(3, Vector(7, 5));
         t.rank(6, 0.1f, 3, 2, 5, 4, 7);
       },
       6, true},
      {"nearest, the second is far",
       [](BallPlayTest& t) {
         t.placeMe(Vector(6, 5), 180);
         t.putMate(3, Vector(3.4f, 5));
         t.rank(6, 1, 3, 1.6f, 5, 4, 7);
       },
       6, true},
      {"second nearest when the nearest has fallen",
       [](BallPlayTest& t) {
         t.putMate(3, Vector(5.3f, 5));
         t.ws.getTovariansPlayer(3)->head.position.z = 0.1f;
         t.placeMe(Vector(6, 5), 180);
         t.rank(3, 0.3f, 6, 1, 5, 4, 7);
       },
       6, true},
      {"nearest and first to reach it, but took our kick-off: not until another player touched the ball",
       [](BallPlayTest& t) {
         t.placeMe(Vector(5.1f, 5), 180);
         t.rank(6, 0.1f, 3, 2, 5, 6, 7);
         t.a.restartTaker.update(GameState::OUR_KICKOFF, true, false);
         t.a.restartTaker.update(GameState::PLAY_ON, true, false);
       },
       6, false},
      {"second nearest when the nearest stands",
       [](BallPlayTest& t) {
         t.putMate(3, Vector(4.7f, 5));
         t.placeMe(Vector(6, 5), 180);
         t.rank(3, 0.3f, 6, 1, 5, 4, 7);
       },
       6, false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.setup(*this);
    EXPECT_EQ(a.doActiveBehavior3(c.asked), c.active) << c.what;
  }
}

// Who counts as our restart's taker and as another player at the ball, from the world model.
TEST_F(BallPlayTest, RestartTakerFromTheWorldModel) {
  struct Case {
    const char* what;
    std::function<void(BallPlayTest&)> setup;  // before play goes on
    std::function<void(BallPlayTest&)> later;   // one cycle of play on after that
    bool barredAfterKick;
    bool barredLater;
  };
  const Vector ball(0, 0);
  const std::vector<Case> cases = {
      {"at the ball and nearest: barred until a team-mate reaches it",
       [&](BallPlayTest& t) { t.placeMe(Vector(-0.2f, 0), 0); },
       [&](BallPlayTest& t) { t.putMate(8, Vector(1.9f, 0.2f)); }, true, false},
      {"an opponent reaching it lifts the bar too",
       [&](BallPlayTest& t) { t.placeMe(Vector(-0.2f, 0), 0); },
       [&](BallPlayTest& t) { t.putOpponent(9, Vector(2.2f, 0)); }, true, false},
      {"a team-mate nearer to the ball took it",
       [&](BallPlayTest& t) {
         t.placeMe(Vector(-0.3f, 0), 0);
         t.putMate(8, Vector(-0.15f, 0.1f));
       },
       [](BallPlayTest&) {}, false, false},
      {"too far from the ball to have taken it",
       [&](BallPlayTest& t) { t.placeMe(Vector(-0.6f, 0), 0); }, [](BallPlayTest&) {}, false, false},
      {"a team-mate nobody has placed stays at the centre spot and counts for nothing",
       [&](BallPlayTest& t) {
         t.placeMe(Vector(-0.2f, 0), 0);
         t.putMate(9, Vector(0, 0), 0);
       },
       [&](BallPlayTest& t) { t.placeBall(Vector(0.1f, 0)); }, true, true},
      {"an opponent lost from sight counts for nothing",
       [&](BallPlayTest& t) { t.placeMe(Vector(-0.2f, 0), 0); },
       [&](BallPlayTest& t) { t.putOpponent(9, Vector(2.1f, 0), 0.1f); }, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    placeBall(ball);
    ws.gameState->playMode = GameState::OUR_KICKOFF;
    c.setup(*this);
    a.updateRestartTaker();
    ws.gameState->playMode = GameState::PLAY_ON;
    placeBall(Vector(2, 0));
    a.updateRestartTaker();
    EXPECT_EQ(a.restartTaker.barred(), c.barredAfterKick) << c.what;
    c.later(*this);
    a.updateRestartTaker();
    EXPECT_EQ(a.restartTaker.barred(), c.barredLater) << c.what;
  }
}

// --- Kick timing and the pass request ----------------------------------------------

TEST_F(BallPlayTest, PassRequestOnlyWhileAnOpponentComesClose) {
  placeMe(Vector(1.7f, 0), 0);
  placeBall(Vector(2, 0));
  putOpponent(3, Vector(3.5f, 0));
  EXPECT_TRUE(a.decideIfRequestPass());
  putOpponent(3, Vector(4.5f, 0));
  EXPECT_FALSE(a.decideIfRequestPass());
  putOpponent(3, Vector(2.5f, 0));  // too close already
  EXPECT_FALSE(a.decideIfRequestPass());
  putOpponent(3, Vector(3.5f, 0));
  ws.passRequestBlockedUntil = 200;
  EXPECT_FALSE(a.decideIfRequestPass());
  ws.passRequestBlockedUntil = 0;
  placeBall(Vector(5, 0));
  placeMe(Vector(4.7f, 0), 0);
  putOpponent(3, Vector(6.5f, 0));
  EXPECT_FALSE(a.decideIfRequestPass());  // too far forward
}

TEST_F(BallPlayTest, KickTimeRace) {
  // Opponent 3 m from the ball, player 1 m behind it facing the target.
  placeBall(Vector(0, 0));
  placeMe(Vector(-1, 0), 0);
  putOpponent(2, Vector(0, 3));
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));  // 4.29 > 0 + 2.5 + 1.5
  placeMe(Vector(-1, 0), 90);
  EXPECT_FALSE(a.decideUseSlowKick(Vector(10, 0)));  // a quarter turn costs 1.5 s
  placeMe(Vector(-1, 0), 45);
  EXPECT_FALSE(a.decideUseSlowKick(Vector(10, 0)));  // 4.29 < 0.75 + 2.5 + 1.5
  EXPECT_TRUE(a.decideUseFastKick(Vector(10, 0)));   // 4.29 > 0.75 + 2.5 + 1

  // Opposite the kick line beyond the player: out of the way.
  placeMe(Vector(-1, 0), 90);
  putOpponent(2, Vector(-3, 0));
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));
}

TEST_F(BallPlayTest, KickWindowsAndRestarts) {
  placeBall(Vector(0, 0));
  placeMe(Vector(-1, 0), 90);
  putOpponent(2, Vector(0, 1));
  EXPECT_FALSE(a.decideUseSlowKick(Vector(10, 0)));
  ws.gameState->theirScore = 1;
  ws.gameTime = 285;
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));
  EXPECT_TRUE(a.decideUseFastKick(Vector(10, 0)));
  ws.gameTime = 275;
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));
  EXPECT_FALSE(a.decideUseFastKick(Vector(10, 0)));
  ws.gameTime = 300;  // the windows are open intervals
  EXPECT_FALSE(a.decideUseSlowKick(Vector(10, 0)));
  ws.gameState->theirScore = 0;
  ws.gameTime = 100;
  for (int mode : {1, 3, 5, 9}) {
    ws.gameState->playMode = mode;
    EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0))) << mode;
    EXPECT_TRUE(a.decideUseFastKick(Vector(10, 0))) << mode;
  }
  ws.gameState->playMode = GameState::OUR_PASS;
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));
  EXPECT_FALSE(a.decideUseFastKick(Vector(10, 0)));
}

TEST_F(BallPlayTest, KickChoiceAsksForThePassMode) {
  placeMe(Vector(1.7f, 0), 90);
  placeBall(Vector(2, 0));
  putOpponent(3, Vector(3.5f, 0));
  EXPECT_TRUE(a.decideUseSlowKick(Vector(10, 0)));
  EXPECT_TRUE(passRequested());
}

TEST_F(BallPlayTest, SprintRunUp) {
  float heading = 7;
  Vector run(1, 1);
  bool left = true;
  // Inside both turning circles: no run-up, outputs untouched.
  placeMe(Vector(0, 0), 0);
  EXPECT_FALSE(a.decideUseSprintKick(heading, run, left, Vector(1, 0), 0.2f));
  EXPECT_EQ(heading, 7);
  EXPECT_EQ(run, Vector(1, 1));
  // Far behind and to the right: the tangent of the right circle.
  placeMe(Vector(-12, -8), 0);
  ASSERT_TRUE(a.decideUseSprintKick(heading, run, left, Vector(0, 0), 0.2f));
  EXPECT_FALSE(left);
  const Vector C2 = Vector(-0.2f, 0) - Vector(0, 6.04f);
  const Vector T = run - rotated(Vector(3, 0), heading);
  EXPECT_NEAR((T - C2).length(), 6.04f, 1e-3);
  EXPECT_NEAR((T - C2).innerProduct(T - Vector(-12, -8)), 0, 1e-2);  // a tangent
}

TEST_F(BallPlayTest, SegmentIntersection) {
  Vector p(0, 0), r(2, 0), q(1, 0), s(3, 0);
  EXPECT_TRUE(a.checkVectorIntersection(p, r, q, s));  // collinear and overlapping
  Vector q2(0, 1);
  EXPECT_FALSE(a.checkVectorIntersection(p, r, q2, s));  // parallel, apart
  Vector q3(1, -1), s3(0, 2);
  EXPECT_TRUE(a.checkVectorIntersection(p, r, q3, s3));
  Vector q4(3, -1);
  EXPECT_FALSE(a.checkVectorIntersection(p, r, q4, s3));
}

TEST_F(BallPlayTest, BallTargetIsTheRestingPointOnlyWhenInTime) {
  placeMe(Vector(0, 0), 0);
  placeBall(Vector(1, 0), Vector(2, 0));
  a.strategy->numPlayers = 11;
  EXPECT_EQ(a.decideWhichBallTarget(), Vector(2, 0));
  putOpponent(1, Vector(1.5f, 0));
  EXPECT_EQ(a.decideWhichBallTarget(), Vector(1, 0));
}

// --- Walk-integrated kicks -------------------------------------------------------

namespace {

struct KickMember {
  const char* name;
  std::function<void(TovAgentH&, Vector)> call;
  float delta;          // aim correction of robot type 0
  bool torso;           // window on the torso-frame ball
  float foot;           // kicking-foot offset (foot frame only)
  float fwdLo, fwdHi;
  float latLo, latHi;   // lateral window; the test ball uses the middle
  float headingTol;
  bool windowForWalkKick;
  bool stabilise;
  Behavior* TovAgentH::*closing;
  float stance;  // seconds
};

// The two medium passes have no busy test of their own.
bool ownBusyTest(const KickMember& m) {
  return std::string(m.name) != "passMediumKick_type2" && std::string(m.name) != "passMediumKick_type0_4";
}

const std::vector<KickMember>& members() {
  static const KickParameters zero{};
  static const std::vector<KickMember> list = {
      {"slowLongKick", [](TovAgentH& a, Vector t) { a.slowLongKick(t); }, -1.25f, false, 0.025f, 0.165f, 0.3f, 0,
       0.03f, 10, false, false, &TovAgentH::oKick20RightRPF, 0.02f},
      {"passMediumKick_type2", [](TovAgentH& a, Vector t) { a.passMediumKick_type2(t); }, 0, true, 0, 0.15f, 0.25f,
       0.02f, 0.06f, 5, false, false, &TovAgentH::zelmo10mKickType2, 0.06f},
      {"zelmo_kick", [](TovAgentH& a, Vector t) { a.zelmo_kick(t); }, 0, true, 0, 0.15f, 0.25f, 0.02f, 0.06f, 5,
       false, false, &TovAgentH::zelmo10mKickType2, 0.06f},
      {"kickToTargetChallenge", [](TovAgentH& a, Vector t) { a.kickToTargetChallenge(t, 4); }, -5, true, 0, 0.17f,
       0.3f, 0.04f, 0.07f, 4, false, false, &TovAgentH::oKick20RightRPF, 0.02f},
      {"kickToTargetChallenge2018", [](TovAgentH& a, Vector t) { a.kickToTargetChallenge2018(t, 6, 6); }, -1.25f,
       false, 0.025f, 0.165f, 0.3f, 0, 0.03f, 6, false, false, &TovAgentH::oKick20RightRPF, 0.02f},
      {"passMediumKick_type0_4", [](TovAgentH& a, Vector t) { a.passMediumKick_type0_4(t); }, 0, false, 0.035f,
       0.2f, 0.21f, 0, 0.01f, 1, true, false, &TovAgentH::oKick20RightRPF8Ver2, 0.02f},
      {"kickToGoalGermanOpenChallenge", [](TovAgentH& a, Vector t) { a.kickToGoalGermanOpenChallenge(t); }, 0,
       false, 0.035f, 0.2f, 0.21f, 0, 0.01f, 1, true, false, &TovAgentH::oKick20RightRPF8Ver2, 0.02f},
      {"kickToGoalGermanOpenChallenge(k)",
       [](TovAgentH& a, Vector t) { a.kickToGoalGermanOpenChallenge(t, zero); }, 0, false, 0.035f, 0.2f, 0.21f, 0,
       0.01f, 1, true, false, &TovAgentH::oKick20RightRPF8Ver2, 0.02f},
      {"kickToGoalChallenge", [](TovAgentH& a, Vector t) { a.kickToGoalChallenge(t); }, -5, true, 0, 0.165f, 0.24f,
       0.03f, 0.065f, 5, false, false, &TovAgentH::oKick20RightRPF, 0.06f},
      {"superKickWithDirection", [](TovAgentH& a, Vector t) { a.superKickWithDirection(t); }, 0, false, 0.025f,
       0.175f, 0.2f, 0, 0.025f, 2, false, true, &TovAgentH::oKick20RightRPF, 0.04f},
      {"superKickWithDirection(k)", [](TovAgentH& a, Vector t) { a.superKickWithDirection(t, zero); }, 0, false,
       0.025f, 0.175f, 0.2f, 0, 0.025f, 2, false, true, &TovAgentH::oKick20RightRPF, 0.04f},
  };
  return list;
}

}  // namespace

class WalkKickMembers : public BallPlayTest, public ::testing::WithParamInterface<KickMember> {
 protected:
  // Player at P facing `heading`, the ball `forward` ahead of the kicking foot
  // and `lateral` to its left, and a kick target whose corrected aim lies
  // straight on from the ball turned by `turn`. Returns that target.
  Vector setUpKick(float heading, float forward, float lateral, float turn) {
    const KickMember& m = GetParam();
    const Vector P(1, 2);
    placeMe(P, heading);
    Vector ball;
    if (m.torso) {
      ball = P + rotated(Vector(forward, lateral), heading);
      ws.ball->relativePosition = Vector3f(forward, -lateral, 0);
    } else {
      ball = P + rotated(Vector(forward, lateral + m.foot), heading);
    }
    placeBall(ball);
    const Vector aim = ball + rotated(Vector(10, 0), heading + turn);
    return P + rotated(aim - P, -m.delta);
  }
  void middle(float heading, float turn = 0) {
    const KickMember& m = GetParam();
    // Off the foot line only a little, so the ball-direction test holds too.
    const float lateral = m.torso ? (m.latLo + m.latHi) / 2 : m.latLo + 0.2f * (m.latHi - m.latLo);
    target = setUpKick(heading, (m.fwdLo + m.fwdHi) / 2, lateral, turn);
  }
  void call() { GetParam().call(a, target); }
  Vector target;
};

TEST_P(WalkKickMembers, WindowStartsTheStanceOnlyFromTheWalk) {
  const KickMember& m = GetParam();
  middle(30);
  call();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.ikPose));
  EXPECT_FLOAT_EQ(a.ikPose->duration, m.stance);
  EXPECT_FLOAT_EQ(a.ikPose->elapsed, 0);

  // A sprint is current: the approach runs instead.
  middle(30);
  a.currentBehavior = a.neuralSprint;
  call();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprint));

  // Just past the forward bounds.
  for (float fwd : {m.fwdLo - 0.004f, m.fwdHi + 0.004f}) {
    a.currentBehavior = a.omniWalkZMP;
    target = setUpKick(30, fwd, m.torso ? (m.latLo + m.latHi) / 2 : m.latLo + 0.2f * (m.latHi - m.latLo), 0);
    call();
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP)) << fwd;
  }
  // Heading off by more than the tolerance.
  a.currentBehavior = a.omniWalkZMP;
  middle(30, m.headingTol + 0.5f);
  call();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
}

TEST_P(WalkKickMembers, AKickTowardHalfTurnFiresAcrossTheWrap) {
  middle(179.8f, 0.4f);  // kick direction about -179.8
  call();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.ikPose));
}

TEST_P(WalkKickMembers, StagesFollowEachOther) {
  const KickMember& m = GetParam();
  middle(0);
  endStance();
  if (m.stabilise) {
    call();
    ASSERT_EQ(a.currentBehavior, a.zeroKick2);
    EXPECT_FLOAT_EQ(a.kickStartTime, ws.gameTime);
    FakeBehavior ended("ZeroKick2", true);
    Behavior* saved = a.zeroKick2;
    a.zeroKick2 = &ended;
    a.currentBehavior = &ended;
    body.gyroRate = Vector3f(0, 1.5f, 0);
    call();  // waits for calm, without approaching
    EXPECT_EQ(a.currentBehavior, &ended);
    body.gyroRate = Vector3f(0.5f, -0.5f, 0.9f);
    call();
    a.zeroKick2 = saved;
  } else {
    call();
  }
  ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
  EXPECT_EQ(prevCtrl.target, a.omniWalkPrevCtrl->target);
  EXPECT_EQ(prevCtrl.walkKickPlanner->kickType, 0);

  if (!ownBusyTest(m)) {
    // Without a busy test the member approaches again, and the approach walk
    // replaces the running walk-kick at once.
    call();
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
    return;
  }
  call();  // the walk-kick runs on
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
  prevCtrl.done = true;
  call();
  EXPECT_EQ(a.currentBehavior, a.*m.closing);
}

TEST_P(WalkKickMembers, FinishedStanceOutsideTheWindow) {
  const KickMember& m = GetParam();
  target = setUpKick(0, m.fwdHi + 0.05f, (m.latLo + m.latHi) / 2, 0);
  endStance();
  if (m.stabilise) return;
  call();
  if (m.windowForWalkKick)
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));  // approaches again
  else
    EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
}

INSTANTIATE_TEST_SUITE_P(Family, WalkKickMembers, ::testing::ValuesIn(members()),
                         [](const ::testing::TestParamInfo<KickMember>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(BallPlayTest, TargetKickPresetAndClosingByPlayMode) {
  for (int mode : {GameState::OUR_KICKOFF, GameState::OUR_CORNER_KICK, GameState::PLAY_ON}) {
    ws.gameState->playMode = mode;
    ws.ball->relativePosition = Vector3f(0.2f, -0.05f, 0);
    placeMe(Vector(0, 0), 0);
    placeBall(Vector(0.2f, 0.05f));
    const Vector target = rotated(Vector(10.2f, 0.05f), 5);  // undoes the type-0 correction of -5
    endStance();
    prevCtrl.done = false;
    a.kickToTargetChallenge(target, 5);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
    EXPECT_EQ(prevCtrl.walkKickPlanner->kickType, mode == GameState::PLAY_ON ? 0 : 2) << mode;
    prevCtrl.done = true;
    // The closing motion follows the mode at the moment the walk-kick ends.
    ws.gameState->playMode = mode == GameState::OUR_CORNER_KICK ? GameState::OUR_KICKOFF : mode;
    a.kickToTargetChallenge(target, 5);
    Behavior* expected = mode == GameState::PLAY_ON ? a.oKick20RightRPF : a.new5mKickRight2ZMP;
    EXPECT_EQ(a.currentBehavior, expected) << mode;
    EXPECT_FALSE(a.walkKickRunning);
  }
}

TEST_F(BallPlayTest, TargetKickFlagsItsRun) {
  ws.ball->relativePosition = Vector3f(0.2f, -0.05f, 0);
  placeMe(Vector(0, 0), 0);
  placeBall(Vector(0.2f, 0.05f));
  a.kickToTargetChallenge(rotated(Vector(10.2f, 0.05f), 5), 5);
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.ikPose));
  EXPECT_TRUE(a.walkKickRunning);
}

TEST_F(BallPlayTest, ZeroCorrectionsMatchThePlainKick) {
  const KickParameters zero{};
  for (float fwd : {0.15f, 0.176f, 0.19f, 0.2f, 0.205f, 0.209f, 0.215f})
    for (float lat : {-0.03f, -0.005f, 0.0f, 0.004f, 0.02f})
      for (float heading : {-179.5f, -30.0f, 0.0f, 1.5f, 90.0f})
        for (float turn : {-2.5f, -0.5f, 0.0f, 0.8f, 1.9f}) {
          placeMe(Vector(0, 0), heading);
          const Vector ball = rotated(Vector(fwd, lat + 0.035f), heading);
          placeBall(ball);
          const Vector target = ball + rotated(Vector(10, 0), heading + turn);
          a.currentBehavior = a.omniWalkZMP;
          a.kickToGoalGermanOpenChallenge(target);
          Behavior* plain = a.currentBehavior;
          a.currentBehavior = a.omniWalkZMP;
          a.kickToGoalGermanOpenChallenge(target, zero);
          EXPECT_EQ(a.currentBehavior, plain);
          a.currentBehavior = a.omniWalkZMP;
          a.superKickWithDirection(target);
          plain = a.currentBehavior;
          a.currentBehavior = a.omniWalkZMP;
          a.superKickWithDirection(target, zero);
          EXPECT_EQ(a.currentBehavior, plain);
        }
}

TEST_F(BallPlayTest, MediumPassAimByRobotType) {
  struct Case {
    unsigned type;
    float distance;
    float aimed;
  };
  const Case cases[] = {{1, 1.5f, 3}, {3, 6, 6}, {4, 20, 12}, {4, 2, 3}, {0, 2, 8}, {0, 20, 8}};
  for (const Case& c : cases) {
    body.robotType = c.type;
    // Facing a little left of the target line so that both direction tests hold.
    const float alpha = 20;
    const Vector P(-2, 1);
    placeMe(P, alpha - 0.4f);
    placeBall(P + rotated(Vector(0.205f, 0.036f), alpha - 0.4f));
    endStance();
    prevCtrl.target = Vector();
    a.passMediumKick(P + rotated(Vector(c.distance, 0), alpha));
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl)) << c.type << " " << c.distance;
    EXPECT_NEAR((prevCtrl.target - P).length(), c.aimed, 1e-4) << c.type << " " << c.distance;
    EXPECT_NEAR(GetNormalizeAngleDeg((prevCtrl.target - P).getDirection() - alpha), 0, 1e-3);
  }
}

TEST_F(BallPlayTest, MediumPassToTheOwnPositionStaysThere) {
  body.robotType = 3;
  placeMe(Vector(1, 1), 0);
  placeBall(Vector(1.2f, 1.035f));
  endStance();
  a.passMediumKick(Vector(1, 1));  // aim on the player itself: no walk-kick, no NaN
  EXPECT_NE(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
}

TEST_F(BallPlayTest, DistanceTuningWritesTheOutputsInParameterOrder) {
  auto* K = dynamic_cast<SlotBehavior*>(a.oKick20RightRPF8Ver2);
  ASSERT_NE(K, nullptr);
  ASSERT_EQ(K->getOptimizationLists().size(), 25u);
  placeMe(Vector(0, 0), 0);
  placeBall(Vector(0.205f, 0.04f));
  const Vector aim(7.205f, 0.04f);
  a.currentBehavior = &prevCtrl;
  prevCtrl.done = true;
  a.passMediumKick_type0_4(aim);
  ASSERT_EQ(a.currentBehavior, a.oKick20RightRPF8Ver2);

  LinearFunctionApproximator& approx = *a.kickApproximator;
  approx.getExpectation(7);
  int i = 0;
  for (const auto& entry : K->getOptimizationLists()) {
    const float v = approx.output.Get(0, i);
    for (const auto& p : entry.second) {
      const auto& slot = K->getSlots().at(p.slotIndex);
      if (p.kind == 0) {
        EXPECT_FLOAT_EQ(slot.delta, std::fmin(std::fmax(v, 0.0f), 3.0f)) << i;
      } else {
        const int joint = slot.moves.at(p.moveIndex).first;
        EXPECT_FLOAT_EQ(slot.moves.at(p.moveIndex).second, body.getJoint(joint)->validAngleClosestTo(v)) << i;
      }
    }
    ++i;
  }
}

// --- The field player ------------------------------------------------------------

TEST_F(BallPlayTest, FallReactionRightAfterAGetupAndDuringAKick) {
  // The side and back get-ups end face down, which reads as lying or as falling forward.
  FakeBehavior walking("walk", true), kick("kick", false);
  Behavior* const savedKick = a.zelmo10mKickType2;
  a.zelmo10mKickType2 = &kick;
  struct Case {
    const char* what;
    float sinceGetup;
    unsigned posture;
    Behavior* current;
    Behavior* expected;
  };
  const Case cases[] = {
      {"lying right after a get-up waits, no get-up and no walk", 0.3f, 6, &walking, &walking},
      {"falling forward right after a get-up waits, no walk on the ground", 0.3f, 2, &walking, &walking},
      {"lying on a side right after a get-up waits", 0.3f, 9, &walking, &walking},
      {"lying once the reading is trusted gets up", 0.5f, 6, &walking, a.superGetUpBack2},
      {"a kick runs to its end while the robot lies", 10, 6, &kick, &kick},
  };
  for (const Case& c : cases) {
    ws.clockTime = 50 + c.sinceGetup;
    ws.lastGetupEndTime = 50;
    body.agentState = c.posture;
    body.fallen = c.posture >= AgentModel::LYING_ON_BACK;
    body.falling = c.posture >= AgentModel::FALLING_FORWARD && c.posture <= AgentModel::FALLING_RIGHT;
    a.currentBehavior = c.current;
    a.BehaveNormalPlayer();
    EXPECT_EQ(a.currentBehavior, c.expected) << c.what;
  }
  a.zelmo10mKickType2 = savedKick;
}

TEST_F(BallPlayTest, ASprintThatStartsFallingGoesOn) {
  body.agentState = 4;
  body.falling = true;
  a.currentBehavior = a.neuralSprint;
  a.BehaveNormalPlayer();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprint));
  a.currentBehavior = a.omniWalkZMP;
  body.agentState = 4;
  a.BehaveNormalPlayer();
  EXPECT_EQ(a.currentBehavior, a.getUpSideLeft);
}

TEST_F(BallPlayTest, OwnPostClearanceNeverKicks) {
  placeMe(Vector(-15.2f, 0.9f), -90);
  placeBall(Vector(-15, 0.8f));
  rank(6, 0.25f, 3, 5, 8, 6, 3);
  ws.gameState->playMode = GameState::OUR_KICKIN;  // a restart would otherwise kick long
  // The type-2 pass goes on from an ended stance whatever the ball does, so
  // any kick started here would show as the walk-kick.
  body.robotType = 2;
  endStance();
  a.BehaveNormalPlayer();
  EXPECT_TRUE(a.wasActive);
  // No kick: the approach walk takes over from the ended stance.
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
  EXPECT_FALSE(passRequested());
}

TEST_F(BallPlayTest, NoKickNearTheGoalAndNoPassRequest) {
  // Play on, the ball 1.5 m before the goal centre and an opponent coming.
  placeMe(Vector(13.2f, -0.035f), 0);
  placeBall(Vector(13.5f, 0));
  putOpponent(4, Vector(15, 0.5f));
  rank(6, 0.3f, 3, 5, 1.6f, 6, 3);
  body.robotType = 2;
  endStance();
  a.BehaveNormalPlayer();
  EXPECT_TRUE(a.wasActive);
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
  // Farther out the same cycle kicks.
  placeMe(Vector(10.7f, -0.035f), 0);
  placeBall(Vector(11, 0));
  putOpponent(4, Vector(16, 3));
  endStance();
  a.BehaveNormalPlayer();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(&prevCtrl));
  EXPECT_FALSE(passRequested());
}

TEST_F(BallPlayTest, PositioningWhenNotActive) {
  rank(2, 1, 3, 2, 5, 4, 7);
  a.wasActive = true;
  a.BehaveNormalPlayer();
  EXPECT_FALSE(a.wasActive);
}

TEST_F(BallPlayTest, RestartAimsByPlayMode) {
  // The medium pass of a restart aims at the pass point of the mode: seen
  // through the walk-kick's target, started from a finished stance.
  struct Case {
    int mode;
    Vector ball;
    Vector aim;
  };
  const Case cases[] = {{GameState::OUR_CORNER_KICK, Vector(14, 3), Vector(10, -4)},
                        {GameState::OUR_KICKIN, Vector(-9, -6), Vector(10, -4)},
                        {GameState::OUR_KICKIN, Vector(-3, 2), Vector(4, 2)},
                        {GameState::OUR_KICKOFF, Vector(0, 0), Vector(-5, 0)}};
  body.robotType = 1;  // aims at the point itself between 3 and 12 m
  for (const Case& c : cases) {
    ws.gameState->playMode = c.mode;
    const float k = (c.aim - c.ball).getDirection();
    const Vector me = c.ball - rotated(Vector(0.205f, 0.036f), k);
    placeMe(me, k);
    placeBall(c.ball);
    rank(6, 0.2f, 3, 5, 8, 6, 3);
    endStance();
    prevCtrl.target = Vector(99, 99);
    a.BehaveNormalPlayer();
    ASSERT_TRUE(a.wasActive) << c.mode;
    if (a.currentBehavior == static_cast<Behavior*>(&prevCtrl)) {
      // Beyond 11 m the long kick, with its aim correction; else the medium pass.
      const Vector d = c.aim - me;
      const Vector expected = (c.aim - c.ball).length() > 11 ? me + rotated(d, -1.25f)
                              : d.length() > 12               ? me + rotated(Vector(12, 0), d.getDirection())
                              : d.length() < 3                ? me + rotated(Vector(3, 0), d.getDirection())
                                                              : c.aim;
      EXPECT_NEAR((prevCtrl.target - expected).length(), 0, 1e-3) << c.mode;
    } else {
      ADD_FAILURE() << "no walk-kick for mode " << c.mode;
    }
  }
}

TEST_F(BallPlayTest, Type4NearTheBallGoesForTheLearnedKick) {
  body.robotType = 4;
  placeMe(Vector(11, 0), 0);
  placeBall(Vector(12.8f, 0));
  putOpponent(2, Vector(13.8f, 0));  // no time for the medium pass
  rank(6, 1.8f, 3, 5, 1, 6, 3);
  // The learned kick starts once the ball is at the foot by the camera's view.
  ws.ball->relativePosition = Vector3f(0.2f, 0, 0);
  ws.headYawAtVision = ws.headPitchAtVision = 0;
  a.currentBehavior = a.omniWalkZMP;
  a.BehaveNormalPlayer();
  EXPECT_TRUE(a.wasActive);
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.dovikKick));

  body.robotType = 0;  // other types push instead
  a.currentBehavior = a.omniWalkZMP;
  a.BehaveNormalPlayer();
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
}

TEST_F(BallPlayTest, ARunToTheBallIsSteeredBehindItAndStoppedNearIt) {
  rank(6, 4, 3, 5, 8, 6, 3);
  placeMe(Vector(-9, 3), 0);
  placeBall(Vector(-5, 3));
  a.currentBehavior = a.neuralRun;
  a.neuralRun->setVar("x", -1);
  a.neuralRun->setVar("y", -1);
  a.neuralRun->setVar("stop", 0);
  a.BehaveNormalPlayer();
  // In the own half: 1.5 m from the ball toward the own goal.
  const Vector behind = Vector(-5, 3) + rotated(Vector(1.5f, 0), (Vector(-15, 0) - Vector(-5, 3)).getDirection());
  EXPECT_NEAR(a.neuralRun->getVar("x", 0), behind.x, 1e-4);
  EXPECT_NEAR(a.neuralRun->getVar("y", 0), behind.y, 1e-4);
  EXPECT_EQ(a.neuralRun->getVar("stop", 0), 0);

  placeMe(Vector(-5.8f, 3), 0);  // within 1.2 m of the ball
  a.currentBehavior = a.neuralRun;
  a.BehaveNormalPlayer();
  EXPECT_EQ(a.neuralRun->getVar("stop", 0), 1);
}

TEST_F(BallPlayTest, FoulWatchPausesWithoutBlocking) {
  ws.unum = 11;
  a.strategy->numPlayers = 11;
  FakeBehavior ground("ground", true);
  Behavior* saved = a.goalieHockeyGround;
  a.goalieHockeyGround = &ground;
  a.currentBehavior = a.omniWalkZMP;
  placeBall(Vector(0.5f, 0));
  placeMe(Vector(0, 0), 0);
  a.checkFoul();  // first sight of the own position
  // Walking on at 0.5 m/s into an opponent that crosses from the left.
  Player* o = ws.getOpponentPlayer(5);
  auto step = [&](float x) {
    placeMe(Vector(x, 0), 0);
    putOpponent(5, Vector(x + 0.3f, 0.3f));
    o->velocity = Vector3f(0, -0.5f, 0);
    o->seen = true;
  };
  step(0.03f);
  a.checkFoul();
  EXPECT_EQ(ground.inits, 1);
  EXPECT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));  // prepared, not started
  step(0.06f);
  a.checkFoul();  // within the quiet second
  EXPECT_EQ(ground.inits, 1);
  ws.clockTime += 1.1f;
  step(0.09f);
  a.checkFoul();
  EXPECT_EQ(ground.inits, 2);
  a.goalieHockeyGround = saved;
}

// --- Pushing the ball ------------------------------------------------------------

// A push point far from the player is sprinted to 1 m short of it along -x;
// the sprint, started facing that point, shows where the push point lies.
TEST_F(BallPlayTest, PushPointIsClampedOnlyWhenMoreThanATenthBehind) {
  struct Case {
    Vector ball, me;
    float behind, heading;
    Vector sprintTo;
  };
  const Case cases[] = {
      {Vector(15.15f, 0), Vector(8, 0), 0.1f, 0, Vector(14.25f, 0)},      // beyond the line, kept
      {Vector(15.15f, 0), Vector(8, 0), 0.11f, 0, Vector(14.2f, 0)},      // clamped to 15.2
      {Vector(0, 10.15f), Vector(-1, 3), 0.02f, 90, Vector(-1, 10.17f)},  // the penalty's 0.02
      {Vector(0, 10.15f), Vector(-1, 3), 0.3f, 90, Vector(-1, 10.2f)},
  };
  body.accRate = Vector3f(0, 0, 9.81f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ball << " behind " << c.behind);
    placeBall(c.ball);
    placeMe(c.me, c.heading);
    a.currentBehavior = a.omniWalkZMP;
    a.moveBalltoTarg(Vector(c.ball.x == 0 ? 0 : -5, 0), 0.5f, false, false, c.behind);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprint));
    EXPECT_NEAR(a.neuralSprint->getVar("x", 0), c.sprintTo.x, 1e-4);
    EXPECT_NEAR(a.neuralSprint->getVar("y", 0), c.sprintTo.y, 1e-4);
  }
}

TEST_F(BallPlayTest, NextToTheBallWithThePushPointBehindHoldsTheReverseHeading) {
  // Ball at the centre pushed toward +x from 0.6 m behind it; the player
  // stands on the push point's line, turned 10 degrees left, the push point
  // behind it. Within 0.5 m of the ball it holds -180 (a left turn by 170),
  // farther it holds 0 (a right turn by 10).
  struct Case {
    float x;
    bool reverse;
  };
  OmniWalkZMP& w = *a.omniWalkZMP;
  placeBall(Vector(0, 0));
  for (const Case& c : {Case{-0.45f, true}, Case{-0.55f, false}}) {
    SCOPED_TRACE(c.x);
    placeMe(Vector(c.x, 0), 10);
    a.currentBehavior = a.omniWalkZMP;
    w.lastStepX = w.lastStepY = w.lastTurn = 0;
    a.moveBalltoTarg(Vector(5, 0), 0.5f, false, false, 0.6f);
    if (c.reverse)
      EXPECT_GT(w.turn, 5);
    else
      EXPECT_LT(w.turn, -5);
  }
}

// The defensive push: an opponent nearer to the ball on its attacking side in
// the own half makes the player push toward B + (unit(N - B) + (B - O)) / 2
// from up to 0.7 m behind; otherwise it pushes toward the kick target from
// 0.02 m behind. The filtered statics settle over many cycles; the player
// faces the sprint point of the expected push so that the sprint starts and
// tells where it goes.
TEST_F(BallPlayTest, DefensivePushWhenAnOpponentIsNearerOnTheAttackingSide) {
  const Vector B(-2, 0), M(-6.5f, 0), O(-15, 0);
  struct Case {
    const char* what;
    Vector opponent;
    bool defensive;
  };
  const Case cases[] = {{"nearer, ahead of the ball", Vector(-1.5f, 0.2f), true},
                        {"nearer, behind the ball", Vector(-2.5f, 0.2f), false},
                        {"farther than the player", Vector(3, 0.2f), false}};
  body.accRate = Vector3f(0, 0, 9.81f);
  auto unitOf = [](Vector v) {
    v.normalize();
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    placeBall(B);
    putOpponent(1, c.opponent);
    rank(6, (M - B).length(), 3, 8, (c.opponent - B).length(), 6, 3);
    Vector sprintTo;
    if (c.defensive) {
      const Vector Z = B + (unitOf(c.opponent - B) + (B - O)) * 0.5f;
      sprintTo = B - unitOf(Z - B) * 0.7f - Vector(1, 0);
      placeMe(M, (sprintTo - M).getDirection());
    } else {
      // The kick target depends on the heading; it holds for the one taken.
      placeMe(M, 0);
      const Vector T = a.strategy->simpleCalculateTarget(M, B, true, true);
      sprintTo = B - unitOf(T - B) * 0.02f - Vector(1, 0);
      placeMe(M, (sprintTo - M).getDirection());
      ASSERT_EQ(a.strategy->simpleCalculateTarget(M, B, true, true), T);
    }
    for (int k = 0; k < 400; ++k) {
      a.currentBehavior = a.omniWalkZMP;
      a.BehaveNormalPlayer();
    }
    ASSERT_TRUE(a.wasActive);
    ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.neuralSprint));
    EXPECT_NEAR(a.neuralSprint->getVar("x", 0), sprintTo.x, 1e-3);
    EXPECT_NEAR(a.neuralSprint->getVar("y", 0), sprintTo.y, 1e-3);
    putOpponent(1, Vector(101, 50), 0);
  }
}

TEST_F(BallPlayTest, Type4NearTheGoalAimsBesideTheCentre) {
  // Type 4, 4 m from the goal centre, the kick target at the centre: the
  // learned kick is aimed at (15, -0.5). Standing on its approach point and
  // facing its kick line, the player walks straight on without turning.
  body.robotType = 4;
  const Vector B(12.5f, 0.4f), aim(15, -0.5f);
  const float k = (aim - B).getDirection() - 15;
  const Vector P = B + rotated(Vector(-0.1f, -0.1f), k);
  const Vector W = P - rotated(Vector(0.5f, 0), k);
  placeBall(B);
  ws.ballSeenPosition = Vector3f(B.x, B.y, 0.04f);
  ws.ball->relativePosition = Vector3f((B - W).length(), 0, 0);
  ws.headYawAtVision = ws.headPitchAtVision = 0;
  placeMe(W, k);
  putOpponent(2, B + Vector(1, 0));  // no time for the medium pass
  rank(6, (B - W).length(), 3, 5, 1, 6, 3);
  ASSERT_LT((W - Vector(15, 0)).length(), 5);
  ASSERT_LT((a.strategy->simpleCalculateTarget(W, B, true, true) - Vector(15, 0)).length(), 0.5f);
  OmniWalkZMP& w = *a.omniWalkZMP;
  a.currentBehavior = a.omniWalkZMP;
  w.lastStepX = w.lastStepY = w.lastTurn = 0;
  a.BehaveNormalPlayer();
  ASSERT_TRUE(a.wasActive);
  ASSERT_EQ(a.currentBehavior, static_cast<Behavior*>(a.omniWalkZMP));
  EXPECT_DOUBLE_EQ(w.turn, 0);
  EXPECT_NEAR(w.stepY, 0, 1e-4);
  EXPECT_GT(w.stepX, 0);
}

TEST_F(BallPlayTest, OnTheTargetSideThePushWalksAroundTheBall) {
  // The push point lies straight behind the ball as seen from the player, who
  // stands on the target side: the ball counts as an obstacle, so the way
  // bends off the straight line through it.
  OmniWalkZMP& w = *a.omniWalkZMP;
  placeBall(Vector(0, 0));
  placeMe(Vector(1.5f, 0), 180);
  a.currentBehavior = a.omniWalkZMP;
  w.maxStepChange = 100;
  w.lastStepX = w.lastStepY = w.lastTurn = 0;
  a.moveBalltoTarg(Vector(5, 0), 0.5f, false, false, 0.3f);
  EXPECT_GT(std::fabs(w.stepY) + std::fabs(w.turn), 0.01);
}
