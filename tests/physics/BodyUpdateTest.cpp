#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Matrix4D.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/SlotBehavior.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

AgentModel& bodyModel() { return Singleton<AgentModel>::getInstance(); }
WorldState& world() { return Singleton<WorldState>::getInstance(); }

void expectBodyVec(const Vector3f& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

class BodyUpdate : public testing::Test {
 protected:
  void SetUp() override {
    bodyModel().initialize("nao0.xml", 0);
    bodyModel().agentState = 0;
    bodyModel().setAccRate(Vector3f(0, 0, 9.81f));
    world().headToField = Matrix4D();
    world().me->position = Vector3f(0, 0, 0);
    world().me->inclinationFront = 0;
    world().me->inclinationSide = 0;
  }
  void lean(float g, float h) {
    world().me->inclinationFront = g;
    world().me->inclinationSide = h;
  }
};

}  // namespace

TEST_F(BodyUpdate, ZeroPostureKinematicsAndCentreOfMass) {
  world().me->position = Vector3f(1, 2, 0.5f);
  bodyModel().update();
  expectBodyVec(bodyModel().getBodyPart(0)->getRelPosition(), 0, 0, 0);
  expectBodyVec(bodyModel().getBodyPart(2)->getRelPosition(), 0, 0, -0.155f);
  expectBodyVec(bodyModel().getJoint(6)->getRelPosition(), -0.01f, 0.055f, -0.27f);
  expectBodyVec(bodyModel().getBodyPart(21)->getRelPosition(), 0.025f, 0.055f, -0.53f);
  expectBodyVec(bodyModel().getBodyPart(22)->getRelPosition(), 0.025f, -0.055f, -0.53f);
  expectBodyVec(bodyModel().getCOM(), 0.0163f, 0, -0.2331f, 1e-4f);
  // The arms point forward: the hands lie ahead of the shoulders.
  EXPECT_GT(bodyModel().getBodyPart(9)->getRelPosition().x, bodyModel().getBodyPart(3)->getRelPosition().x + 0.1f);

  // With headToField the identity, field positions are head-frame positions plus my position.
  for (int id : {0, 2, 21}) {
    Vector3f rel = bodyModel().getBodyPart(id)->getRelPosition();
    expectBodyVec(bodyModel().getBodyPart(id)->getPosition(), rel.x + 1, rel.y + 2, rel.z + 0.5f);
  }
  expectBodyVec(bodyModel().getAbsPositionOfBodyPoint(bodyModel().getBodyPart(21), Vector3f(0.1f, 0, 0)), 1.125f,
                2.055f, -0.03f);
  expectBodyVec(bodyModel().getRelPositionOfBodyPoint(bodyModel().getBodyPart(21), Vector3f(0.1f, 0, 0)), 0.125f,
                0.055f, -0.53f);

  // Velocities are the change of the field position over one cycle.
  world().me->position = Vector3f(1.02f, 2, 0.5f);
  bodyModel().update();
  expectBodyVec(bodyModel().getBodyPart(2)->velocity, 1, 0, 0, 1e-3f);
  // The head's velocity is not derived.
  expectBodyVec(bodyModel().getBodyPart(0)->velocity, 0, 0, 0);

  // Type 4: the same 0.4 kg of feet and toes, the foot parts 0.0178 further back.
  bodyModel().initialize("nao4.xml", 4);
  bodyModel().update();
  expectBodyVec(bodyModel().getCOM(), 0.0155f, 0, -0.2332f, 1e-4f);
  expectBodyVec(bodyModel().getBodyPart(21)->getRelPosition(), 0.007241172f, 0.055f, -0.53f);
  expectBodyVec(bodyModel().getBodyPart(23)->getRelPosition(), 0.087241172f, 0.055f, -0.535f);
}

