// The walk-tuning harness: its configuration file, random changes, trial
// bookkeeping, records, and what it may touch on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "agent/OptimisationGlobals.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/TFSWalk.h"
#include "strategy/SetplayConfiguration.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/ScriptedAgent.h"
#include "world/OptimizationData.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace fs = std::filesystem;

namespace {

using agent::TovAgentH;

WorldState& world() { return Singleton<WorldState>::getInstance(); }
OptimizationData& table() { return world().optimization; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Every case runs in its own process: one agent, one temporary directory and a
// fake monitor port for the trainer commands.
class OptimisationHarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = ScriptedAgent::build(0, 7);
    char pattern[] = "/tmp/opt-harness-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    world().host = "127.0.0.1";
    world().monitorPort = monitor.port();
    world().gameTime = 10;
    Singleton<Actions>::getInstance().reconnectToMonitorServer();
  }
  void TearDown() override { fs::remove_all(dir); }

  void config(const std::string& text) { writeFile(dir / "simpopt.conf", text); }

  // Set-up postures that finish at once; the walk is the agent's own.
  void instantPostures() {
    start = std::make_unique<MemberSwap>(*a, &TovAgentH::zeroOptPosition, &startPosture);
    walk = std::make_unique<MemberSwap>(*a, &TovAgentH::zeroWalkPosition, &walkPosture);
  }

  // Decision cycles of a harness run; the cycle's message is dropped where
  // the program would send it.
  void cycles(int n) {
    for (int i = 0; i < n; ++i) {
      a->OptHC();
      if (a->currentBehavior != nullptr) a->currentBehavior->execute();
      Singleton<Actions>::getInstance().cycleMessage.clear();
    }
  }

  ScriptedAgent* a = nullptr;
  fs::path dir;
  FakeServer monitor;
  FakeBehavior startPosture{"ZeroOptPosition", true};
  FakeBehavior walkPosture{"ZeroWalkPosition", true};
  std::unique_ptr<MemberSwap> start, walk;
};

const char* const kTwoParameters =
    "walk tuning\n"
    "2 2 parameters, trials\n"
    "flag tag init min max range step prob\n"
    "1 7 0.3 0.1 0.5 0.25 0.1 1.0 first\n"
    "1 8 150 100 200 20 10 1.0\n";

TEST(OptimisationFunctionsTest, ParChangeStaysOnItsGrid) {
  std::srand(11);
  std::set<double> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(std::round(agent::ParChange(0.25, 0.1) * 1000) / 1000);
  EXPECT_EQ(seen, (std::set<double>{-0.25, -0.15, -0.05, 0.05, 0.15, 0.25}));

  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(agent::ParChange(0.25, 0), 0.0);
    // A hand-written range below zero makes no grid at all instead of a
    // modulo by zero; a huge one stays within its bounds.
    EXPECT_EQ(agent::ParChange(-0.05, 0.1), 0.0);
    EXPECT_LE(std::fabs(agent::ParChange(1e300, 1e-300)), 1e300);
  }
  EXPECT_EQ(agent::FileDateTime(), "results.txt");
}

TEST_F(OptimisationHarnessTest, ConfigurationFillsTheTableAndLinksTheWalkTuning) {
  config(kTwoParameters);
  a->OptConstruct(dir.string());
  OptimizationData& t = table();
  double* w = world().walkTuning;
  EXPECT_EQ(t.numParameters, 2);
  EXPECT_EQ(t.evaluationsPerSet, 2);
  EXPECT_TRUE(t.optimize[0] && t.optimize[1] && !t.optimize[2]);
  EXPECT_EQ(t.parameterTag[1], 8);
  EXPECT_DOUBLE_EQ(t.minValue[1], 100);
  EXPECT_DOUBLE_EQ(t.maxValue[1], 200);
  EXPECT_DOUBLE_EQ(t.range[1], 20);
  EXPECT_DOUBLE_EQ(t.step[1], 10);
  EXPECT_DOUBLE_EQ(t.probability[1], 1.0);
  // Initial values land in tuning 0 and 3, the optimiser then varies 9 and 10.
  EXPECT_DOUBLE_EQ(w[0], 0.3);
  EXPECT_DOUBLE_EQ(w[3], 150);
  EXPECT_EQ(t.value[0], &w[9]);
  EXPECT_EQ(t.value[1], &w[10]);
  EXPECT_EQ(t.value[2], &w[11]);
  EXPECT_EQ(t.value[3], &w[8]);
  EXPECT_EQ(t.value[4], &t.parameterStorage[4]);
  EXPECT_DOUBLE_EQ(t.bestValue[0], w[9]);
  EXPECT_DOUBLE_EQ(t.bestEvaluationSoFar, 0.3);
  EXPECT_DOUBLE_EQ(agent::BallBeamX, -5.0);
  EXPECT_GE(agent::AgentBeamX, -5.35 - 1e-9);
  EXPECT_LE(agent::AgentBeamX, -5.25 + 1e-9);
  EXPECT_TRUE(agent::AgentBeamTeta == std::round(agent::AgentBeamTeta) && std::fabs(agent::AgentBeamTeta) <= 5);
  EXPECT_TRUE(a->optSetup);
  EXPECT_TRUE(a->optEvalStarted);

  a->OptDefaultParametersValues();
  EXPECT_DOUBLE_EQ(w[0], 0.375123308925);
  EXPECT_DOUBLE_EQ(w[10], 160);
}

