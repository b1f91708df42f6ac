// Recorded server messages through the parser, the world update and the self-localiser, each
// file in a fresh process so that the process-wide world state and body model start clean; the
// pair test forks its two from the test process, whose earlier tests' localiser counts they clear.
// The recordings carry no true positions, so the checks are what holds without them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/PerceptionFiles.h"
#include "support/RobotSetup.h"
#include "support/ReplayChecks.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

struct ReplayRecording {
  const char* file;
  unsigned robotType;
  const char* team;
  const char* side;
  // Messages [settledFrom, settledTo) in which the robot stands still after its start-up beam
  // (from the data: the beam lands by message 11; type 4 moves its left toe from message 23).
  size_t settledFrom, settledTo;
  const char* otherTeam;  // the team whose player 1 this one sees, or null
};

testing_support::ReplayChecks checks;

bool finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool has(const std::string& m, const std::string& s) { return m.find(s) != std::string::npos; }

size_t landmarkCount(const std::string& m) {
  size_t n = 0;
  for (const char* name : {"(F1R ", "(F2R ", "(F1L ", "(F2L ", "(G1R ", "(G2R ", "(G1L ", "(G2L "}) n += has(m, name);
  return n;
}

// The polar head reading of player 1 of a team, when the message carries one.
bool seenHead(const std::string& m, const std::string& team, Vector3f& polar) {
  const std::string key = "(P (team " + team + ") (id 1)";
  const size_t at = m.find(key);
  if (at == std::string::npos) return false;
  const size_t h = m.find("(head (pol ", at);
  const size_t end = m.find("(P ", at + 1);
  if (h == std::string::npos || (end != std::string::npos && h > end)) return false;
  std::istringstream in(m.substr(h + 11));
  return static_cast<bool>(in >> polar.x >> polar.y >> polar.z);
}

void replayRecording(const ReplayRecording& r, const std::string& out) {
  testing_support::loadRobot(r.robotType);
  WorldState& ws = Singleton<WorldState>::getInstance();
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  // A forked replay inherits the counts of the tests that ran before it in the test process.
  loc.stats_reset();
  ws.setTeam(r.team);
  MessageParser parser;
  std::ofstream poses(out);

  const std::vector<std::string> lines = readPerceptionFile(r.file);
  int runs = 0, visionPairs = 0, visionPairSuccess = 0;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& m = lines[i];
    const int before = loc.state_counters[LocalizerV2::RUNNING];
    parser.parseMessage(i == 0 ? withUnumAndTeam(m, 1, r.side) : m);
    const bool ran = loc.state_counters[LocalizerV2::RUNNING] == before + 1;
    runs += ran;
    checks.check(finite(loc.head_position) && finite(ws.me->position), "finite pose", i);
    // The ball's velocity and rest point follow the ball estimator.
    checks.check(ws.ball->velocity == ws.ballEstimator.estimatedVel(0), "ball velocity from the estimator", i);
    checks.check(finite(ws.ball->velocity) && finite(ws.ball->finalPosition), "finite ball motion", i);
    if (!ran) continue;
    const bool vision = has(m, "(See");
    if (!vision)
      checks.check(loc.state == LocalizerV2::BLIND || loc.state == LocalizerV2::ALMOST_BLIND, "blind without vision", i);
    if (vision && landmarkCount(m) >= 2) {
      ++visionPairs;
      visionPairSuccess += loc.state == LocalizerV2::SUCCESS;
    }
    checks.check(loc.is_up_to_date == (loc.state == LocalizerV2::SUCCESS), "fresh exactly on success", i);
    if (!loc.is_up_to_date) continue;
    const Vector3f p = loc.head_position;
    checks.check(std::fabs(p.x) < 15.5f && std::fabs(p.y) < 10.5f && p.z > 0 && p.z < 2, "pose on the pitch", i);
    poses << ws.clockTime << " " << p.x << " " << p.y << " " << p.z;
    Vector3f head;
    if (r.otherTeam && seenHead(m, r.otherTeam, head)) {
      const Vector3f q = loc.head_to_field * head.toCartesian();
      poses << " " << q.x << " " << q.y << " " << q.z;
    }
    poses << "\n";
    if (i >= r.settledFrom && i < r.settledTo) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      if (ws.ball->seen) {
        const Vector3f b = ws.relativeToAbsoluteCoordinates(ws.ball->relativePosition);
        checks.check(std::hypot(b.x, b.y) < 0.25f, "ball on the centre spot", i);
      }
    }
  }
  int ends = 0;
  for (int s = LocalizerV2::ALMOST_BLIND; s <= LocalizerV2::SUCCESS; ++s) ends += loc.state_counters[s];
  checks.check(runs == loc.state_counters[LocalizerV2::RUNNING] && ends == runs, "one end state per run", 0);
  checks.check(runs + 1 >= static_cast<int>(lines.size()), "runs once the side is known", 0);
  checks.check(visionPairSuccess * 10 >= visionPairs * 9, "most vision cycles with two landmarks succeed", 0);
  if (r.settledTo > r.settledFrom)
    checks.check(maxX - minX < 0.1f && maxY - minY < 0.1f, "settled pose within 0.1 m", 0);
  poses.close();
  checks.exitChild();
}

