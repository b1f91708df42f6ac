// Command line, shared objects and joint moves that need the body model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "agent/CommandLine.h"
#include "agent/MidLevelSkills.h"
#include "agent/ServerComm.h"
#include "agent/SharedObjects.h"
#include "debug/Logger.h"
#include "debug/LoggerMatlab.h"
#include "debug/StatusWindow.h"
#include "debug/TacticalMapLogger.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "skills/ForwardKick.h"
#include "strategy/SetplayConfiguration.h"
#include "support/RobotSetup.h"
#include "world/Field.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

// Puts a program name in front, as main() would receive it. The result is -1 when start-up should
// go on; any other value is the exit status to end with.
int parse(CommandLine& cl, std::vector<const char*> words) {
  words.insert(words.begin(), "teamagent");
  return cl.parse(static_cast<int>(words.size()), words.data());
}

TEST(CommandLine, DefaultsWithoutArguments) {
  CommandLine cl;
  EXPECT_EQ(parse(cl, {}), -1);
  EXPECT_EQ(cl.teamName, "Tovarians");
  EXPECT_EQ(cl.host, "localhost");
  EXPECT_EQ(cl.port, 3100);
  EXPECT_EQ(cl.robotType, 0);
  EXPECT_EQ(cl.modelFile(), "nao0.xml");
  EXPECT_EQ(cl.uniformNumber, 0);
  EXPECT_FALSE(cl.showWindow);
  EXPECT_FALSE(cl.hasBeam);
  EXPECT_FALSE(cl.shootout);
  EXPECT_FALSE(agent::stdoutIsRewardChannel());
}

// Options are taken from left to right and a later one replaces an earlier one. Unknown words are
// skipped without a message, and "3200x" is read as far as its digits go, which gives port 3200. A
// value may begin with '-', as robot type -4 does.
TEST(CommandLine, OptionsAreReadInTurn) {
  CommandLine cl;
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse(cl, {"-t", "A", "-x", "-t", "Test", "-h", "10.0.0.2", "-p", "3200x", "-r", "-4", "-ss", "-zz",
                       "-u", "7", "-b", "1.5", "-2", "90", "-f", "F", "-move", "M", "-o", "opt", "-b", "3", "y", "z"}),
            -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(cl.teamName, "Test");
  EXPECT_EQ(cl.host, "10.0.0.2");
  EXPECT_EQ(cl.port, 3200);
  EXPECT_EQ(cl.robotType, -4);
  EXPECT_EQ(cl.modelFile(), "nao-4.xml");
  EXPECT_TRUE(cl.showWindow);
  EXPECT_TRUE(cl.debugControls);
  EXPECT_EQ(cl.uniformNumber, 7);
  ASSERT_TRUE(cl.hasBeam);
  EXPECT_EQ(cl.beam.x, 3);  // the later "-b" wins; words without a number read as 0
  EXPECT_EQ(cl.beam.y, 0);
  EXPECT_EQ(cl.beam.z, 0);
  EXPECT_TRUE(cl.optimize);
  EXPECT_EQ(cl.optHost, "opt");
  EXPECT_EQ(cl.optType, "default");
  EXPECT_FALSE(cl.shootout);

  CommandLine s;
  // The last "-t" takes "-h" as the team name, so no host is missing and no error arises. In the
  // same way "-2" is read as the beam's y and not as an option.
  EXPECT_EQ(parse(s, {"-s", "-shootout", "-b", "1.5", "-2", "90", "-t", "-h"}), -1);
  EXPECT_TRUE(s.showWindow);
  EXPECT_TRUE(s.shootout);
  EXPECT_FALSE(s.debugControls);
  EXPECT_EQ(s.teamName, "-h");
  EXPECT_FLOAT_EQ(s.beam.x, 1.5f);
  EXPECT_FLOAT_EQ(s.beam.y, -2);
  EXPECT_FLOAT_EQ(s.beam.z, 90);
}

