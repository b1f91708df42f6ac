#ifndef TESTS_SUPPORT_SCRIPTEDAGENTTEST_H
#define TESTS_SUPPORT_SCRIPTEDAGENTTEST_H

#include <gtest/gtest.h>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/ScriptedAgent.h"
#include "world/WorldState.h"

// Fixture of a suite that drives a scripted agent (robot type RobotType, uniform number Unum) with
// the world and body it shares. Suite is the fixture itself: each suite keeps an agent of its own,
// built on its first test and never destroyed, since suites leave state another does not expect.
template <class Suite, unsigned RobotType = 0, unsigned Unum = 6>
class ScriptedAgentTest : public ::testing::Test {
 protected:
  static ScriptedAgent& suiteAgent() {
    static ScriptedAgent* agent = ScriptedAgent::build(RobotType, Unum);
    return *agent;
  }

  ScriptedAgent& a = suiteAgent();
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
};

#endif