std::string tempFile(const char* name) { return std::string("/tmp/loc_replay_") + std::to_string(getpid()) + name; }

class LocalizerReplay : public ::testing::TestWithParam<ReplayRecording> {};

TEST_P(LocalizerReplay, CommitsSanePoses) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const std::string out = tempFile(GetParam().file);
  EXPECT_EXIT(replayRecording(GetParam(), out), ::testing::ExitedWithCode(0), "");
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, LocalizerReplay,
    ::testing::Values(ReplayRecording{"perceptions-type0.txt", 0, "Test", "left", 11, 300, nullptr},
                      ReplayRecording{"perceptions-type0-rt.txt", 0, "Test", "left", 11, 300, nullptr},
                      ReplayRecording{"perceptions-type4.txt", 4, "Test", "left", 11, 23, nullptr},
                      ReplayRecording{"multi-A.txt", 0, "Test", "left", 0, 0, "Opp"},
                      ReplayRecording{"multi-B.txt", 4, "Opp", "right", 0, 0, "Test"}),
    [](const ::testing::TestParamInfo<ReplayRecording>& info) {
      std::string n = info.param.file;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Runs one replay in a forked process and returns its exit status.
int inChild(const ReplayRecording& r, const std::string& out) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) replayRecording(r, out);
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Pose {
  float t, x, y, z;
  bool sawOther;
  Vector3f other;
};

std::vector<Pose> readPoses(const std::string& file) {
  std::vector<Pose> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Pose p{};
    s >> p.t >> p.x >> p.y >> p.z;
    p.sawOther = static_cast<bool>(s >> p.other.x >> p.other.y >> p.other.z);
    out.push_back(p);
  }
  return out;
}

// Two players of one match see each other: where A puts B's head agrees with where B puts
// itself, once B's frame (the right team's, turned by 180 degrees) is turned into A's.
TEST(LocalizerReplayPair, TwoPlayersAgreeOnEachOther) {
  const std::string a = tempFile("A"), b = tempFile("B");
  ASSERT_EQ(inChild(ReplayRecording{"multi-A.txt", 0, "Test", "left", 0, 0, "Opp"}, a), 0);
  ASSERT_EQ(inChild(ReplayRecording{"multi-B.txt", 4, "Opp", "right", 0, 0, "Test"}, b), 0);
  const std::vector<Pose> A = readPoses(a), B = readPoses(b);
  std::remove(a.c_str());
  std::remove(b.c_str());
  int compared = 0;
  for (const Pose& pa : A) {
    if (!pa.sawOther) continue;
    const Pose* nearest = nullptr;
    for (const Pose& pb : B)
      if (!nearest || std::fabs(pb.t - pa.t) < std::fabs(nearest->t - pa.t)) nearest = &pb;
    if (!nearest || std::fabs(nearest->t - pa.t) > 0.07f) continue;
    ++compared;
    EXPECT_NEAR(pa.other.x, -nearest->x, 0.3) << "at " << pa.t;
    EXPECT_NEAR(pa.other.y, -nearest->y, 0.3) << "at " << pa.t;
  }
  EXPECT_GT(compared, 5);
}

}  // namespace

namespace {

// A replay over no messages would pass every check; a recording that is not there fails instead.
TEST(LocalizerReplayFiles, MissingRecordingNamesItsPath) {
  try {
    readPerceptionFile("no-such-recording.txt");
    FAIL() << "no error for a missing recording";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/data/perceptions/no-such-recording.txt"), std::string::npos) << e.what();
  }
}

}  // namespace