// The scan stops at "-help", so the invalid team name after it is never looked at and the status
// is 0. The options before it have already been stored in static members, outside the CommandLine
// object.
TEST(CommandLine, HelpEndsTheScanAfterImmediateOptions) {
  CommandLine cl;
  EXPECT_EQ(parse(cl, {"-delta", "0.05", "--high-level-optimize", "passAndKick", "-help", "-t", "a(b"}), 0);
  EXPECT_FLOAT_EQ(ForwardKick::kickDelta, 0.05f);
  EXPECT_EQ(SetplayConfiguration::highLevelSkillToOptimize, "passAndKick");
  EXPECT_TRUE(agent::stdoutIsRewardChannel());
  // While stdout carries the rewards, ordinary text has to go to stderr.
  EXPECT_EQ(agent::textOutput(), stderr);
  // The flag is global and outlives this test, so it is put back; the defaults test expects it to
  // be off.
  agent::setStdoutIsRewardChannel(false);
}

TEST(CommandLine, ErrorsGiveStatusTwoWithAMessage) {
  struct Case {
    std::vector<const char*> words;
    // Null means that only some message is required, as for the name of 65 characters, one over
    // the limit.
    const char* message;
  };
  const std::string tooLong(65, 'a');  // outlives the table that points into it
  const Case cases[] = {
      {{"-t"}, "Missing value for option -t\n"},
      {{"-u", "3", "-p"}, "Missing value for option -p\n"},
      {{"-b", "1", "2"}, "Missing value for option -b\n"},
      {{"--high-level-optimize"}, "Missing value for option --high-level-optimize\n"},
      {{"-t", "a(b"}, "Invalid team name 'a(b': use 1 to 64 letters, digits, '_' or '-'\n"},
      {{"-t", ""}, "Invalid team name '': use 1 to 64 letters, digits, '_' or '-'\n"},
      {{"-t", "a b"}, "Invalid team name 'a b': use 1 to 64 letters, digits, '_' or '-'\n"},
      {{"-t", tooLong.c_str()}, nullptr},
      {{"-p", "70000"}, "Invalid port '70000': use 1 to 65535\n"},
      {{"-p", "0"}, "Invalid port '0': use 1 to 65535\n"},
      {{"-p", "x"}, "Invalid port 'x': use 1 to 65535\n"},
      {{"-u", "12"}, "Invalid uniform number '12': use 0 to 11\n"},
      {{"-u", "-1"}, "Invalid uniform number '-1': use 0 to 11\n"},
  };
  for (const auto& c : cases) {
    CommandLine cl;
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(cl, c.words), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message) EXPECT_EQ(err, c.message);
    else EXPECT_FALSE(err.empty());
  }
  CommandLine ok;
  // The largest accepted port and uniform number; below, the longest accepted team name.
  EXPECT_EQ(parse(ok, {"-t", "Team_A-64", "-p", "65535", "-u", "11"}), -1);
  EXPECT_TRUE(CommandLine::validTeamName(std::string(64, 'z')));
}

TEST(SharedObjects, CreatedInOrderAndPublished) {
  // This holds only while nothing in the process has called initGlobalVariables() yet. A test that
  // runs earlier and sets up the shared objects would break it.
  EXPECT_EQ(agent::simcom, nullptr);
  agent::initGlobalVariables(false, false);
  // Each published pointer has to be the one singleton instance; a second object would let parts
  // of the agent work on different states.
  EXPECT_EQ(agent::sw, &Singleton<StatusWindow>::getInstance());
  EXPECT_EQ(agent::mls, &Singleton<MidLevelSkills>::getInstance());
  EXPECT_EQ(agent::tacticalMap, &Singleton<TacticalMapLogger>::getInstance());
  EXPECT_EQ(agent::worldState, &Singleton<WorldState>::getInstance());
  EXPECT_EQ(agent::model, &Singleton<AgentModel>::getInstance());
  EXPECT_EQ(agent::logger, &Singleton<Logger>::getInstance());
  EXPECT_EQ(agent::actions, &Singleton<Actions>::getInstance());
  EXPECT_EQ(agent::jointControl, &Singleton<JointControl>::getInstance());
  EXPECT_EQ(agent::loggerM, LoggerMatlab::getInstance());
  EXPECT_EQ(agent::simcom, &Singleton<ServerComm>::getInstance());
  EXPECT_EQ(agent::localizer, &Singleton<LocalizerV2>::getInstance());
  EXPECT_EQ(agent::field, &Singleton<Field>::getInstance());
  EXPECT_FALSE(agent::sw->started);
  EXPECT_FALSE(agent::actions->monitorLinkOpen());  // no trainer link at start-up
  EXPECT_EQ(agent::mls->chosenWalkTime, 10000000);
}