TEST_F(BodyUpdate, PlayerCentreOfMassInFieldAndFeetFrames) {
  world().me->position = Vector3f(1, 2, 0.5f);
  world().me->orientation = 90;
  bodyModel().update();
  // Over every part, head and neck included, unlike the head-frame COM above.
  expectBodyVec(world().me->getCenterOfMass(), 1.0163f, 2, 0.5f - 0.2338f, 2e-4f);
  Vector g = world().me->getGroundCenterOfMassRel();
  EXPECT_NEAR(g.x, 0, 2e-4f);
  EXPECT_NEAR(g.y, 0.025f - 0.0163f, 2e-4f);
  world().me->orientation = 0;
}

TEST_F(BodyUpdate, JointAnglesMoveTheChain) {
  // The knee bends with negative angles: the shank swings backwards.
  bodyModel().setHingeJointAngle("llj4", -90);
  bodyModel().setHingeJointAngle("nosuch", 45);
  bodyModel().update();
  EXPECT_EQ(bodyModel().getJoint(8)->getAngle(), -90);
  Vector3f knee = bodyModel().getJoint(8)->getRelPosition();
  Vector3f ankle = bodyModel().getJoint(10)->getRelPosition();
  EXPECT_NEAR(ankle.z, knee.z, 1e-5f);
  EXPECT_NEAR(ankle.x, knee.x - 0.1f, 1e-5f);
  // The right foot is unchanged.
  expectBodyVec(bodyModel().getBodyPart(22)->getRelPosition(), 0.025f, -0.055f, -0.53f);
}

TEST_F(BodyUpdate, PostureTable) {
  struct Case {
    float g, h;
    Vector3f acc;
    unsigned before, state;
    bool falling, fallen, front, back, left, right, backDown, frontDown;
  };
  const Vector3f up(0, 0, 9.81f);
  const Case cases[] = {
      {30, 0, up, 0, 0, false, false, false, false, false, false, false, false},
      {45, 0, up, 0, 2, true, false, true, false, false, false, false, false},
      {-45, 0, up, 0, 3, true, false, false, true, false, false, false, false},
      {30, 45, up, 2, 2, true, false, false, false, false, false, false, false},
      {30, 45, up, 7, 7, false, true, false, false, false, false, false, false},
      {5, -45, up, 0, 4, true, false, false, false, false, false, false, false},
      {5, 45, up, 0, 5, true, false, false, false, false, false, false, false},
      {20, 0, Vector3f(0.2f, -9.7f, 0.3f), 0, 0, false, false, false, false, false, false, false, false},
      {50, 0, Vector3f(0.2f, -9.7f, 0.3f), 0, 7, false, true, true, false, false, false, false, false},
      {50, 0, Vector3f(0.2f, 9.7f, 0.3f), 0, 6, false, true, true, false, false, false, false, false},
      {85, 0, up, 0, 7, false, true, true, false, false, false, false, true},
      {-85, 0, up, 0, 6, false, true, false, true, false, false, true, false},
      {0, -85, up, 0, 8, false, true, false, false, true, false, false, false},
      {0, 85, up, 0, 9, false, true, false, false, false, true, false, false},
      {0, 60, Vector3f(-9.7f, 0, 0), 0, 9, false, true, false, false, false, true, false, false},
      {0, -60, Vector3f(9.7f, 0, 0), 0, 8, false, true, false, false, true, false, false, false},
      {35, 42, up, 1, 1, false, false, true, false, false, false, false, false},
      {80, 0, up, 0, 2, true, false, true, false, false, false, false, false},  // strict comparisons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "g=" << c.g << " h=" << c.h << " before=" << c.before);
    bodyModel().agentState = c.before;
    bodyModel().setAccRate(c.acc);
    lean(c.g, c.h);
    bodyModel().update();
    EXPECT_EQ(bodyModel().agentState, c.state);
    EXPECT_EQ(bodyModel().falling, c.falling);
    EXPECT_EQ(bodyModel().fallen, c.fallen);
    EXPECT_EQ(bodyModel().leaningFront, c.front);
    EXPECT_EQ(bodyModel().leaningBack, c.back);
    EXPECT_EQ(bodyModel().leaningLeft, c.left);
    EXPECT_EQ(bodyModel().leaningRight, c.right);
    EXPECT_EQ(bodyModel().backGroundDown, c.backDown);
    EXPECT_EQ(bodyModel().cGroundDown, c.frontDown);
  }
}

