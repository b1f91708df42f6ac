/*
 * Brings the process-wide model, joint controller and world state to one known start before each
 * test, so that tests sharing them do not inherit angles, targets or time. The robot is loaded
 * first, because the joints cleared next belong to the loaded model. Tests then move the clock by
 * hand and read results from the controller's targets or by counting commands in the cycle text.
 */
#ifndef TESTS_SKILLS_SKILLSFIXTURE_H
#define TESTS_SKILLS_SKILLSFIXTURE_H

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/XmlDocumentReader.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace skills_test {

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// A parse failure is recorded with the reader's message but does not stop the test, so the caller
// may get an empty pointer.
inline Doc docFromText(const std::string& text) {
  std::string error;
  Doc doc(XmlDocumentReader::readMemory(text.data(), text.size(), error));
  EXPECT_TRUE(doc) << error;
  return doc;
}

// A type 0 body at rest, a clean joint controller, an empty cycle message and
// a world clock at 0.
class SkillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::loadRobot(0);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    for (int j = 0; j < 24; ++j)
      if (Joint* joint = model.getJoint(j)) joint->angle = 0;
    JointControl& jc = Singleton<JointControl>::getInstance();
    for (int j = 0; j < JointControl::NUM_JOINTS; ++j) {
      jc.targets[j] = 0;
      jc.lastRates[j] = 0;
      jc.pids[j] = PID();
    }
    jc.resetPID();
    WorldState& ws = world();
    ws.clockTime = 0;
    ws.gameTime = 0;
    Player* me = ws.getMe();
    me->inclinationFront = 0;
    me->inclinationSide = 0;
    me->position = Vector3f(0, 0, 0.5f);
    testing_support::takeCycleText();
  }

  static WorldState& world() { return Singleton<WorldState>::getInstance(); }
  static JointControl& control() { return Singleton<JointControl>::getInstance(); }
  static void setClock(float t) { world().clockTime = t; }
  static void setAngle(int joint, float a) { Singleton<AgentModel>::getInstance().getJoint(joint)->angle = a; }
  static float target(int joint) { return control().targets[joint]; }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character further on, so overlapping matches count as well.
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

}  // namespace skills_test

#endif