TEST(SharedObjects, WorldStateExistsBeforeMainWithItsDefaults) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  EXPECT_EQ(ws.host, "localhost");
  EXPECT_EQ(ws.monitorPort, 3200);
  EXPECT_EQ(ws.agentPort, 3100);
}

// Without a hook, run() leaves the localizer marked as not up to date. The hook publishes a pose
// during run(), and the last run shows that the mark does not carry over from the cycle before.
TEST(LocalizerHook, TestsPublishAPoseThroughIt) {
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  loc.run();
  EXPECT_FALSE(loc.is_up_to_date);
  loc.testHook = [](LocalizerV2& l) { l.publishPose(Matrix4D::rotationZ(90), Vector3f(1, 2, 0.5f)); };
  loc.run();
  EXPECT_TRUE(loc.is_up_to_date);
  EXPECT_EQ(loc.head_position, Vector3f(1, 2, 0.5f));
  // The two published rotations must undo each other: turning (1, 0, 0) by one and then the other
  // has to give (1, 0, 0) back.
  const Vector3f back = loc.field_to_head_rotation * (loc.head_to_field_rotation * Vector3f(1, 0, 0));
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  // The localizer is a singleton, so a hook left in place would also set the pose in later tests.
  loc.testHook = nullptr;
  loc.run();
  EXPECT_FALSE(loc.is_up_to_date);
}

TEST(MoveJointsToTargets, HalfSpeedTowardTheTargetWithTolerance) {
  testing_support::loadRobot(0);
  AgentModel& model = Singleton<AgentModel>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  // With all joints at 0 degrees, each target below is also the distance still to go.
  for (int i = 0; i < model.getNumberOfJoints(); ++i) model.setHingeJointAngle(i, 0);

  // No targets count as all reached, and no command is sent.
  EXPECT_TRUE(actions.moveJointsToTargets({}));
  EXPECT_EQ(testing_support::takeCycleText(), "");

  std::vector<float> targets(22, 0.0f);
  EXPECT_TRUE(actions.moveJointsToTargets(targets));
  const std::string still = testing_support::takeCycleText();
  EXPECT_EQ(testing_support::sentSpeed(still, "he1"), 0.0f);
  EXPECT_EQ(testing_support::sentSpeed(still, "rae4"), 0.0f);
  // A speed that reads back as NaN means there is no command for that joint: 22 targets drive only
  // the first 22 joints.
  EXPECT_TRUE(std::isnan(testing_support::sentSpeed(still, "lle7")));  // only as many joints as targets

  targets[0] = 0.1f;
  EXPECT_FALSE(actions.moveJointsToTargets(targets));
  // The speed covers half the distance in one 0.02 s cycle. For 0.1 degrees that is 0.001745 rad /
  // 0.02 s * 0.5 = 0.0436 rad/s.
  EXPECT_NEAR(actions.jointSpeeds[0], 0.1 * 3.141592653589793 / 180 / 0.02 * 0.5, 1e-6);
  EXPECT_NEAR(actions.jointSpeeds[0], 0.0436, 1e-4);
  testing_support::takeCycleText();

  // 0.01 degrees would give 0.00436 rad/s, so the joint is sent 0 and the call reports that it has
  // arrived.
  targets[0] = 0.01f;  // a speed below 0.01 counts as reached
  EXPECT_TRUE(actions.moveJointsToTargets(targets));
  EXPECT_EQ(testing_support::sentSpeed(testing_support::takeCycleText(), "he1"), 0.0f);

  targets[0] = 1000.0f;  // clamped into the joint's range first
  EXPECT_FALSE(actions.moveJointsToTargets(targets));
  // The joint stands at 0, so the closest valid angle to 1000 is itself the distance that sets the
  // speed.
  const float toLimit = model.getJoint(0)->validAngleClosestTo(1000.0f);
  EXPECT_NEAR(actions.jointSpeeds[0], toLimit * 3.141592653589793 / 180 / 0.02 * 0.5, 1e-4);
  testing_support::takeCycleText();
}

}  // namespace
