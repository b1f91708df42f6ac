// The live self-localiser against its frozen reference copy (tests/world/reference) on recorded
// games: after every message both run on the same world state and must agree on the pose, the
// fits' minima and the chosen start. Each recording in a fresh process: the world is process-wide.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "support/PerceptionFiles.h"
#include "support/RobotSetup.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"
#include "world/reference/LocalizerV2.h"

namespace {

// One game to replay. The recorded flag selects the source folder and also decides whether
// replay() rewrites the first message.
struct Recording {
  const char* file;  // in the recordings folder, or a shared sample when it has no folder
  unsigned robotType;
  const char* team;
  bool recorded;
};

// A file that cannot be opened in the recordings folder yields an empty list here. replay() then
// fails for having too few fixes, so the missing file does not pass unnoticed.
std::vector<std::string> readRecording(const Recording& r) {
  if (!r.recorded) return readPerceptionFile(r.file);
  std::vector<std::string> lines;
  std::ifstream in(std::string(RECORDINGS_DIR) + "/" + r.file);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Metres, degrees and log-probability units alike.
constexpr double kTolerance = 1e-5;

double headingDeg(const Matrix4D& m) { return std::atan2(m.get(4), m.get(0)) * 180 / M_PI; }

// Runs one recording through both localisers and ends the process with the verdict as its exit
// status. It never returns, so it must only be called in a child process.
void replay(const Recording& r) {
  testing_support::loadRobot(r.robotType);
  WorldState& ws = Singleton<WorldState>::getInstance();
  LocalizerV2& live = Singleton<LocalizerV2>::getInstance();
  reference::LocalizerV2 ref;
  ws.setTeam(r.team);
  MessageParser parser;

  const std::vector<std::string> lines = readRecording(r);
  int failures = 0, runs = 0, fixes = 0;
  double worst = 0;
  // Every failure is counted, but only the first ten are printed.
  auto check = [&](bool ok, const char* what, size_t i, double a, double b) {
    if (ok || ++failures > 10) return;
    std::fprintf(stderr, "%s message %zu: %s: live %.9g, reference %.9g\n", r.file, i + 1, what, a, b);
  };
  // A NaN on either side makes d <= kTolerance false and so counts as a failure, though std::max
  // leaves the reported worst difference unchanged.
  auto near = [&](double a, double b, const char* what, size_t i) {
    const double d = std::fabs(a - b);
    worst = std::max(worst, d);
    check(d <= kTolerance, what, i, a, b);
  };
  // Declared outside the loop because the hook captures it by reference and reports the message
  // being parsed.
  size_t i = 0;
  // Both localise at the moment the world update asks for the pose, on the same inputs.
  live.testHook = [&](LocalizerV2& l) {
    l.localise();
    ref.localise();
    ++runs;
    check(static_cast<int>(live.state) == static_cast<int>(ref.state), "end state", i, live.state, ref.state);
    check(live.is_up_to_date == ref.is_up_to_date, "fresh", i, live.is_up_to_date, ref.is_up_to_date);
    check(live.guess_candidate == ref.guess_candidate, "guess candidate", i, live.guess_candidate,
          ref.guess_candidate);
    near(live.fit_minimum[0], ref.fit_minimum[0], "Euclidean fit minimum", i);
    near(live.fit_minimum[1], ref.fit_minimum[1], "log-probability fit minimum", i);
    near(live.head_z, ref.head_z, "head height", i);
    // Without a fresh pose on both sides there is nothing further to compare. If only one side is
    // fresh, the check above has already counted it.
    if (!live.is_up_to_date || !ref.is_up_to_date) return;
    ++fixes;
    near(live.head_position.x, ref.head_position.x, "x", i);
    near(live.head_position.y, ref.head_position.y, "y", i);
    near(live.head_position.z, ref.head_position.z, "z", i);
    near(headingDeg(live.head_to_field), headingDeg(ref.head_to_field), "heading", i);
    for (unsigned k = 0; k < 12; ++k) near(live.head_to_field.get(k), ref.head_to_field.get(k), "head to field", i);
  };
  // Only a shared sample has its first message altered, to carry a player number and side; games
  // from the recordings folder are parsed as they stand.
  for (; i < lines.size(); ++i)
    parser.parseMessage(i == 0 && !r.recorded ? withUnumAndTeam(lines[i], 9, "left") : lines[i]);
  // The hook refers to locals of this function, so it must not stay installed beyond the replay.
  live.testHook = nullptr;
  std::fprintf(stderr, "%s: %d runs, %d fixes, largest difference %.3g\n", r.file, runs, fixes, worst);
  // Guards against a pass in which hardly any pose was compared, such as a replay of no messages.
  if (fixes < 10) {
    std::fprintf(stderr, "%s: too few fixes to compare\n", r.file);
    ++failures;
  }
  std::fflush(stderr);
  // _exit skips static destructors and does not flush stdio, hence the explicit flush before it.
  _exit(failures == 0 ? 0 : 1);
}

class LocalizerEquivalence : public ::testing::TestWithParam<Recording> {};

TEST_P(LocalizerEquivalence, SameResultsAsReference) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The threadsafe style starts the test program anew for the child, so the singletons are
  // untouched by other recordings. The empty pattern accepts any output, leaving the exit code to
  // decide.
  EXPECT_EXIT(replay(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Recordings, LocalizerEquivalence,
                         ::testing::Values(Recording{"type0-field.txt", 0, "Alpha", true},
                                           Recording{"type2-field.txt", 2, "Alpha", true},
                                           Recording{"type4-field.txt", 4, "Alpha", true},
                                           Recording{"type4-keeper.txt", 4, "Alpha", true},
                                           Recording{"perceptions-type0.txt", 0, "Test", false},
                                           Recording{"perceptions-type4.txt", 4, "Test", false}),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "type0-field.txt" becomes "type0_field". The file name needs a dot,
                           // as resize() would throw on npos.
                           std::string n = info.param.file;
                           n.resize(n.find('.'));
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
