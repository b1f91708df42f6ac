/*
 * Checks three debug loggers by what they leave behind: the exact text of a file, empty
 * containers, or the exit status of a child process. The file tests log into a TempDir, have the
 * logger close its file and then compare the whole text through readFile. The close has to come
 * before the read, since buffered output may not be on disk earlier.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "debug/Logger1.h"
#include "debug/LoggerMatlab.h"
#include "debug/TacticalMapLogger.h"
#include "debug/DebugTempDir.h"

namespace {

std::string readFile(const std::string& path) {
  // A file that cannot be opened yields an empty string, so a missing log shows up as a text
  // mismatch.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Logger1, WritesCountAndThreeBracketedRows) {
  TempDir dir;
  const std::string path = dir.path() + "/samples.m";
  {
    Logger1 logger;
    logger.setLogPath(path);
    logger.openLogFile();
    ASSERT_TRUE(logger.logFile.is_open());
    logger.log(Vector3f(1, 2, 3));
    logger.log(Vector3f(0.5f, -1, 2.25f));
    logger.saveNCloseLog();
  }
  // The file is transposed: each logged vector is a column and each row holds one component, so
  // the x values 1 and 0.5 share the first row after the count of 2.
  EXPECT_EQ(readFile(path), "2\n[1 \t0.5 \t];\n[2 \t-1 \t];\n[3 \t2.25 \t];\n");
}

TEST(Logger1, WithoutSamplesWritesEmptyRowsAndAnUnopenablePathFailsQuietly) {
  TempDir dir;
  const std::string path = dir.path() + "/empty.m";
  {
    Logger1 logger;
    logger.setLogPath(path);
    logger.openLogFile();
  }  // the destructor saves
  EXPECT_EQ(readFile(path), "0\n[];\n[];\n[];\n");

  Logger1 missing;
  missing.setLogPath(dir.path() + "/no/such/dir/x.m");
  missing.openLogFile();
  EXPECT_TRUE(missing.logFile.fail());
  missing.log(Vector3f(1, 1, 1));
  missing.saveNCloseLog();  // lost silently
}

TEST(LoggerMatlab, KeepsNothing) {
  LoggerMatlab* logger = LoggerMatlab::getInstance();
  EXPECT_EQ(logger, LoggerMatlab::getInstance());
  for (int i = 0; i < 1000; ++i) logger->log("series", static_cast<float>(i));
  EXPECT_TRUE(logger->elements.empty());
  EXPECT_EQ(logger->openLogFile(), 0);
  EXPECT_FALSE(logger->outFile.is_open());
  LoggerMatlab::saveAll(true);
  EXPECT_TRUE(LoggerMatlab::instances.empty());
}

TEST(LoggerMatlabDeathTest, InterruptAfterSignalSetupExitsOneSilently) {
  // The threadsafe style starts the binary afresh for the child instead of only forking, so state
  // left by earlier tests is not carried in.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both conditions catch a process that survives the signal: falling through would print to
  // stderr, which ^$ rejects, and exit with 0 instead of 1.
  EXPECT_EXIT(
      {
        LoggerMatlab::signalSetup();
        raise(SIGINT);
        fprintf(stderr, "still running\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^$");
}

TEST(TacticalMapLogger, LineFormats) {
  TempDir dir;
  const std::string path = dir.path() + "/map.txt";
  TacticalMapLogger map;
  ASSERT_EQ(map.setOutput(path.c_str()), 0);
  map.drawLabel(3, "go");
  map.think();
  map.write("free text");
  map.drawNAO(1, -2, 90, TacticalMapLogger::Red);
  map.drawBall(0.5f, 0, 0, 0.04f, TacticalMapLogger::Color(7));
  map.setOutput(stdout);  // closes the file it opened
  EXPECT_EQ(readFile(path),
            "\n@TacticalMap_DrawLabel_3_go\n"
            "\n@TacticalMap_Think\n"
            "\n@TacticalMap_free text\n"
            "\n@TacticalMap_DrawNAO_1.000000_-2.000000_90.000000_2\n"
            "\n@TacticalMap_DrawBall_0.500000_0.000000_0.000000_0.040000_7\n");
}

TEST(TacticalMapLogger, MissingDirectoryKeepsTheOutput) {
  TempDir dir;
  const std::string first = dir.path() + "/first.txt";
  TacticalMapLogger map;
  ASSERT_EQ(map.setOutput(first.c_str()), 0);
  // A failed switch returns -1 and must leave the first file open, so the label drawn next still
  // lands there.
  EXPECT_EQ(map.setOutput((dir.path() + "/missing/second.txt").c_str()), -1);
  map.drawLabel(3, "go");
  map.setOutput(stdout);
  EXPECT_EQ(readFile(first), "\n@TacticalMap_DrawLabel_3_go\n");
}

TEST(TacticalMapLogger, SwitchingFilesClosesTheEarlierOne) {
  TempDir dir;
  TacticalMapLogger map;
  const std::string a = dir.path() + "/a.txt", b = dir.path() + "/b.txt";
  ASSERT_EQ(map.setOutput(a.c_str()), 0);
  map.think();
  ASSERT_EQ(map.setOutput(b.c_str()), 0);  // a is flushed and closed here
  EXPECT_EQ(readFile(a), "\n@TacticalMap_Think\n");
  map.write("x");
  map.setOutput(stdout);
  EXPECT_EQ(readFile(b), "\n@TacticalMap_x\n");
}
