// Set-play configuration files and the goal reward.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "geometry/Resources.h"
#include "geometry/Singleton.h"
#include "strategy/SetplayConfiguration.h"
#include "strategy/SetplayReward.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/WorldState.h"

namespace {

// Confirms what the passAndKick files declare, as its set play does.
void confirmPassAndKick(SetplayConfiguration& c) {
  // Each declared entry has to be confirmed exactly once before loadParameters: a second
  // confirmation fails, and so does loading with entries left over.
  c.expectName("Pass and Kick");
  for (const char* p : {"PositionPasser", "PositionKicker", "PositionBallPass", "PositionBallKick"})
    c.expectParameter(p, 2);
  // Eight values per kick, read with indices 0 to 7.
  c.expectParameter("KickParametersPasser", 8);
  c.expectParameter("KickParametersKicker", 8);
  c.expectPlayer(6);
  c.expectPlayer(11);
}

// Confirms the test fixtures' declaration and loads the definition.
void confirmAndLoad(SetplayConfiguration& c) {
  // These calls must match the fixtures' declaration files. loadParameters comes last because it
  // rejects unconfirmed entries and then compares the definition with the declaration.
  c.expectName("Test Play");
  c.expectParameter("A", 2);
  c.expectParameter("B", 1);
  c.expectPlayer(5);
  c.loadParameters();
}

// Turns a std::runtime_error into its message so that cases can be compared as text. Other
// exception types pass through: std::out_of_range is a logic_error and would not be caught here.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

// Scoped setting of the shared name; the destructor clears it so that the next block or test
// starts without one.
struct OptimiseName {
  explicit OptimiseName(const std::string& n) { SetplayConfiguration::setHighLevelSkillToOptimize(n); }
  ~OptimiseName() { SetplayConfiguration::setHighLevelSkillToOptimize(""); }
};

}  // namespace

TEST(SetplayConfiguration, EmbeddedFilesConfirmAndLoad) {
  SetplayConfiguration c("passAndKick");
  confirmPassAndKick(c);
  c.loadParameters();
  EXPECT_FALSE(c.isBeingOptimized());
  // Compared exactly: the loaded value has to be the very float that the literal rounds to.
  EXPECT_EQ(c.getX("PositionPasser"), static_cast<float>(-0.6573746531115268));
  EXPECT_EQ(c.getY("PositionBallKick"), static_cast<float>(0.11737443279825248));
  // Index 7 is the last of the eight values.
  EXPECT_EQ(c.getParameter("KickParametersKicker", 7), static_cast<float>(1.9920030203961043));
  EXPECT_EQ(c.getParameters("KickParametersPasser").size(), 8u);
  // An unknown parameter name raises std::out_of_range, while a known parameter with too few
  // values raises a runtime_error. PositionPasser has two values, so getZ asks for index 2, which
  // is not there.
  EXPECT_THROW(c.getX("NoSuchParameter"), std::out_of_range);
  EXPECT_EQ(errorOf([&] { c.getZ("PositionPasser"); }),
            "setplays/definition/passAndKick.xml: parameter PositionPasser has no value 2");
}

