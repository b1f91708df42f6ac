/*
 * Feeds hand-made observations and positions into a WorldState and checks what it stores and
 * derives: relative positions, coordinate transforms, tracked players and ball, and the rankings
 * and flags of the per-cycle update. Each test gets its own WorldState, while AgentModel and
 * LocalizerV2 are singletons that live across tests, so changes to them have to be undone. Tests
 * that need a known pose set a side and hook the localiser before calling update(). The others
 * write positions straight into the world state, then compare the results with values worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Singleton.h"
#include <memory>

#include "physics/AgentModel.h"
#include "strategy/Strategy.h"
#include "support/RobotSetup.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

// The checks are non-fatal, so one failure still reports the other components. Callers pass a
// wider eps where a division by a small time step magnifies float rounding.
void expectPerceivedVec(const Vector3f& v, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// The world state is a member held by value, so seen flags, confidences and pressure start afresh
// in each test. The model is a reference to the shared singleton and keeps whatever a test leaves
// in it.
class WorldFixture : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one.
  static void SetUpTestSuite() { testing_support::loadRobot(0); }
  // The hook sits in a singleton that outlives the test. Left in place, it would go on publishing
  // this test's pose in later ones.
  void TearDown() override { Singleton<LocalizerV2>::getInstance().testHook = nullptr; }

  // Every player of both teams far away, so that a test places only those it needs.
  void scatterPlayers() {
    // The map key is part of x, so teammate 4 goes to (14, 9) and opponent 2 to (-12, 9). No two
    // players share a spot.
    for (auto& e : ws.teammates) e.second->position = Vector3f(10 + e.first, 9, 0);
    for (auto& e : ws.opponents) e.second->position = Vector3f(-10 - e.first, 9, 0);
  }

  // The self-localiser reports an identity rotation and this head position in every run.
  void localiseAt(Vector3f p) {
    // The hook runs later, inside update(), when this call has returned, so p is captured by
    // value. A second call replaces the hook and thereby moves the head.
    Singleton<LocalizerV2>::getInstance().testHook = [p](LocalizerV2& l) { l.publishPose(Matrix4D(), p); };
  }

  AgentModel& model = Singleton<AgentModel>::getInstance();
  WorldState ws;
};

// --- Perception setters -----------------------------------------------------------------------

TEST_F(WorldFixture, LandmarkSettersKeepPolarForm) {
  // The triple is distance, horizontal angle and vertical angle in degrees, and landmarks keep it
  // unconverted. "F2L" is the fourth entry of flags.
  ws.setFlagRelativePosition("F2L", 5, 30, -10);
  EXPECT_TRUE(ws.flags[3]->seen);
  expectPerceivedVec(ws.flags[3]->relativePosition, 5, 30, -10);
  ws.setGoalRelativePosition("G1R", 1, 2, 3);
  EXPECT_TRUE(ws.goalPosts[0]->seen);
  // Wrong number, wrong side letter, too short, too long, a bare letter and empty: each must be
  // ignored by both setters. The count below therefore stays at the two landmarks set above.
  for (const char* bad : {"F3L", "F1X", "G1", "F1RR", "B", ""}) {
    ws.setFlagRelativePosition(bad, 1, 1, 1);
    ws.setGoalRelativePosition(bad, 1, 1, 1);
  }
  int seen = 0;
  for (LandMark* l : ws.landmarks) seen += l->seen;
  EXPECT_EQ(seen, 2);
  ws.resetSeenFlags();
  for (LandMark* l : ws.landmarks) EXPECT_FALSE(l->seen);
}

TEST_F(WorldFixture, BallSetterConvertsToCartesian) {
  // Unlike landmarks, the ball is converted: distance 2 at 90 degrees becomes (0, 2, 0).
  ws.setBallRelativePosition(2, 90, 0);
  EXPECT_TRUE(ws.ball->seen);
  expectPerceivedVec(ws.ball->relativePosition, 0, 2, 0);
  // A new observation first moves the old relative position into previousRelativePosition.
  ws.setBallRelativePosition(1, 0, 0);
  expectPerceivedVec(ws.ball->previousRelativePosition, 0, 2, 0);
  ws.ball = nullptr;  // a missing ball is made on demand
  ws.setBallRelativePosition(1, 0, 0);
  ASSERT_NE(ws.ball, nullptr);
  EXPECT_TRUE(ws.ball->seen);
}

TEST_F(WorldFixture, PlayerDataTable) {
  Vector3f arm(2, 0, 0);
  // The slot decides the body part: index 0 is the head and index 3 the left lower arm. A null
  // slot means that part was not observed.
  Vector3f* onlyArm[5] = {nullptr, nullptr, nullptr, &arm, nullptr};
  Player* p4 = ws.getTovariansPlayer(4);
  ws.setPlayerData(4, 0, onlyArm);
  EXPECT_TRUE(p4->leftLowerArm.seen);
  expectPerceivedVec(p4->leftLowerArm.relativePosition, 2, 0, 0);
  // With one part observed, the player as a whole counts as seen and takes that part's relative
  // position.
  EXPECT_TRUE(p4->seen);
  expectPerceivedVec(p4->relativePosition, 2, 0, 0);
  EXPECT_FALSE(p4->head.seen);

  Vector3f* none[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // The setter has to create the missing entry and give it its number, yet with no parts observed
  // the new player stays unseen.
  ws.opponents.erase(7);
  ws.setPlayerData(7, 1, none);
  Player* o7 = ws.getOpponentPlayer(7);
  ASSERT_NE(o7, nullptr);
  EXPECT_EQ(o7->unum, 7);
  EXPECT_FALSE(o7->seen);

  ws.setUnum(3);
  Vector3f head(1, 90, 0);
  Vector3f* onlyHead[5] = {&head, nullptr, nullptr, nullptr, nullptr};
  ws.setPlayerData(3, 0, onlyHead);
  EXPECT_TRUE(ws.me->head.seen);
  expectPerceivedVec(ws.me->head.relativePosition, 0, 1, 0);
  EXPECT_FALSE(ws.me->seen);  // the own entry keeps its own relative position

  const size_t before = ws.teammates.size();
  // Team 0 means teammates and 1 opponents. Any entry made for team 2 would show up as a larger
  // teammate map.
  ws.setPlayerData(5, 2, onlyHead);
  EXPECT_EQ(ws.teammates.size(), before);
}

TEST_F(WorldFixture, LinesAndGroundTruth) {
  ws.setRelativeLine(1, 2, 3, 4, 5, 6);
  ws.setRelativeLine(7, 8, 9, 10, 11, 12);
  ASSERT_EQ(ws.seenLines.size(), 2u);
  expectPerceivedVec(ws.seenLines[1].end, 10, 11, 12);
  ws.clearRelativeLine();
  EXPECT_TRUE(ws.seenLines.empty());

  // The message's y axis is mirrored, so 2 is stored as -2. Velocity is the displacement since the
  // last message divided by 0.06, here measured from the origin.
  ws.setMyPosFromMessage(1, 2, 0.5f);
  expectPerceivedVec(ws.myTruePosition, 1, -2, 0.5f);
  expectPerceivedVec(ws.myTrueVelocity, 1 / 0.06f, -2 / 0.06f, 0.5f / 0.06f, 1e-2f);
  // Repeating the same position gives zero displacement, hence zero velocity, and makes the
  // previous position equal to the current one.
  ws.setMyPosFromMessage(1, 2, 0.5f);
  expectPerceivedVec(ws.myTrueVelocity, 0, 0, 0);
  expectPerceivedVec(ws.myTruePreviousPosition, 1, -2, 0.5f);

  // The ball's y is 0 here, so this says nothing about mirroring. The velocity is 3 / 0.06 = 50.
  ws.setBallPosFromMessage(3, 0, 0);
  expectPerceivedVec(ws.ballTruePosition, 3, 0, 0);
  expectPerceivedVec(ws.ballTrueVelocity, 50, 0, 0, 1e-3f);

  // The angle changes sign like y does. Its rate is in radians and uses a step of 0.02, not the
  // 0.06 of the positions: (pi / 2) / 0.02.
  ws.setMyOriFromMessage(-90);
  EXPECT_FLOAT_EQ(ws.myTrueOrientation, 90);
  EXPECT_NEAR(ws.myTrueAngularVelocity, (M_PI / 2) / 0.02, 1e-3);
}

// --- Transforms and relative queries -------------------------------------------------------------

TEST_F(WorldFixture, TransformsAndDirections) {
  ws.me->position = Vector3f(1, 2, 0.5f);
  expectPerceivedVec(ws.relativeToAbsoluteCoordinates(Vector3f(3, 0, 0)), 4, 2, 0.5f);
  expectPerceivedVec(ws.absoluteToRelativeCoordinates(Vector3f(4, 2, 0.5f)), 3, 0, 0);
  // The quarter turn takes (3, 0, 0) to (0, 3, 0), and adding the head position (1, 2, 0.5) gives
  // (1, 5, 0.5). The transpose of a rotation is its inverse, so both matrices must be set together
  // or the two directions disagree.
  ws.headToField = Matrix4D::rotationZ(90);
  ws.fieldToHead = ws.headToField.transpose();
  expectPerceivedVec(ws.relativeToAbsoluteCoordinates(Vector3f(3, 0, 0)), 1, 5, 0.5f);
  expectPerceivedVec(ws.absoluteToRelativeCoordinates(Vector3f(1, 5, 0.5f)), 3, 0, 0);
  // These two rotate without adding the head position, as suits directions rather than points.
  expectPerceivedVec(ws.visionTransform(Vector3f(1, 0, 0)), 0, 1, 0);
  expectPerceivedVec(ws.fieldTransform(Vector3f(0, 1, 0)), 1, 0, 0);

  // The model's joints get the same 20 and -10 that are passed as arguments below, so the explicit
  // pan and tilt must reproduce the plain transform.
  model.setHingeJointAngle(0, 20);
  model.setHingeJointAngle(1, -10);
  const Vector3f target(5, -1, 0.2f);
  const Vector3f plain = ws.absoluteToRelativeCoordinates(target);
  const Vector3f panTilt = ws.absoluteTorelativeCoordinatesPanTilt(20, -10, target);
  expectPerceivedVec(panTilt, plain.x, plain.y, plain.z);
  // The model is shared, so the neck joints go back to zero; a later test expects the torso axes
  // to equal the head axes.
  model.setHingeJointAngle(0, 0);
  model.setHingeJointAngle(1, 0);

  ws.myPosition = Vector(0, 0);
  // The last two cases need wrapping. The point (-1, -0.176) lies at -170 degrees, and -170 - 170
  // = -340 becomes 20. The point (-1, 0) lies at 180, and 180 + 90 = 270 becomes -90.
  struct Case {
    float orientation;
    Vector point;
    float rel;
  } cases[] = {{0, Vector(3, 0), 0}, {0, Vector(0, 3), 90}, {170, Vector(-1, -0.17632698f), 20},
               {-90, Vector(-1, 0), -90}};
  for (const Case& c : cases) {
    ws.me->orientation = c.orientation;
    EXPECT_NEAR(ws.getRelDir(c.point), c.rel, 1e-3) << c.orientation;
  }
  EXPECT_NEAR(ws.getGlobalDir(Vector(0, -2)), -90, 1e-4);
  // The target lies at 90 degrees from the origin, and taking off the stored 45 leaves 45.
  ws.feetCenterDirectionToBall = 45;
  EXPECT_NEAR(ws.getRelDirToCFoot(Vector(0, 2)), 45, 1e-4);
  ws.feetCenter = Vector(1, 1);
  EXPECT_NEAR(ws.getRelativeToFoot(Vector(3, 0)).x, 2, 1e-6);
  // The result is 0 - 2, from me->position and not from myPosition, which is at the origin. It is
  // a plain difference: turning it by the orientation of -90 would give +2.
  EXPECT_NEAR(ws.getRelativeToMe(Vector(3, 0)).y, -2, 1e-6);
}

TEST_F(WorldFixture, ApproachPositionAndForwardDeviation) {
  ws.ballPosition = Vector(1, 0);
  ws.distanceToBall = 2;
  // The spot lies on the far side of the ball from the target: 0.5 back from x = 1 gives 0.5.
  Vector a = ws.getApproachPosition(Vector(5, 0), 0.5, 0);
  EXPECT_NEAR(a.x, 0.5f, 1e-5);
  EXPECT_NEAR(a.y, 0, 1e-5);
  // A positive side offset shifts the spot to the right as seen facing the target, hence y = -0.2.
  a = ws.getApproachPosition(Vector(5, 0), 0.5, 0.2);
  EXPECT_NEAR(a.x, 0.5f, 1e-5);
  EXPECT_NEAR(a.y, -0.2f, 1e-5);
  // The stand-off is capped by the current distance to the ball: 0.3 replaces 0.5, giving 1 - 0.3
  // = 0.7.
  ws.distanceToBall = 0.3f;
  a = ws.getApproachPosition(Vector(5, 0), 0.5, 0);
  EXPECT_NEAR(a.x, 0.7f, 1e-5);

  // The foot is level with the ball in x and 1 m to its left, so the expected 1 is the offset
  // across the facing direction.
  model.getBodyPart(Types::LFOOT)->position = Vector3f(1, 1, 0);
  ws.me->orientation = 0;
  EXPECT_NEAR(ws.ForwardDeviationFromBallTo(Types::LFOOT), 1, 1e-5);
}

// --- Tracking ----------------------------------------------------------------------------------

TEST_F(WorldFixture, GlobalPositionMovesEveryPart) {
  Player* p = ws.getOpponentPlayer(2);
  p->position = Vector3f(2, 2, 0);
  p->head.position = Vector3f(2, 2, 0.5f);
  p->leftFoot.position = Vector3f(2.1f, 2, 0);
  // The body moves by (1, 0, 0) and every part is shifted by that same amount, not set to the new
  // position. The arm, still at the origin, therefore ends at (1, 0, 0).
  ws.updatePlayerGlobalPosition(p, Vector3f(3, 2, 0), 0.7f);
  expectPerceivedVec(p->position, 3, 2, 0);
  expectPerceivedVec(p->head.position, 3, 2, 0.5f);
  expectPerceivedVec(p->leftFoot.position, 3.1f, 2, 0);
  expectPerceivedVec(p->rightLowerArm.position, 1, 0, 0);
  EXPECT_FLOAT_EQ(p->rightFoot.confidence, 0.7f);
  EXPECT_FLOAT_EQ(p->confidence, 0.7f);
  // A null player must be tolerated: the update does nothing and the maximum confidence is 0.
  ws.updatePlayerGlobalPosition(nullptr, Vector3f(), 1);
  EXPECT_FLOAT_EQ(ws.getMaxConfAmongstBodyParts(nullptr), 0);
  EXPECT_FLOAT_EQ(ws.getMaxConfAmongstBodyParts(p), 0.7f);
}

TEST_F(WorldFixture, PlayerTrackingFromParts) {
  // A seen player takes over the observer's own confidence, so 0.8 is expected below. With the
  // head at the origin and no rotation, relative and field positions are the same numbers.
  ws.me->confidence = 0.8f;
  Player* t = ws.getTovariansPlayer(6);
  t->position = Vector3f(4, 4, 0);
  t->rightLowerArm.relativePosition = Vector3f(4.5f, 4, 0.3f);
  t->rightLowerArm.seen = true;
  ws.updatePlayerData(t, 0);
  expectPerceivedVec(t->position, 4, 4, 0);  // an arm alone does not move the player
  EXPECT_FLOAT_EQ(t->confidence, 0.8f);

  // Head seen: the player follows it and its velocity takes a smoothed direction; a zero
  // earlier velocity adds nothing.
  ws.resetSeenFlags();
  t->head.relativePosition = Vector3f(5, 4, 0.5f);
  t->head.seen = true;
  ws.updatePlayerData(t, 0);
  expectPerceivedVec(t->position, 5, 4, 0.5f);
  EXPECT_NEAR(t->velocity.length(), 0.2f, 1e-5);
  // Normalising the zero earlier velocity would divide by zero and spread NaN into the result.
  EXPECT_TRUE(std::isfinite(t->velocity.x));
  // Parts left more than a metre behind follow the body.
  expectPerceivedVec(t->leftFoot.position, 5, 4, 0.5f);

  // With nothing seen, the confidence is multiplied by 0.95, from 0.8 to 0.76.
  ws.resetSeenFlags();
  ws.updatePlayerData(t, 0);
  EXPECT_NEAR(t->confidence, 0.8f * 0.95f, 1e-6);
}

TEST_F(WorldFixture, CalibrationErrorIsRemovedFromObservations) {
  // All observations lie straight ahead, where polar and Cartesian triples are the same numbers.
  // Subtracting 0.1 thus gives 1.9 whichever form is stored.
  ws.calibrationError = Vector3f(0.1f, 0, 0);
  ws.setBallRelativePosition(2, 0, 0);
  ws.setFlagRelativePosition("F1R", 2, 0, 0);
  ws.setRelativeLine(2, 0, 0, 3, 0, 0);
  Vector3f arm(2, 0, 0);
  Vector3f* onlyArm[5] = {nullptr, nullptr, nullptr, &arm, nullptr};
  ws.setPlayerData(5, 1, onlyArm);
  ws.compensateCalibrationError();
  expectPerceivedVec(ws.ball->relativePosition, 1.9f, 0, 0);
  expectPerceivedVec(ws.flags[0]->relativePosition, 1.9f, 0, 0);
  expectPerceivedVec(ws.seenLines[0].start, 1.9f, 0, 0);
  expectPerceivedVec(ws.seenLines[0].end, 2.9f, 0, 0);
  expectPerceivedVec(ws.getOpponentPlayer(5)->leftLowerArm.relativePosition, 1.9f, 0, 0);
  expectPerceivedVec(ws.getOpponentPlayer(5)->relativePosition, 2, 0, 0);  // the player's own is left
  expectPerceivedVec(ws.flags[1]->relativePosition, 0, 0, 0);                // unseen: untouched
}

TEST_F(WorldFixture, NoLocalisationBeforeTheSideIsKnown) {
  localiseAt(Vector3f(1, 1, 0.5f));
  // The hook would publish an identity rotation, so the 30 degree matrix surviving update() shows
  // that the localiser's pose was not applied.
  ws.headToField = Matrix4D::rotationZ(30);
  ws.update();
  EXPECT_TRUE(ws.headToField == Matrix4D::rotationZ(30));
  expectPerceivedVec(ws.me->position, 0, 0, 0);
  EXPECT_NE(ws.me->lastUpdateCycle, ws.cycle);
}

TEST_F(WorldFixture, LocalisationSetsPoseVelocityAndTorso) {
  ws.setSide("left");
  localiseAt(Vector3f(0, 0, 0.5f));
  // The clock must be set before each update, as velocity comes from the time between them: 0.02 m
  // in 0.02 s gives 1 m/s.
  ws.setClockTime(1.00f);
  ws.update();
  localiseAt(Vector3f(0.02f, 0, 0.5f));
  ws.setClockTime(1.02f);
  ws.update();
  EXPECT_EQ(ws.me->lastUpdateCycle, 2);
  EXPECT_EQ(ws.cycle, 2);
  expectPerceivedVec(ws.me->position, 0.02f, 0, 0.5f);
  expectPerceivedVec(ws.me->velocity, 1, 0, 0);
  EXPECT_FLOAT_EQ(ws.me->confidence, 1);
  // With the neck joints at zero, the torso shares the head's identity rotation.
  expectPerceivedVec(ws.torsoXAxis, 1, 0, 0);
  expectPerceivedVec(ws.torsoYAxis, 0, 1, 0);
  expectPerceivedVec(ws.torsoZAxis, 0, 0, 1);
  EXPECT_NEAR(ws.me->orientation, 0, 1e-5);
  EXPECT_NEAR(ws.me->inclinationFront, 0, 1e-5);
  EXPECT_NEAR(ws.me->inclinationSide, 0, 1e-5);
  EXPECT_NEAR(ws.deltaTime, 0.02f, 1e-6);
  EXPECT_FLOAT_EQ(ws.startTime, 1.0f);

  // Without an estimate the pose stays and the confidence decays.
  Singleton<LocalizerV2>::getInstance().testHook = nullptr;
  ws.update();
  expectPerceivedVec(ws.me->position, 0.02f, 0, 0.5f);
  EXPECT_NEAR(ws.me->confidence, 0.95f, 1e-6);
}

TEST_F(WorldFixture, BallAveragesNewAndLastOffsetUnlessTheyDisagree) {
  ws.setSide("left");
  localiseAt(Vector3f(0, 0, 0.5f));
  ws.ball->position = Vector3f(2.2f, 0, 0);  // last seen 2.2 m ahead
  ws.setBallRelativePosition(2, 0, 0);          // now 2 m ahead
  ws.update();
  // Offsets from the head are averaged, not field positions: (2 + 2.2) / 2 = 2.1, then the new
  // head height 0.5 is added. Averaging field positions would give a z of 0.25.
  expectPerceivedVec(ws.ball->position, 2.1f, 0, 0.5f);
  EXPECT_NEAR(ws.ballPosition.x, 2.1f, 1e-5);
  EXPECT_FLOAT_EQ(ws.ball->confidence, 1);
  // The seen position holds the raw observation, without the averaging.
  expectPerceivedVec(ws.ballSeenPosition, 2, 0, 0.5f);

  ws.resetSeenFlags();
  ws.setBallRelativePosition(2, 0, 0);
  // The average would be 3.25, which is 1.25 m from the new observation, so the old offset is
  // dropped and the new one used alone.
  ws.ball->position = Vector3f(4.5f, 0, 0.5f);  // 2.5 m off: half of it is more than a metre
  ws.update();
  expectPerceivedVec(ws.ball->position, 2, 0, 0.5f);

  ws.resetSeenFlags();
  ws.update();
  EXPECT_NEAR(ws.ball->confidence, 0.95f, 1e-6);
}

// --- Per-cycle update ----------------------------------------------------------------------------

TEST_F(WorldFixture, PressureGrowsCapsAndDecays) {
  scatterPlayers();
  ws.getTovariansPlayer(4)->position = Vector3f(3, 0, 0);
  ws.getOpponentPlayer(2)->position = Vector3f(0, 1, 0);
  // With opponent 2 at 1 m from the ball and teammate 4 at 3 m, each update computes 0.9 * old +
  // 1, capped at 5: 0.9 * 1.9 + 1 = 2.71, and 0.9 * 4.68559 + 1 = 5.217 becomes 5.
  const float expected[] = {1, 1.9f, 2.71f, 3.439f, 4.0951f, 4.68559f, 5, 5};
  for (float e : expected) {
    ws.update();
    EXPECT_NEAR(ws.opponentPressure, e, 1e-4);
  }
  EXPECT_EQ(ws.closestToBall[0], 4);
  EXPECT_EQ(ws.closestToBall[1], 2);
  EXPECT_FALSE(ws.nearestToBall);

  // With the teammate now nearer and the opponent 4 m away, nothing is added and the 0.9 factor
  // alone remains: 5, 4.5, 4.05.
  ws.getTovariansPlayer(4)->position = Vector3f(1, 0, 0);
  ws.getOpponentPlayer(2)->position = Vector3f(0, 4, 0);
  ws.update();
  EXPECT_NEAR(ws.opponentPressure, 4.5f, 1e-4);
  ws.update();
  EXPECT_NEAR(ws.opponentPressure, 4.05f, 1e-4);
}

TEST_F(WorldFixture, UnseenOpponentDriftsOffThePitch) {
  Player* q = ws.getOpponentPlayer(3);
  q->position = Vector3f(5, 0, 0);
  ws.update();
  // The confidence settles at 0.19 and does not decay further, as the second update shows.
  EXPECT_NEAR(q->confidence, 0.19f, 1e-6);
  // Each update moves the position a thousandth of the way to (1, -12), a point beyond the
  // touchline at y = -10: x goes from 5 to 4.996 and y from 0 to -0.012.
  expectPerceivedVec(q->position, (5 * 999 + 1) / 1000.0f, -12 / 1000.0f, 0, 1e-5f);
  const Vector3f before = q->position;
  ws.update();
  EXPECT_NEAR(q->confidence, 0.19f, 1e-6);
  expectPerceivedVec(q->position, (before.x * 999 + 1) / 1000, (before.y * 999 - 12) / 1000, 0, 1e-5f);
}

TEST_F(WorldFixture, NearestAndFastestOrdering) {
  ws.setSide("left");
  scatterPlayers();
  // The own player stands on the ball at distance 0, yet number 7 is expected as closest, so it
  // does not count in this ranking. It is placed after scatterPlayers() so that the scattering
  // cannot move it away.
  ws.me->position = Vector3f(0, 0, 0);
  ws.ballPosition = Vector(0, 0);
  ws.getTovariansPlayer(7)->position = Vector3f(-1, 0, 0);
  ws.getTovariansPlayer(2)->position = Vector3f(0, 2, 0);
  ws.getTovariansPlayer(9)->position = Vector3f(-3, 0, 0);
  ws.getOpponentPlayer(5)->position = Vector3f(0.5f, 0, 0);
  ws.getOpponentPlayer(1)->position = Vector3f(0, -0.7f, 0);
  ws.update();
  EXPECT_EQ(ws.closestToBall[0], 7);
  EXPECT_NEAR(ws.closestToBallDistance[0], 1, 1e-5);
  EXPECT_EQ(ws.secondClosestToBall[0], 2);
  EXPECT_NEAR(ws.secondClosestToBallDistance[0], 2, 1e-5);
  EXPECT_EQ(ws.closestToBall[1], 5);
  EXPECT_EQ(ws.secondClosestToBall[1], 1);
  // The ball at x = 0 is assumed to roll toward our goal at 0.5 m/s: number 7 behind it meets
  // it after 0.6 s, number 9 further back comes second.
  EXPECT_EQ(ws.fastestToBall[0], 7);
  EXPECT_NEAR(ws.fastestToBallTime[0], 0.6f, 1e-4);
  // Number 2 is nearer than number 9 but the ball rolls away from it. After 2.2 s the ball is at x
  // = -1.1, which brings it closer to number 9 at x = -3.
  EXPECT_EQ(ws.fastestToBall[1], 9);
  EXPECT_NEAR(ws.fastestToBallTime[1], 2.2f, 1e-3);
  EXPECT_NEAR(ws.getTovariansPlayer(7)->distanceToBall, 1, 1e-5);
  EXPECT_NEAR(ws.getTovariansPlayer(2)->direction, 90, 1e-4);
}

TEST_F(WorldFixture, RankingCoversTheStrategysPlayersOnly) {
  std::unique_ptr<Strategy> strategy(new Strategy());
  ws.setStrategy(strategy.get());
  scatterPlayers();
  ws.getTovariansPlayer(5)->position = Vector3f(0.5f, 0, 0);
  ws.getTovariansPlayer(2)->position = Vector3f(1, 0, 0);
  // Number 5 is nearest at 0.5 m but lies outside the first three numbers, so number 2 at 1 m
  // wins.
  strategy->numPlayers = 3;
  ws.update();
  EXPECT_EQ(ws.closestToBall[0], 2);
  strategy->numPlayers = 40;  // never beyond the players the maps hold
  ws.update();
  EXPECT_EQ(ws.closestToBall[0], 5);
  // The strategy is a local that dies with this test body, while the fixture's world state lives a
  // little longer and would keep a dangling pointer.
  ws.setStrategy(nullptr);
}

TEST_F(WorldFixture, FacingAndGoalQueries) {
  ws.setSide("left");
  ws.me->position = Vector3f(0, 0, 0);
  ws.me->orientation = 0;
  ws.update();
  EXPECT_TRUE(ws.facingOpponentGoal);
  EXPECT_FALSE(ws.facingOwnGoal);
  EXPECT_NEAR(ws.distanceToOpponentGoal, 15, 1e-4);
  EXPECT_NEAR(ws.directionToOwnGoal, -180, 1e-4);
  // Looking 10 degrees off, the line of sight crosses x = 15 at y = 2.64, well outside the post at
  // 1.05.
  ws.me->orientation = 10;
  ws.update();
  EXPECT_FALSE(ws.facingOpponentGoal);
  // The own goal lies at -180, so the difference from 179 must be wrapped to 1 degree rather than
  // taken as 359.
  ws.me->orientation = 179;
  ws.update();
  EXPECT_TRUE(ws.facingOwnGoal);
  EXPECT_FLOAT_EQ(ws.opponentShotTime, 0);
  ws.me->position = Vector3f(14, 5, 0);
  ws.update();
  // The distance is to the nearest point of the goal mouth: y = 5 is beyond the post, so the post
  // at 1.05 counts. From the centre it was the straight 15 m.
  EXPECT_NEAR(ws.distanceToOpponentGoal, std::hypot(1.0f, 5 - 1.05f), 1e-4);
}

TEST_F(WorldFixture, BallSideFlags) {
  // The ball is not observed here, so update() keeps the assigned position. It lies at 90 degrees,
  // to the left and side; (2, 0.1) further down is about 3 degrees off and counts as in line.
  ws.ballPosition = Vector(0, 2);
  ws.me->orientation = 0;
  ws.update();
  EXPECT_TRUE(ws.ballAtLeft);
  EXPECT_TRUE(ws.ballAtSide);
  EXPECT_FALSE(ws.ballInLine);
  ws.ballPosition = Vector(2, 0.1f);
  ws.update();
  EXPECT_TRUE(ws.ballInLine);
  EXPECT_FALSE(ws.ballAtSide);
}

}  // namespace
