/*
 * Checks the text log by writing records to a real file in a temporary directory and comparing the
 * lines read back. The fixture opens the log through a test-only class and fixes the shared world
 * clock, so each line starts with the same stamp. A test writes all its records first and reads
 * them once, because reading closes the file. The plain tests at the end cover a log that was
 * never switched on and the helper that makes the indentation.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug/DebugTempDir.h"
#include "debug/Logger.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

// The test-only way into a log: open a file and switch it on.
class LoggerTestAccess {
 public:
  // Sets the two private members directly, since initialize() alone leaves the log switched off,
  // as DisabledLogCreatesNothing shows.
  static void open(Logger& logger, const std::string& path) {
    logger.file.open(path.c_str());
    logger.enabled = true;
  }
  static void close(Logger& logger) { logger.file.close(); }
};

namespace {

class EnabledLog : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "/agent.log";
    LoggerTestAccess::open(log_, path_);
    // The clock belongs to the WorldState singleton, so its value is put back in TearDown for
    // later tests.
    savedClock_ = world().clockTime;
    // Printed in hundredths of a second as a whole number: 12.345 s is 1234.5 and appears as
    // 1235.0.
    world().clockTime = 12.345f;
  }
  void TearDown() override { world().clockTime = savedClock_; }

  static WorldState& world() { return Singleton<WorldState>::getInstance(); }

  std::vector<std::string> lines() {
    // Closing flushes the buffered records; without it the file could still be short or empty.
    LoggerTestAccess::close(log_);
    std::ifstream in(path_);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
  std::string contents() {
    LoggerTestAccess::close(log_);
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before log_ and so destroyed after it: the log is gone before its directory is
  // removed.
  TempDir dir_;
  std::string path_;
  Logger log_;
  float savedClock_ = 0;
};

}  // namespace

TEST_F(EnabledLog, RecordsAndClockStamp) {
  // Level 40 gives four dashes, one for each full ten; the level 1 records below get none.
  log_.LogDrawCircle(40, 1.5f, -2, 0.3f, "Red");
  log_.LogDrawPoint(1, 1, 2, "White");
  log_.LogDrawLine(1, 1, 2, 3, 4, "Blue");
  log_.LogDrawCross(1, 0.5f, -0.5f, 0.25f, "Green");
  log_.LogDrawRectangle(1, 1, 2, 0.5f, "Grey");
  log_.LogDrawRectangle(1, 1, 2, 3, 4, "Black");
  log_.LogDrawText(1, 1, 2, "say \"hi\"", "Yellow");
  log_.LogDrawTextN(1, 1, 2, "n=%d %s", "Orange", 7, "x");
  log_.LogDrawClear(1);
  log_.LogAction2(1, "kick");
  log_.LogActionN(1, "%s %.1f", "dist", 2.5);
  log_.LogActionN(1, std::string("cycle %d"), 5);
  log_.LogDrawTextN(1, 0, 0, std::string("%d%%"), std::string("Red"), 50);
  log_.LogDrawTextN(1, 0, 0, "%s %d", std::string("Blue"), "mixed", 3);
  const std::vector<std::string> want = {
      "1235.0 ----(c 1.50 -2.00 0.300000 Red)",
      "1235.0 (p 1.00 2.00 White)",
      "1235.0 (l 1.00 2.00 3.00 4.00 Blue)",
      "1235.0 (x 0.50 -0.50 0.250000 Green)",
      "1235.0 (r 1.00 2.00 0.500000 Grey)",
      "1235.0 (q 1.00 2.00 3.00 4.00 Black)",
      "1235.0 (t 1.00 2.00 \"say \"hi\"\" Yellow)",
      "1235.0 (t 1.00 2.00 \"n=7 x\" Orange)",
      "1235.0 (n)",
      "1235.0 kick",
      "1235.0 dist 2.5",
      "1235.0 cycle 5",
      "1235.0 (t 0.00 0.00 \"50%\" Red)",
      "1235.0 (t 0.00 0.00 \"mixed 3\" Blue)",
  };
  EXPECT_EQ(lines(), want);
}

TEST_F(EnabledLog, SquareIsFourLines) {
  // Centre (0, 0) and side 2 put the corners at -1 and 1.
  log_.LogDrawSquare(1, 0, 0, 2, "c");
  const std::vector<std::string> want = {
      "1235.0 (l -1.00 -1.00 -1.00 1.00 c)",
      "1235.0 (l 1.00 -1.00 1.00 1.00 c)",
      "1235.0 (l -1.00 -1.00 1.00 -1.00 c)",
      "1235.0 (l -1.00 1.00 1.00 1.00 c)",
  };
  EXPECT_EQ(lines(), want);
}

TEST_F(EnabledLog, LevelGivesIndentation) {
  log_.LogAction2(0, "zero");
  log_.LogAction2(-5, "negative");
  log_.LogDrawClear(0);
  log_.LogAction2(9, "nine");
  log_.LogAction2(25, "quarter");
  log_.LogAction2(20000, "deep");
  const std::vector<std::string> got = lines();
  // Six calls but three lines: levels of 0 and below write nothing.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "1235.0 nine");
  EXPECT_EQ(got[1], "1235.0 --quarter");
  // Level 20000 asks for 2000 dashes, but repeat_char stops at 1023.
  EXPECT_EQ(got[2], "1235.0 " + std::string(1023, '-') + "deep");
}

TEST_F(EnabledLog, LongLinesAreCutButKeepTheirNewline) {
  log_.LogAction2(1, std::string(20000, 'a'));
  log_.LogActionN(1, "%s", std::string(20000, 'b').c_str());
  log_.LogDrawClear(1);
  const std::string all = contents();
  // A line keeps 10238 characters before its newline, and the stamp "1235.0 " uses 7 of them.
  const std::string first = "1235.0 " + std::string(10238 - 7, 'a') + "\n";
  const std::string second = "1235.0 " + std::string(10238 - 7, 'b') + "\n";
  EXPECT_EQ(all, first + second + "1235.0 (n)\n");
}

TEST(Logger, DisabledLogCreatesNothing) {
  TempDir dir;
  const std::string path = dir.path() + "/logs/Tovarians1.log";
  Logger log;
  log.initialize(path);
  log.LogAction2(10, "x");
  log.LogActionN(10, "%d", 1);
  log.LogDrawCircle(10, 0, 0, 1, "Red");
  log.LogDrawSquare(10, 0, 0, 1, "Red");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Logger, RepeatChar) {
  EXPECT_EQ(repeat_char('-', 0), "");
  EXPECT_EQ(repeat_char('-', -3), "");
  EXPECT_EQ(repeat_char('-', 2), "--");
  EXPECT_EQ(repeat_char('*', 5000).size(), 1023u);
}
