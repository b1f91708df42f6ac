#ifndef TESTS_SKILLS_WALKENGINEFIXTURE_H
#define TESTS_SKILLS_WALKENGINEFIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Footstep.h"
#include "skills/FootstepPlanner.h"
#include "skills/WalkEngine.h"
#include "support/JointCommand.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace walk_engine_test {

using Command = JointCommand;

inline Footstep step(float x, float y, float duration, int foot, float orientation = 0) {
  return Footstep(Vector3f(x, y, 0), orientation, duration, foot, -1);
}

// A type 0 body at rest (all joints 0), clock step 0.02 s, torso upright,
// facing along the field's x axis, the ball at the origin.
class WalkEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    WorldState& ws = world();
    ws.deltaTime = 0.02f;
    Player* me = ws.getMe();
    me->inclinationFront = 0;
    me->inclinationSide = 0;
    me->orientation = 0;
    me->unum = 2;
    ws.ballPosition = Vector(0, 0);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < model.getNumberOfJoints(); ++j) {
      model.setHingeJointAngle(j, 0);
      effectorIds[model.getJoint(j)->getEffector()] = j;
    }
    testing_support::takeCycleText();
  }
  void TearDown() override { testing_support::takeCycleText(); }

  static WorldState& world() { return Singleton<WorldState>::getInstance(); }

  // Midpoint of the hips on the field: the ball planners measure the ball
  // from there.
  static Vector hips() {
    const AgentModel& model = Singleton<AgentModel>::getInstance();
    const Vector3f m = Vector3f::determineMidpoint(model.getJoint(2)->getPosition(), model.getJoint(3)->getPosition());
    return Vector(m.x, m.y);
  }
  // Puts the ball at walk-frame (x, y) from the hips (heading 0).
  static void ballAt(float x, float y) { world().ballPosition = hips() + Vector(x, -y); }

  static void setQueue(FootstepPlanner& p, const std::vector<Footstep>& q) {
    p.Clear();
    for (const Footstep& f : q) p.Add(f);
  }

  // One cycle; the commands it sent; then the joints reach their targets.
  std::vector<Command> cycle(WalkEngine& walk) {
    walk.execute();
    std::vector<Command> out = JointCommand::parseAll(testing_support::takeCycleText(), effectorIds);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 2; j < 18; ++j) model.setHingeJointAngle(j, walk.jointTargets[j]);
    return out;
  }

  std::map<std::string, int> effectorIds;
};

}  // namespace walk_engine_test

#endif
