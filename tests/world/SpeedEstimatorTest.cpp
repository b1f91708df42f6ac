/*
 * Runs SpeedEstimator against small parameter files written for each case and checks its estimate
 * and its exits on bad input. The file is found relative to the working directory, hence the
 * temporary one. The estimator reads the WorldState singleton and recalculates only when the
 * player's last update cycle equals the current cycle.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "geometry/Singleton.h"
#include "world/SpeedEstimator.h"
#include "world/WorldState.h"

namespace {

// Runs each case in a fresh temporary working directory holding "movs/" and restores the old one.
class SpeedEstimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldDir = buf;
    char tmpl[] = "/tmp/speedestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(system("mkdir -p movs"), 0);
    // Equal cycles mark the pose as renewed; setting the player's to 2 makes it stale.
    ws.cycle = 3;
    ws.me->lastUpdateCycle = 3;
  }
  void TearDown() override {
    // Leave the directory before deleting it, so later cases start from a valid one.
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
    std::string cmd = "rm -rf " + dir;
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  void write(const std::string& text) { std::ofstream("movs/paramlin.csv") << text; }

  WorldState& ws = Singleton<WorldState>::getInstance();
  std::string oldDir, dir;
};

TEST_F(SpeedEstimatorTest, MissingFileEndsAtConstruction) {
  EXPECT_EXIT(SpeedEstimator(), ::testing::ExitedWithCode(1), "SpeedEstimator: Could not find paramlin.csv\n");
}

TEST_F(SpeedEstimatorTest, CommaSeparatedFileEndsAtFirstRenewedUpdate) {
  // All 51 values on one line are read as a single parameter.
  std::string line = "0";
  for (int i = 1; i < 51; ++i) line += ",0";
  write(line + "\n");
  SpeedEstimator s;
  EXPECT_EQ(s.parameters.size(), 1u);
  ws.me->lastUpdateCycle = 2;
  s.update();  // pose not renewed: not checked yet
  ws.me->lastUpdateCycle = 3;
  EXPECT_EXIT(s.update(), ::testing::ExitedWithCode(1),
              "SpeedEstimator: number of parameters in paramlin.csv does not match code\n");
}

TEST_F(SpeedEstimatorTest, LinearModel) {
  std::string text;
  for (int i = 0; i < 51; ++i) text += "0\n";
  write(text);
  SpeedEstimator s;
  ASSERT_EQ(s.parameters.size(), 51u);
  EXPECT_EQ(s.estimatedSpeed(), 0);
  s.update();
  EXPECT_FLOAT_EQ(s.estimatedSpeed(), -0.1f);
  // The stale update must keep -0.1; the renewed one adds 3 * 0.2, giving 0.5.
  s.parameters[0] = 3;
  ws.me->lastUpdateCycle = 2;
  s.update();
  EXPECT_FLOAT_EQ(s.estimatedSpeed(), -0.1f);
  ws.me->lastUpdateCycle = 3;
  s.update();
  EXPECT_FLOAT_EQ(s.estimatedSpeed(), 0.5f);
}

}  // namespace