TEST_F(OptimisationHarnessTest, ConfigurationLimits) {
  struct Case {
    std::string head;
    int lines;
    int count;
    int trials;
    bool noted;
  };
  const std::vector<Case> cases = {
      {"60 3", 60, 50, 3, true},   // only the table's 50 lines
      {"-4 3", 2, 0, 3, true},     // nothing
      {"2 0", 2, 2, 1, true},      // no set without a trial
      {"2 -1", 2, 2, 1, true},
      {"2 5", 2, 2, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    std::string text = "x\n" + c.head + "\nx\n";
    for (int i = 0; i < c.lines; ++i) text += "1 0 " + std::to_string(i + 1) + " 0 100 1 1 0.5\n";
    config(text);
    table().evaluationsPerSet = 0;
    testing::internal::CaptureStderr();
    a->OptConstruct(dir.string());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table().numParameters, c.count);
    EXPECT_EQ(table().evaluationsPerSet, c.trials);
    EXPECT_EQ(!err.empty(), c.noted) << err;
    if (c.count == 50) {
      EXPECT_TRUE(table().optimize[49]);
      EXPECT_DOUBLE_EQ(table().parameterStorage[49], 50);
    }
  }
}

TEST_F(OptimisationHarnessTest, MissingOrMalformedConfigurationStopsQuietly) {
  testing::internal::CaptureStderr();
  table().evaluationsPerSet = 4;
  a->OptConstruct(dir.string());  // no file
  EXPECT_EQ(table().numParameters, 50);
  EXPECT_EQ(table().evaluationsPerSet, 4);
  EXPECT_FALSE(table().optimize[0]);

  config("x\n3 2\nx\n1 1 0.3 0 1 0.1 0.1 1\n7 junk\n1 1 0.3 0 1 0.1 0.1 1\n");
  a->OptConstruct(dir.string());
  EXPECT_TRUE(table().optimize[0]);
  EXPECT_FALSE(table().optimize[1]);
  EXPECT_FALSE(table().optimize[2]);

  config("x\n3 2\nx\n0 whatever follows\n1 1 0.3 0 1 oops\n1 1 0.3 0 1 0.1 0.1 1\n");
  a->OptConstruct(dir.string());
  EXPECT_FALSE(table().optimize[0]);
  EXPECT_FALSE(table().optimize[1]);
  EXPECT_FALSE(table().optimize[2]);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(OptimisationHarnessTest, ChangesKeepTheBestAndClampToTheBounds) {
  config("x\n2 1\nx\n1 0 0 0 1 0.25 0.1 1.0\n1 0 0 0.2 0.4 0.25 0 1.0\n");
  a->OptConstruct(dir.string());
  OptimizationData& t = table();

  // The first set is accepted at the initial best of 0.3.
  *t.value[0] = 0.5;
  *t.value[1] = 0.9;  // step 0: never moved, only clamped
  t.evaluation = 0.3;
  a->OptChangeParameters();
  EXPECT_DOUBLE_EQ(t.bestValue[0], 0.5);
  EXPECT_DOUBLE_EQ(t.bestValue[1], 0.9);
  EXPECT_DOUBLE_EQ(t.bestEvaluationSoFar, 0.3);
  EXPECT_NEAR(std::fabs(*t.value[0] - 0.5), 0.15, 0.1 + 1e-9);
  EXPECT_DOUBLE_EQ(*t.value[1], 0.4);

  // A worse set goes back to the kept base.
  *t.value[0] = 0.95;
  t.evaluation = 0.2;
  for (int i = 0; i < 20; ++i) {
    a->OptChangeParameters();
    EXPECT_NEAR(std::fabs(*t.value[0] - 0.5), 0.15, 0.1 + 1e-9);
  }
  EXPECT_DOUBLE_EQ(t.bestValue[0], 0.5);
  EXPECT_DOUBLE_EQ(t.bestEvaluation, 0.3);

  // Below the minimum the value is raised to it.
  t.bestValue[1] = 0.1;
  a->OptChangeParameters();
  EXPECT_DOUBLE_EQ(*t.value[1], 0.2);
}

TEST_F(OptimisationHarnessTest, ChangeProbabilityOneAlwaysZeroOnlyOnTheLowestDraw) {
  config("x\n2 1\nx\n1 0 0 -9 9 0.25 0.1 1.0\n1 0 0 -9 9 0.25 0.1 0.0\n");
  a->OptConstruct(dir.string());
  OptimizationData& t = table();
  t.evaluation = 0;  // never better: every change starts from the same base

  const unsigned seed = 5;
  std::srand(seed);
  int expected = 0;
  for (int i = 0; i < 3000; ++i) {
    std::rand();  // first parameter's draw
    std::rand();  // and its change
    if (std::rand() % 101 == 0) {
      ++expected;
      std::rand();
    }
  }
  ASSERT_GT(expected, 0);

  std::srand(seed);
  int first = 0, second = 0;
  for (int i = 0; i < 3000; ++i) {
    *t.value[0] = *t.value[1] = 7;  // off the grid around the base 0
    a->OptChangeParameters();
    first += *t.value[0] != 7;
    second += *t.value[1] != 7;
  }
  EXPECT_EQ(first, 3000);
  EXPECT_EQ(second, expected);
}

TEST_F(OptimisationHarnessTest, RecordsHaveTheirExactText) {
  config("x\n3 4\nx\n1 0 0 0 1 0.1 0.1 1\n0\n1 0 0 0 1 0.1 0.1 1\n");
  a->OptConstruct(dir.string());
  OptimizationData& t = table();
  *t.value[0] = 0.125;
  *t.value[2] = 160;
  t.bestValue[0] = 0.1;
  t.bestValue[2] = 150.5;
  t.evaluation = 0.5;
  t.bestEvaluation = 0.4;
  a->optIteration = 2;

  std::ostringstream mid;
  a->optTrialIndex = 3;
  EXPECT_EQ(&a->OptResults(mid, false), &mid);
  EXPECT_EQ(mid.str(), "\nOPT 2 3  Mid Eval  = 0.666667\n");

  std::ostringstream final;
  a->optTrialIndex = 4;
  a->OptResults(final, true);
  EXPECT_EQ(final.str(),
            "\nOPT 2 4  Final Eval= 0.5  par( 0.125 160 )\n"
            "\nOPT 2 4  Best Eval = 0.4 par( 0.1 150.5 )\n"
            "OPT-----------------------------------------------------------\n");
}

TEST_F(OptimisationHarnessTest, FallCountsAfterFiftyDownCyclesOnce) {
  a->OptConstruct(dir.string());
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Player* me = world().getMe();
  ASSERT_NE(me, nullptr);
  me->inclinationFront = me->inclinationSide = 0;
  body.backGroundDown = body.cGroundDown = false;

  body.backGroundDown = true;
  for (int i = 0; i < 50; ++i) a->OptEval();
  EXPECT_FALSE(a->optFallen);
  EXPECT_EQ(a->optFallCount, 0);
  a->OptEval();
  EXPECT_TRUE(a->optFallen);
  EXPECT_EQ(a->optFallCount, 1);
  for (int i = 0; i < 30; ++i) a->OptEval();
  EXPECT_EQ(a->optFallCount, 1);

  body.backGroundDown = false;
  a->OptEval();
  EXPECT_FALSE(a->optFallen);
  EXPECT_EQ(a->optFallenCycles, 0);

  // Tilt over 70 degrees either way counts as down; 70 itself does not.
  me->inclinationSide = 70;
  a->OptEval();
  EXPECT_EQ(a->optFallenCycles, 0);
  me->inclinationSide = -70.5f;
  for (int i = 0; i < 51; ++i) a->OptEval();
  EXPECT_EQ(a->optFallCount, 2);
  me->inclinationSide = 0;
}

TEST_F(OptimisationHarnessTest, ScoreIsTheDistanceFromTheStartLine) {
  a->OptConstruct(dir.string());
  Player* me = world().getMe();
  ASSERT_NE(me, nullptr);
  me->position.x = -6;
  EXPECT_DOUBLE_EQ(a->OptEval(), 1.0);
  me->position.x = -4;
  EXPECT_DOUBLE_EQ(a->OptEval(), 1.0);
  me->position.x = -5;
  EXPECT_DOUBLE_EQ(a->OptEval(), 0.0);
  EXPECT_FLOAT_EQ(a->optOwnPos.x, -5);
}

TEST_F(OptimisationHarnessTest, SymbolicLinkOrOtherNonFileIsNeverTruncated) {
  const fs::path kept = dir / "kept.txt";
  writeFile(kept, "precious\n");
  fs::create_symlink(kept, dir / "results.txt");
  config(kTwoParameters);
  testing::internal::CaptureStderr();
  a->OptConstruct(dir.string());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_FALSE(a->optLog.is_open());

  // Records still reach standard output, and only there.
  instantPostures();
  table().evaluationsPerSet = 1;
  testing::internal::CaptureStdout();
  cycles(205);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Final Eval="), std::string::npos);
  EXPECT_EQ(readFile(kept), "precious\n");
  EXPECT_TRUE(fs::is_symlink(dir / "results.txt"));

  fs::remove(dir / "results.txt");
  fs::create_directory(dir / "results.txt");
  testing::internal::CaptureStderr();
  a->OptConstruct(dir.string());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
  EXPECT_FALSE(a->optLog.is_open());
}

TEST_F(OptimisationHarnessTest, OneTrialPerSetWritesFinalPairsAndChangesEveryTime) {
  config("x\n1 1\nx\n1 0 0 -10 10 0.25 0.1 1.0\n");
  instantPostures();
  world().getMe()->position.x = -3;  // every set scores 2 and is kept
  testing::internal::CaptureStdout();
  a->OptConstruct(dir.string());
  std::vector<double> values;
  for (int trial = 0; trial < 3; ++trial) {
    const int before = a->optIteration;
    for (int i = 0; i < 400 && a->optIteration == before; ++i) cycles(1);
    values.push_back(*table().value[0]);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(a->optIteration, 3);
  EXPECT_EQ(out.find("Mid Eval"), std::string::npos);
  for (const char* head : {"OPT 0 1  Final Eval= ", "OPT 1 1  Final Eval= ", "OPT 2 1  Final Eval= ",
                           "OPT 0 1  Best Eval = ", "OPT 2 1  Best Eval = "})
    EXPECT_NE(out.find(head), std::string::npos) << head;
  // Never a zero change on this grid, and the first base is 0.
  EXPECT_NE(values[0], 0);
  EXPECT_NE(values[1], values[0]);
  EXPECT_NE(values[2], values[1]);
  EXPECT_EQ(readFile(dir / "results.txt"), out);
}

TEST_F(OptimisationHarnessTest, LongSetUpStillRecordsItsTrial) {
  config("x\n1 1\nx\n1 0 0 0 1 0.25 0.1 1.0\n");
  instantPostures();
  walkPosture.done = false;  // the walk posture takes 5 s
  testing::internal::CaptureStdout();
  a->OptConstruct(dir.string());
  cycles(250);
  EXPECT_TRUE(a->optSetup);
  walkPosture.done = true;
  cycles(1);  // set-up ends with the time already up
  EXPECT_FALSE(a->optSetup);
  EXPECT_EQ(a->currentBehavior, a->tfsWalk);
  cycles(1);  // recorded after that one walking cycle
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("OPT 0 1  Final Eval= "), std::string::npos) << out;
  EXPECT_EQ(a->optIteration, 1);
  EXPECT_TRUE(a->optSetup);
}

TEST_F(OptimisationHarnessTest, TwoTrialRunWritesOnlyItsResultsFile) {
  // The working directory must stay untouched as well.
  char pattern[] = "/tmp/opt-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path cwd = pattern;
  const fs::path previous = fs::current_path();
  fs::current_path(cwd);

  config(kTwoParameters);
  instantPostures();
  testing::internal::CaptureStdout();
  a->OptConstruct(dir.string());
  std::ostringstream bases;
  bases << table().bestValue[0] << " " << table().bestValue[1];
  int cycle = 0;
  while (a->optIteration == 0 && cycle < 1000) {
    cycles(1);
    ++cycle;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  fs::current_path(previous);

  EXPECT_EQ(a->optIteration, 1);
  EXPECT_EQ(a->optTrialIndex, 0);
  // Three set-up cycles and 4 s of walking per trial.
  EXPECT_GE(cycle, 2 * 200);
  EXPECT_LE(cycle, 2 * 206);
  EXPECT_TRUE(entries(cwd).empty());
  fs::remove_all(cwd);
  EXPECT_EQ(entries(dir), (std::set<std::string>{"simpopt.conf", "results.txt"}));

  const std::string file = readFile(dir / "results.txt");
  EXPECT_EQ(file, out);
  std::istringstream lines(file);
  std::vector<std::string> l;
  for (std::string s; std::getline(lines, s);) l.push_back(s);
  ASSERT_EQ(l.size(), 7u) << file;
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1].rfind("OPT 0 1  Mid Eval  = ", 0), 0u) << l[1];
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3].rfind("OPT 0 2  Final Eval= ", 0), 0u) << l[3];
  EXPECT_NE(l[3].find("  par( "), std::string::npos);
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "OPT 0 2  Best Eval = 0.3 par( " + bases.str() + " )");
  EXPECT_EQ(l[6], "OPT" + std::string(59, '-'));
  // The robot did not move here: both trials score |x + 5| of the same place.
  const double score = std::fabs(world().getMe()->position.x + 5.0);
  std::ostringstream expected;
  expected << score;
  EXPECT_EQ(l[1], "OPT 0 1  Mid Eval  = " + expected.str());

  // Ball and robot went to their places through the trainer link.
  const int m = monitor.acceptClient(FakeServer::ms(2000));
  ASSERT_GE(m, 0);
  std::vector<std::string> got;
  for (;;) {
    auto text = monitor.receiveMessage(m, FakeServer::ms(200));
    if (!text) break;
    got.push_back(*text);
  }
  int ballMoves = 0, beams = 0;
  for (const std::string& s : got) {
    ballMoves += s.rfind("(ball (pos ", 0) == 0;
    beams += s.rfind("(agent (unum 7) ", 0) == 0;
  }
  EXPECT_GE(beams, 2);
  EXPECT_GE(ballMoves, 4);  // placement and start of each trial
}

