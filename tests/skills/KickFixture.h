#ifndef TESTS_SKILLS_KICKFIXTURE_H
#define TESTS_SKILLS_KICKFIXTURE_H

// A type 0 body standing at the field origin with heading 0, in the world
// model's frame (y negated against the head frame), a clock at 0 with
// 0.02 s steps, and the joint commands of each cycle read back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Matrix4D.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/Behavior.h"
#include "support/JointCommand.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace kicks_test {

// A behaviour that counts what is asked of it.
class CountingBehavior : public Behavior {
 public:
  CountingBehavior() : Behavior("counting") {}
  void init() override { ++inits; }
  void execute() override { ++executes; }
  bool finished() override { return done; }
  int inits = 0;
  int executes = 0;
  bool done = false;
};

using Command = JointCommand;

class KickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    AgentModel& m = model();
    m.fallen = false;
    m.setGyroRate(Vector3f(0, 0, 0));
    for (int j = 0; j < m.getNumberOfJoints(); ++j) {
      m.setHingeJointAngle(j, 0);
      effectorIds[m.getJoint(j)->getEffector()] = j;
    }
    WorldState& ws = world();
    ws.clockTime = 0;
    ws.deltaTime = 0.02f;
    Player* me = ws.getMe();
    me->orientation = 0;
    me->inclinationFront = 0;
    me->inclinationSide = 0;
    me->position = Vector3f(0, 0, 0.5f);
    ws.myPosition = Vector(0, 0);
    ws.myOrientation = 0;
    float flip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ws.headToField = Matrix4D(flip);
    ws.fieldToHead = Matrix4D(flip);
    m.updatePosture();
    testing_support::takeCycleText();
  }

  void TearDown() override {
    WorldState& ws = world();
    ws.headToField = Matrix4D();
    ws.fieldToHead = Matrix4D();
    ws.getMe()->position = Vector3f(0, 0, 0);
    model().fallen = false;
    testing_support::takeCycleText();
  }

  static WorldState& world() { return Singleton<WorldState>::getInstance(); }
  static AgentModel& model() { return Singleton<AgentModel>::getInstance(); }
  static Vector3f jointPos(int id) { return model().getJoint(id)->getPosition(); }

  // Field position of a point given in the kicks' frame (hip-midpoint
  // relative, y mirrored), with heading 0.
  static Vector3f fieldFromKickFrame(const Vector3f& rel) {
    const Vector3f hip = Vector3f::determineMidpoint(jointPos(3), jointPos(2));
    return hip + Vector3f(rel.x, -rel.y, rel.z);
  }

  std::vector<Command> commands() {
    return JointCommand::parseAll(testing_support::takeCycleText(), effectorIds, true);
  }

  std::map<std::string, int> effectorIds;
};

}  // namespace kicks_test

#endif