// A robot lying still shows its side by gravity alone; inclinations that name another side are stale (integrated
// from the gyro without a camera fix) or meaningless (the front inclination on a side). Readings from traced games.
TEST_F(BodyUpdate, LyingAccelerometerOverrulesTheInclinations) {
  struct Case {
    float g, h;
    Vector3f acc;
    unsigned before, state;
  };
  const Case cases[] = {
      {95, 0, Vector3f(0.3f, 9.7f, 0.5f), 7, 6},       // on the back, the camera said face down
      {147, -78, Vector3f(9.7f, 0, 1.2f), 7, 8},       // on the left side, inclinations stale for seconds
      {82, 68, Vector3f(-9.2f, -4.4f, 1.2f), 7, 9},    // on the right side
      {-85, 10, Vector3f(0.2f, -9.6f, 2.0f), 6, 7},    // face down
      {-45, 50, Vector3f(9.0f, 0.5f, 3.5f), 3, 8},     // read as falling backward
      // The inclinations decide when they agree with the accelerometer or it shows no robot lying still.
      {45, 0, Vector3f(0.3f, -9.6f, 1.5f), 0, 2},      // falling forward onto the front: the zero pose comes first
      {85, 0, Vector3f(0, 14, 3), 0, 7},               // a jolt
      {85, 0, Vector3f(0, 6.5f, 6.5f), 0, 7},          // between two axes
      {-85, 0, Vector3f(0, 0, 9.81f), 0, 6},
      {30, 0, Vector3f(0, 9.7f, 0.3f), 0, 0},          // upright by the inclinations comes first
      {35, 42, Vector3f(0, 9.3f, 2.0f), 1, 1},         // a get-up under way is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "g=" << c.g << " h=" << c.h << " acc=" << c.acc.x << "," << c.acc.y << ","
                                    << c.acc.z);
    bodyModel().agentState = c.before;
    bodyModel().setAccRate(c.acc);
    lean(c.g, c.h);
    bodyModel().update();
    EXPECT_EQ(bodyModel().agentState, c.state);
    EXPECT_EQ(bodyModel().fallen, c.state >= 6);
    EXPECT_EQ(bodyModel().falling, c.state >= 2 && c.state <= 5);
  }
}