TEST_F(OptimisationHarnessTest, RecordsGoToStandardErrorWhileASetPlayIsTuned) {
  config("x\n1 1\nx\n1 0 0 0 1 0.25 0.1 1.0\n");
  instantPostures();
  SetplayConfiguration::setHighLevelSkillToOptimize("PassAndKick");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  a->OptConstruct(dir.string());
  cycles(210);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  SetplayConfiguration::setHighLevelSkillToOptimize("");
  EXPECT_EQ(out.find("OPT"), std::string::npos);
  EXPECT_NE(err.find("OPT 0 1  Final Eval= "), std::string::npos);
}

TEST_F(OptimisationHarnessTest, TrialBehaviours) {
  a->OptConstruct(dir.string());
  FakeBehavior running("Busy", false);
  a->currentBehavior = &running;
  a->OptBehaviourKick();
  EXPECT_EQ(a->currentBehavior, &running);
  running.done = true;
  a->OptBehaviour();
  EXPECT_EQ(a->currentBehavior, a->kick2);

  FakeBehavior done("Done", true);
  a->currentBehavior = &done;
  a->OptBehaviourWalk();
  EXPECT_EQ(a->currentBehavior, a->tfsWalk);
  a->OptFinish();
  a->OptEvalPrint();
}

}  // namespace