TEST(SetplayConfiguration, EmbeddedFilesAreWrittenVerbatim) {
  // Both files end without a line end after the closing tag.
  for (const char* f : {"setplays/declaration/passAndKick.xml", "setplays/definition/passAndKick.xml"}) {
    const std::string_view text = agent::res->at(f).content();
    // back() on an empty view is undefined, hence the assertion before it.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '>') << f;
    // The XML header is exactly 43 characters long.
    EXPECT_EQ(text.substr(0, 43), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << f;
  }
  // The exact sizes also catch changed line ends or an added final newline, which parsing would
  // not notice.
  EXPECT_EQ(agent::res->at("setplays/declaration/passAndKick.xml").content().size(), 1057u);
  EXPECT_EQ(agent::res->at("setplays/definition/passAndKick.xml").content().size(), 1466u);
}

TEST(SetplayConfiguration, OptimisedOnlyUnderTheExactName) {
  {
    OptimiseName n("passAndKick");
    EXPECT_TRUE(SetplayConfiguration("passAndKick").isBeingOptimized());
  }
  {
    // Differs only in the first letter's case, which is enough for no match.
    OptimiseName n("PassAndKick");
    EXPECT_FALSE(SetplayConfiguration("passAndKick").isBeingOptimized());
  }
}

TEST(SetplayConfiguration, EveryMismatchRaisesItsMessage) {
  // A disagreement between the code's confirmations and the declaration names the declaration
  // file; one between declaration and definition names the definition file.
  const std::string codeDecl = "setplays/declaration/passAndKick.xml: mismatch between code and data files.";
  const std::string mismatch = ": mismatch between declaration and definition.";
  auto def = [&](const std::string& n) { return "setplays/definition/" + n + ".xml" + mismatch; };
  // One faulty use: a label for the failure output, the calls to run and the full message
  // expected.
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  // The functions are only stored here and run in the loop below. Each builds its own
  // configuration, so confirmations do not carry over between cases. The last three expect the
  // constructor itself to fail, so they confirm nothing.
  const Case cases[] = {
      {"name", [] { SetplayConfiguration("passAndKick").expectName("Pass and kick"); }, codeDecl},
      {"count", [] { SetplayConfiguration("passAndKick").expectParameter("PositionPasser", 3); }, codeDecl},
      {"undeclared parameter", [] { SetplayConfiguration("passAndKick").expectParameter("Position", 2); },
       codeDecl},
      {"double confirm",
       [] {
         // The first confirmation uses up the entry, so the second no longer finds it.
         SetplayConfiguration c("passAndKick");
         c.expectParameter("PositionPasser", 2);
         c.expectParameter("PositionPasser", 2);
       },
       codeDecl},
      {"player", [] { SetplayConfiguration("passAndKick").expectPlayer(7); }, codeDecl},
      {"leftovers",
       [] {
         // Only the name is confirmed; the parameters and players left open make loadParameters
         // fail.
         SetplayConfiguration c("passAndKick");
         c.expectName("Pass and Kick");
         c.loadParameters();
       },
       codeDecl},
      {"declared twice",
       [] {
         // Reported against the declaration file, although the helper goes on to load the
         // definition as well.
         SetplayConfiguration c("testDeclaredTwice");
         confirmAndLoad(c);
       },
       "setplays/declaration/testDeclaredTwice.xml: mismatch between code and data files."},
      {"definition name", [] { SetplayConfiguration c("testDefName"); confirmAndLoad(c); }, def("testDefName")},
      {"undeclared", [] { SetplayConfiguration c("testUndeclared"); confirmAndLoad(c); }, def("testUndeclared")},
      {"parameter count", [] { SetplayConfiguration c("testCountLess"); confirmAndLoad(c); }, def("testCountLess")},
      {"over count", [] { SetplayConfiguration c("testOverCount"); confirmAndLoad(c); }, def("testOverCount")},
      {"stray value", [] { SetplayConfiguration c("testStray"); confirmAndLoad(c); }, def("testStray")},
      {"value between parameters", [] { SetplayConfiguration c("testStrayAfter"); confirmAndLoad(c); },
       def("testStrayAfter")},
      {"empty value", [] { SetplayConfiguration c("testEmptyValue"); confirmAndLoad(c); },
       "setplays/definition/testEmptyValue.xml: missing Value text"},
      {"malformed", [] { SetplayConfiguration c("testMalformed"); },
       "setplays/declaration/testMalformed.xml: no xml root"},
      {"no count", [] { SetplayConfiguration c("testNoCount"); },
       "setplays/declaration/testNoCount.xml: missing Parameter Count"},
      {"reward", [] { SetplayConfiguration c("testBadReward"); }, "Setplay reward \"Cash\" does not exist"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.run), c.message) << c.what;
}

TEST(SetplayConfiguration, MissingValuesStayZero) {
  SetplayConfiguration fewer("testFewer");
  confirmAndLoad(fewer);
  EXPECT_FLOAT_EQ(fewer.getX("A"), 1.5f);
  // A has only its first value in the definition. That is accepted, and y reads as 0 instead of
  // raising an error as getZ does beyond the declared count.
  EXPECT_FLOAT_EQ(fewer.getY("A"), 0);
  EXPECT_FLOAT_EQ(fewer.getX("B"), 2);

  // A repeated parameter passes the count test; the missing one stays zero.
  SetplayConfiguration repeat("testRepeat");
  confirmAndLoad(repeat);
  EXPECT_FLOAT_EQ(repeat.getX("A"), 3);
  EXPECT_FLOAT_EQ(repeat.getY("A"), 4);
  // The number of entries is compared, not their names: A twice matches the two declared
  // parameters A and B, so B is never filled.
  EXPECT_FLOAT_EQ(repeat.getX("B"), 0);
}

TEST(SetplayConfigurationDeathTest, MissingFilesExitWithStatusOne) {
  // In this style the child process runs the test binary afresh instead of continuing from a fork,
  // which is more robust when threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A missing file ends the process and is not thrown, so it needs a death test. The pattern is a
  // regular expression matched against stderr, so the literal brackets are escaped.
  EXPECT_EXIT(SetplayConfiguration("noSuchSetplay"), ::testing::ExitedWithCode(1),
              "Missing setplay declaration file \\(setplays/declaration/noSuchSetplay.xml\\)!");
  EXPECT_EXIT(
      {
        SetplayConfiguration c("testMissingDefinition");
        confirmAndLoad(c);
      },
      ::testing::ExitedWithCode(1),
      "Missing setplay definition file \\(setplays/definition/testMissingDefinition.xml\\)!");
}

// --- Goal reward ---------------------------------------------------------------

namespace {

// Feeds a goal reward one cycle at a time through the shared world state. A reward object
// remembers earlier cycles, such as the greatest ball height and the first goal cycle, so each
// scenario creates a new one.
class GoalRewardTest : public ::testing::Test {
 protected:
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Parameters are passed as text. Tests that need other values change a copy of this map.
  SetplayReward::Parameters embedded{{"Goals", "1"},
                                     {"SelfGoals", "-1"},
                                     {"TimeStartLoss", "10"},
                                     {"LossPerSecond", "0.05"},
                                     {"MaxZMultiplier", "1"}};
  void TearDown() override { ws.ball->position = Vector3f(0, 0, 0); }
  // Plays one cycle: ball and game time must be written before getReward, which reads them from
  // the world state.
  float step(SetplayReward& r, float x, float y, float z, float time) {
    ws.ball->position = Vector3f(x, y, z);
    ws.gameState->gameTime = time;
    return r.getReward(ws);
  }
};

}  // namespace

TEST_F(GoalRewardTest, GoalScaledByTimeLossAndHeight) {
  auto late = SetplayReward::getSetplayReward("Goal", embedded);
  EXPECT_FLOAT_EQ(step(*late, 3, 0, 2.0f, 1), 0);  // no goal: 0 whatever the height
  auto r = SetplayReward::getSetplayReward("Goal", embedded);
  step(*r, 5, 0, 0.5f, 5);
  // The height is the greatest so far, 0.5 from the step before, not the present 0.1. Time 12 is 2
  // s past TimeStartLoss, so the loss is 2 * 0.05 = 0.1 and the reward (1 - 0.1) * 0.5 = 0.45.
  EXPECT_NEAR(step(*r, 15.2f, 0.3f, 0.1f, 12), 0.45f, 1e-6);
  // Lying in the goal longer keeps the loss of the first goal cycle.
  EXPECT_NEAR(step(*r, 15.3f, 0.3f, 0.1f, 20), 0.45f, 1e-6);

  auto early = SetplayReward::getSetplayReward("Goal", embedded);
  step(*early, 5, 0, 0.5f, 5);
  // Time 8 is before TimeStartLoss, so nothing is lost: 1 * 0.5 = 0.5.
  EXPECT_NEAR(step(*early, 15.2f, 0, 0.1f, 8), 0.5f, 1e-6);
}

TEST_F(GoalRewardTest, MultiplierBeside1PostsAndOwnGoals) {
  auto params = embedded;
  params["MaxZMultiplier"] = "0.01";
  auto flat = SetplayReward::getSetplayReward("Goal", params);
  // With a multiplier other than 1 the height does not scale the reward: a ball on the ground
  // still earns 1 - 0.1 = 0.9, where the embedded parameters would give 0.
  EXPECT_NEAR(step(*flat, 15.5f, 0, 0, 12), 0.9f, 1e-6);

  auto post = SetplayReward::getSetplayReward("Goal", embedded);
  // Far enough in x but beside the goal on either side, so it is no goal.
  EXPECT_FLOAT_EQ(step(*post, 15.5f, 1.05f, 0.4f, 12), 0);
  EXPECT_FLOAT_EQ(step(*post, 15.5f, -1.05f, 0.4f, 12), 0);

  params["MaxZMultiplier"] = "none";  // not a number: reads as 0
  auto both = SetplayReward::getSetplayReward("Goal", params);
  // The own goal is remembered: with the later goal it gives 1 - 1, less the time loss of 0.1,
  // hence -0.1.
  step(*both, -15.5f, 0.2f, 0, 12);
  EXPECT_NEAR(step(*both, 15.5f, 0, 0, 12), -0.1f, 1e-6);

  // Unlike an unreadable number, a missing key is an error when the reward is created.
  params.erase("Goals");
  EXPECT_THROW(SetplayReward::getSetplayReward("Goal", params), std::out_of_range);
}