// Lying still, the inclinations are taken from gravity: integrated from the gyro without a camera fix they drift, and
// the get-ups' slot conditions read them. Type 4's front get-up opens only with a front inclination above 45 degrees;
// a face-down robot still believed leaning back ended it at once, again and again, and lay to the end of a game.
TEST_F(BodyUpdate, LyingStillTheInclinationsFollowGravity) {
  struct Case {
    const char* what;
    float g, h;
    Vector3f acc;
    unsigned before;
    float gAfter, hAfter;
    bool frontGetupOpens;
  };
  const Case cases[] = {
      {"face down, believed leaning back", -60, 5, Vector3f(0.2f, -9.7f, 0.5f), 3, 87.0f, -1.2f, true},
      {"face down, believed on the back", -85, 10, Vector3f(0.2f, -9.6f, 2.0f), 6, 78.2f, -1.2f, true},
      {"on the back, believed face down", 95, 0, Vector3f(0.3f, 9.7f, 0.5f), 7, -87.0f, -1.8f, false},
      {"on the left side", 147, -78, Vector3f(9.7f, 0, 1.2f), 7, 0.0f, -82.9f, false},
      // Not lying still, or not read as down: the inclinations stay.
      {"a jolt", -60, 5, Vector3f(0, -14, 3), 3, -60, 5, false},
      {"face down, head low", 147, 0, Vector3f(0, -5.3f, -8.2f), 7, 147, 0, true},
      {"upright by the inclinations", 30, 0, Vector3f(0, 9.7f, 0.3f), 0, 30, 0, false},
      {"a get-up under way", 35, 42, Vector3f(0, 9.3f, 2.0f), 1, 35, 42, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bodyModel().agentState = c.before;
    bodyModel().setAccRate(c.acc);
    lean(c.g, c.h);
    bodyModel().update();
    EXPECT_NEAR(world().me->inclinationFront, c.gAfter, 0.1f);
    EXPECT_NEAR(world().me->inclinationSide, c.hAfter, 0.1f);

    SlotBehavior getup("GetupFront");
    getup.addSlot(0.34f, "open", {{"incl_front:gt", {45, 0}}});
    getup.addMove(0, 14, -40, true, -1, -1, -1, {});
    getup.init();
    getup.execute();
    EXPECT_EQ(!getup.finished(), c.frontGetupOpens);
  }
}

TEST_F(BodyUpdate, StableNeedsUprightHeadStillGyroAndBothFeet) {
  bodyModel().setGyroRate(Vector3f(0, 0, 0));
  bodyModel().update();
  EXPECT_FALSE(bodyModel().stable);  // no foot force
  bodyModel().setFootForce(Types::LEFT, Vector3f(0, 0, 20));
  bodyModel().setFootForce(Types::RIGHT, Vector3f(0, 0, 20));
  bodyModel().update();
  EXPECT_TRUE(bodyModel().stable);
  bodyModel().setGyroRate(Vector3f(0, 1, 0));
  bodyModel().update();
  EXPECT_FALSE(bodyModel().stable);
  bodyModel().setGyroRate(Vector3f(0, 0, 0));
  world().headToField = Matrix4D::rotationX(15);
  bodyModel().update();
  EXPECT_FALSE(bodyModel().stable);
}

TEST_F(BodyUpdate, FootAndToeTouchTransitions) {
  bodyModel().footTouch[0] = false;
  bodyModel().toeTouch[1] = false;
  world().clockTime = 10;
  bodyModel().setFootForce(Types::LEFT, Vector3f(1, 2, 30));
  bodyModel().setFootContact(Types::LEFT, Vector3f(0.01f, 0, -0.02f));
  bodyModel().setFootTouch(Types::LEFT, true);
  EXPECT_TRUE(bodyModel().getFootTouch(Types::LEFT));
  EXPECT_EQ(bodyModel().getFootLastStrike(Types::LEFT), 10);
  world().clockTime = 10.02f;
  bodyModel().setFootTouch(Types::LEFT, true);
  EXPECT_EQ(bodyModel().getFootLastStrike(Types::LEFT), 10);
  expectBodyVec(bodyModel().getFootForce(Types::LEFT), 1, 2, 30);
  bodyModel().setFootTouch(Types::LEFT, false);
  EXPECT_FALSE(bodyModel().getFootTouch(Types::LEFT));
  expectBodyVec(bodyModel().getFootForce(Types::LEFT), 0, 0, 0);
  expectBodyVec(bodyModel().getFootContact(Types::LEFT), 0, 0, 0);

  bodyModel().setToeForce(Types::RIGHT, Vector3f(0, 0, 5));
  bodyModel().setToeContact(Types::RIGHT, Vector3f(0, 0, 1));
  bodyModel().setToeTouch(Types::RIGHT, true);
  EXPECT_TRUE(bodyModel().getToeTouch(Types::RIGHT));
  EXPECT_FLOAT_EQ(bodyModel().getToeLastStrike(Types::RIGHT), 10.02f);
  bodyModel().setToeTouch(Types::RIGHT, false);
  expectBodyVec(bodyModel().getToeForce(Types::RIGHT), 0, 0, 0);
  expectBodyVec(bodyModel().getToeContact(Types::RIGHT), 0, 0, 0);
}

TEST_F(BodyUpdate, GyroIntegratesAndDropsNotANumber) {
  bodyModel().gyroDegree = Vector3f(1, 1, 1);
  bodyModel().setGyroRate(Vector3f(std::nanf(""), 50, -100));
  expectBodyVec(bodyModel().getGyroRate(), 0, 50, -100);
  expectBodyVec(bodyModel().getGyroDegree(), 0, 2, -1);
  bodyModel().setAccRate(Vector3f(0.5f, 0, 9.8f));
  expectBodyVec(bodyModel().getAccRate(), 0.5f, 0, 9.8f);
}
