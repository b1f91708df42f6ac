/*
 * Feeds word lists to RunnerOptions::parse and checks both the fields it fills and the status it
 * returns. A status of -1 means the run goes on, 0 that help was printed, and 2 that the input was
 * refused with a message on stderr. Accepted lists come first, then a table of refused ones, then
 * help. When the build defines RUNNER_PATH, the real program is started as well, to check that
 * paths it cannot use end it with the same status 2.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/runner/RunnerOptions.h"

namespace {

// Puts a program name in front, as argv has one. The list is taken by value because of that
// insert, which lets the const rows of the refusal table be passed in.
int parse(RunnerOptions& o, std::vector<const char*> words) {
  words.insert(words.begin(), "runner");
  return o.parse(static_cast<int>(words.size()), words.data());
}

TEST(RunnerOptions, ReadsEveryOption) {
  RunnerOptions o;
  // Values that begin with a dash, such as -3.5 and -20, must be taken as numbers of the option
  // before them, and the lone - as the log's name.
  ASSERT_EQ(parse(o, {"-h", "10.0.0.2", "-p", "3101", "-t", "Tune-1", "-u", "7", "-r", "4", "-b", "-3.5", "1",
                      "90", "--tip", "left", "--lie-timeout", "4", "--seconds", "12.5", "--data-dir", "cand",
                      "--log", "-", "--wait-play-on", "--walk", "0.5", "0.1", "-20"}),
            -1);
  EXPECT_EQ(o.host, "10.0.0.2");
  EXPECT_EQ(o.port, 3101);
  EXPECT_EQ(o.teamName, "Tune-1");
  EXPECT_EQ(o.uniformNumber, 7);
  EXPECT_EQ(o.robotType, 4);
  EXPECT_TRUE(o.hasBeam);
  EXPECT_FLOAT_EQ(o.beamX, -3.5f);
  EXPECT_FLOAT_EQ(o.beamHeading, 90.0f);
  EXPECT_EQ(o.tip, RunnerOptions::Tip::Left);
  EXPECT_FLOAT_EQ(o.lieTimeout, 4.0f);
  EXPECT_FLOAT_EQ(o.seconds, 12.5f);
  EXPECT_EQ(o.dataDir, "cand");
  EXPECT_EQ(o.logFile, "-");
  EXPECT_TRUE(o.waitPlayOn);
  EXPECT_EQ(o.task, RunnerOptions::Task::Walk);
  EXPECT_FLOAT_EQ(o.walkTurn, -20.0f);

  RunnerOptions s;
  ASSERT_EQ(parse(s, {"--skill", "sprint-rot", "3", "-2.5", "-r", "4", "--walk-first", "2"}), -1);
  EXPECT_EQ(s.task, RunnerOptions::Task::Skill);
  EXPECT_EQ(s.behaviourKey, "sprint-rot");
  EXPECT_FLOAT_EQ(s.targetY, -2.5f);
  EXPECT_FLOAT_EQ(s.walkFirst, 2.0f);
  // Flags record whether a point was given, since a coordinate of 0 is a usable value and cannot
  // stand for none.
  EXPECT_FALSE(s.walkAfter);
  EXPECT_FALSE(s.hasWalkFirstTo);
  EXPECT_EQ(s.sprintKickShape, "");
  EXPECT_EQ(s.sprintRotShape, "");
  // Parses into the same object a second time, now with both shape files. They are accepted
  // together with type 4; the table below refuses them without it.
  ASSERT_EQ(parse(s, {"-r", "4", "--skill", "sprint-rot", "3", "0", "--sprint-kick-shape", "s.txt",
                      "--sprint-rot-shape", "r.txt"}),
            -1);
  EXPECT_EQ(s.sprintKickShape, "s.txt");
  EXPECT_EQ(s.sprintRotShape, "r.txt");
  RunnerOptions f;
  // --walk-first-to stands before the --walk-first it depends on, so whether the two go together
  // can be judged only once all words are read.
  ASSERT_EQ(parse(f, {"--walk-first-to", "-3", "4.5", "--skill", "run", "3", "0", "--walk-first", "1.5"}), -1);
  EXPECT_TRUE(f.hasWalkFirstTo);
  EXPECT_FLOAT_EQ(f.walkFirstX, -3.0f);
  EXPECT_FLOAT_EQ(f.walkFirstY, 4.5f);
  RunnerOptions h;
  ASSERT_EQ(parse(h, {"--skill", "run", "3", "0", "--walk-after", "-1", "2.5"}), -1);
  EXPECT_TRUE(h.walkAfter);
  EXPECT_FLOAT_EQ(h.afterX, -1.0f);
  EXPECT_FLOAT_EQ(h.afterY, 2.5f);
  RunnerOptions r;
  ASSERT_EQ(parse(r, {"--skill", "sprint", "3", "0", "--run-first", "3.5"}), -1);
  EXPECT_FLOAT_EQ(r.runFirst, 3.5f);
  RunnerOptions c;
  // --walk-after is accepted after a get-up as well as after a skill.
  ASSERT_EQ(parse(c, {"--getup", "--from-walk", "--walk-after", "-1", "0"}), -1);
  EXPECT_TRUE(c.walkAfter);

  RunnerOptions k;
  ASSERT_EQ(parse(k, {"-r", "4", "--kick", "dovik", "5", "0"}), -1);
  EXPECT_EQ(k.task, RunnerOptions::Task::Kick);
  EXPECT_EQ(k.behaviourKey, "dovik");
  EXPECT_FALSE(k.playOnAfterKick);
  EXPECT_FALSE(k.kickOnce);
  RunnerOptions once;
  // The flag comes ahead of the kick it qualifies, so its check against the kick's name also has
  // to wait for the later words.
  ASSERT_EQ(parse(once, {"-r", "4", "--kick-once", "--kick", "dovik", "5", "0"}), -1);
  EXPECT_TRUE(once.kickOnce);
  RunnerOptions a;
  ASSERT_EQ(parse(a, {"--play-on-after-kick", "--kick", "slow-long", "10", "0"}), -1);
  EXPECT_TRUE(a.playOnAfterKick);
  EXPECT_FALSE(a.logJoints);
  RunnerOptions j;
  ASSERT_EQ(parse(j, {"-r", "4", "--kick", "dovik", "5", "0", "--log", "k.log", "--log-joints"}), -1);
  EXPECT_TRUE(j.logJoints);
  EXPECT_EQ(j.logFile, "k.log");

  RunnerOptions g;
  ASSERT_EQ(parse(g, {"--getup"}), -1);
  EXPECT_EQ(g.task, RunnerOptions::Task::Getup);
  EXPECT_FALSE(g.fromWalk);
  RunnerOptions w;
  ASSERT_EQ(parse(w, {"--getup", "--from-walk"}), -1);
  EXPECT_TRUE(w.fromWalk);
  EXPECT_FALSE(w.hasInclination);
  RunnerOptions n;
  // An angle of -60 passes, while 200 and nan are refused below.
  ASSERT_EQ(parse(n, {"--getup", "--inclination", "-60"}), -1);
  EXPECT_TRUE(n.hasInclination);
  EXPECT_FLOAT_EQ(n.inclination, -60.0f);
  EXPECT_EQ(g.uniformNumber, 1);  // a robot the trainer commands can name
}

// Each of these must be refused with status 2, never read as a default.
TEST(RunnerOptions, RefusesBadInput) {
  // Rows that test one bad value or pairing carry otherwise valid words, so nothing else can cause
  // the refusal: --walk-first -1 comes with a complete --skill run 1 2. When a rule changes, keep
  // the rest of its row valid, or the row will pass for the wrong reason. The last row holds -h
  // without its value: -h names the host, and help is asked for with --help.
  const std::vector<std::vector<const char*>> cases = {
      {"--seconds"},                             // value missing at the end
      {"--beam", "1", "2"},                      // one of three missing
      {"--seconds", "abc"},                      // not a number
      {"--seconds", "5s"},                       // trailing text
      {"--seconds", "0"},                        // nothing to run
      {"--seconds", "nan"},
      {"--seconds", "inf"},
      {"--lie-timeout", "-1"},
      {"-p", "0"},
      {"-p", "70000"},
      {"-p", "99999999999999999999"},            // beyond long
      {"-u", "0"},                               // the trainer commands need the number
      {"-u", "12"},
      {"-r", "5"},
      {"-r", "-1"},
      {"-t", "a b"},
      {"-t", ""},
      {"--tip", "up"},
      {"--skill", "fly", "1", "2"},
      {"--skill", "run", "1", "x"},
      {"--kick", "bicycle", "1", "2"},
      {"--skill", "gait4", "1", "2"},            // the type-4 networks on another body
      {"-r", "2", "--kick", "dovik", "1", "2"},
      {"--walk", "0.5", "0", "1e400"},
      {"--behaviour", "a.xml", "--getup"},       // two things to run
      {"--data-dir", ""},
      {"--walk-first", "-1", "--skill", "run", "1", "2"},
      {"--walk-first", "nan", "--skill", "run", "1", "2"},
      {"--walk-first", "2", "--getup"},         // walks only before a skill
      {"--walk-first-to", "1", "2", "--skill", "run", "1", "2"},  // no walk to head anywhere
      {"--walk-first", "1", "--walk-first-to", "1", "--skill", "run", "1", "2"},  // one of two missing
      {"--walk-first", "1", "--walk-first-to", "1", "inf", "--skill", "run", "1", "2"},
      {"--run-first", "2", "--skill", "run", "1", "2"},  // hands only a running run to the sprint
      {"--run-first", "-1", "--skill", "sprint", "1", "2"},
      {"--from-walk", "--behaviour", "a.xml"},  // only the get-up chain asks what came before
      {"--inclination", "-60", "--walk", "0.5", "0", "0"},  // only the get-up chain reads it
      {"--inclination", "200", "--getup"},
      {"--inclination", "nan", "--getup"},
      {"--walk-after", "1", "--skill", "run", "1", "2"},  // one of two missing: "--skill" is no number
      {"--walk-after", "1", "2", "--walk", "0.5", "0", "0"},  // walks already
      {"--play-on-after-kick", "--skill", "run", "1", "2"},  // only a kick has an after
      {"--kick-once", "--kick", "slow-long", "10", "0"},      // its approach steps count as busy too
      {"-r", "4", "--kick-once"},
      {"--log-joints", "--getup"},               // nothing to write the joints into
      {"--sprint-kick-shape", "s.txt", "--skill", "sprint-rot", "1", "2"},  // only type 4 has the skill
      {"-r", "4", "--sprint-kick-shape", ""},
      {"--sprint-rot-shape", "s.txt", "--skill", "sprint-rot", "1", "2"},
      {"-r", "4", "--sprint-rot-shape", ""},
      {"--frobnicate"},
      {"-h"},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, so that no option from an earlier row can complete or spoil
    // this one.
    RunnerOptions o;
    std::string line;
    for (const char* w : c) line += std::string(w) + " ";
    // The capture starts before parse and ends after it within the same row, so a silent refusal
    // cannot pass on an earlier row's message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(o, c), 2) << line;
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << line;
  }
}

TEST(RunnerOptions, HelpEndsWithStatusZero) {
  RunnerOptions o;
  // Help that was asked for goes to stdout, unlike the refusals, which write to stderr.
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse(o, {"--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--tip"), std::string::npos);
}

#ifdef RUNNER_PATH
// Input the program can only check after parsing ends before any connection.
TEST(RunnerProgram, RefusesMissingDataBeforeConnecting) {
  const std::string runner = RUNNER_PATH;
  // The words in each command are well formed; the folder, the behaviour and the log path fail
  // only when the program tries to use them.
  const std::vector<std::string> cases = {
      runner + " -p 1 --data-dir /nonexistent/runner-data",
      runner + " -p 1 --behaviour movs/none/Missing.xml",
      runner + " -p 1 --log /nonexistent/dir/log.txt",
  };
  for (const auto& c : cases) {
    // std::system returns a wait status, not the exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything. A runner the shell cannot find would give 127, which the check
    // for 2 also catches.
    const int status = std::system((c + " 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c;
  }
}
#endif

}  // namespace
