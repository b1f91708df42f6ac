/*
 * Drives the shared localiser, world state and field with hand-built perceptions and checks how a
 * run ends, what a commit publishes, what the statistics report prints and which datagrams the
 * drawing code sends. The fixture turns Cartesian head-frame vectors into the polar values the
 * world state's setters take, so a test places landmarks and lines first and calls run afterwards.
 * Those objects are singletons that outlive a test, so perceptions are cleared around each one and
 * published poses are compared with a value read beforehand. Tests of the commit skip perception
 * and write the preliminary transform directly.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Field.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

// Perceptions written directly into the world state, in the head frame of a head whose axes
// are those of the pitch frame (heading 0, upright) unless a case says otherwise.
class LocalizerFixture : public ::testing::Test {
 protected:
  // The hook, side and perceptions live in singletons, so whatever an earlier test left there has
  // to be replaced before the scene is built.
  void SetUp() override {
    loc.testHook = nullptr;
    ws.setSide("left");
    clear();
  }
  // A zero true position is what the sampling code takes as no true data, so resetting it here
  // keeps the report test's value from reaching later tests.
  void TearDown() override {
    clear();
    ws.myTruePosition = Vector3f(0, 0, 0);
  }
  // Also called between the cases of a table, since landmarks and lines stay in the world state
  // until they are reset. The foot contacts are dropped too, leaving the scene as the only input a
  // test sets.
  void clear() {
    ws.resetSeenFlags();
    ws.clearRelativeLine();
    model.setFootTouch(Types::LEFT, false);
    model.setFootTouch(Types::RIGHT, false);
  }
  // Matches x exactly but y only by its sign and by whether it lies more than 5 m from the axis.
  // So at(15, 10) picks a corner flag and at(15, 1) a goal post, without the caller knowing the
  // post's exact y. A combination that matches nothing gives nullptr, which the callers
  // dereference, so use only coordinates on the map.
  LandMark* at(float x, float y) {
    for (LandMark* l : ws.landmarks)
      if (l->position.x == x && ((y < 0) == (l->position.y < 0)) &&
          (std::fabs(y) > 5) == (std::fabs(l->position.y) > 5))
        return l;
    return nullptr;
  }
  // Takes a Cartesian vector from the head to the landmark, not the head's own position. The first
  // letter of the name decides between the flag setter and the goal setter.
  void see(LandMark* l, const Vector3f& head) {
    const Vector3f p = head.toPolar();
    if (l->name[0] == 'F')
      ws.setFlagRelativePosition(l->name, p.x, p.y, p.z);
    else
      ws.setGoalRelativePosition(l->name, p.x, p.y, p.z);
  }
  // A pitch-frame point seen from a head at `head` with the pitch's axes.
  void seeAt(LandMark* l, const Vector3f& head) { see(l, l->position - head); }
  // Both endpoints are Cartesian in the head frame. With the upright head of these tests, z = -0.5
  // means a ground line seen from a head 0.5 m high.
  void line(const Vector3f& a, const Vector3f& b) {
    const Vector3f p = a.toPolar(), q = b.toPolar();
    ws.setRelativeLine(p.x, p.y, p.z, q.x, q.y, q.z);
  }

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  Field& field = Singleton<Field>::getInstance();
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
};

TEST_F(LocalizerFixture, BlindKeepsThePublishedPose) {
  // The localiser may already hold a pose and a cycle count from earlier tests, so both checks are
  // relative to what is found here.
  const Vector3f before = loc.head_position;
  const int cycles = loc.cycles_since_update;
  loc.run();
  EXPECT_EQ(loc.state, LocalizerV2::BLIND);
  EXPECT_FALSE(loc.is_up_to_date);
  EXPECT_EQ(loc.cycles_since_update, cycles + 1);
  EXPECT_EQ(loc.head_position, before);
}

// Each scene stops the run at a different stage. Whatever the stage, the run must not count as up
// to date and the published position must stay as it was.
TEST_F(LocalizerFixture, EndStates) {
  const Vector3f head(0, 0, 0.5f);
  struct Case {
    const char* what;
    std::function<void()> scene;
    LocalizerV2::STATE state;
  } cases[] = {
      {"one landmark, no line", [&] { seeAt(at(15, 10), head); }, LocalizerV2::ALMOST_BLIND},
      {"three landmarks, no line",
       [&] {
         seeAt(at(15, 10), head);
         seeAt(at(15, -10), head);
         seeAt(at(15, 1), head);
       },
       LocalizerV2::ALMOST_BLIND},
      {"one line only", [&] { line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f)); }, LocalizerV2::ALMOST_BLIND},
      {"0.9 m line",
       [&] {
         // The line runs from y = -0.45 to 0.45, which is 0.9 m; the next case differs only in
         // using a 2 m line and gets one stage further.
         seeAt(at(15, 10), head);
         line(Vector3f(2, -0.45f, -0.5f), Vector3f(2, 0.45f, -0.5f));
       },
       LocalizerV2::SHORT_LINES},
      {"no post for the axis",
       [&] {
         seeAt(at(15, 10), head);
         line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f));
       },
       LocalizerV2::NO_GOAL_POST},
      {"single post away from the line",
       [&] {
         // The post is 0.4 + 0.5 = 0.9 m above the line, whereas the 0.82 m of
         // AxisFromAPostAboveTheLine is accepted.
         see(at(15, 1), Vector3f(2, 0, 0.4f));
         line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f));
       },
       LocalizerV2::POSTS_UNUSABLE},
      {"posts of two goals",
       [&] {
         // Two posts with opposite x belong to different goals, and neither is at the height above
         // the line that would make it usable alone.
         see(at(15, 1), Vector3f(2, 0, 0.4f));
         see(at(-15, 1), Vector3f(-2, 0, 0.4f));
         line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f));
       },
       LocalizerV2::POSTS_UNUSABLE},
      {"landmarks that no pose fits",
       [&] {
         seeAt(at(15, 10), head);
         // Shifts the second flag 3 m towards the first, so the seen distance between them
         // disagrees with the map wherever the head is placed. The two 6 m lines below are
         // perpendicular and level, which lets the run get as far as the fit.
         see(at(15, -10), at(15, -10)->position - head + Vector3f(0, 3, 0));
         line(Vector3f(2, -10, -0.5f), Vector3f(8, -10, -0.5f));
         line(Vector3f(15, -3, -0.5f), Vector3f(15, 3, -0.5f));
       },
       LocalizerV2::EUCLIDEAN_TUNE_FAIL},
      {"guess: lines too short",
       [&] {
         // Two lines without a landmark lead to the guess, while a single line ended as almost
         // blind above. Each is only 1.4 m long here.
         line(Vector3f(2, -0.7f, -0.5f), Vector3f(2, 0.7f, -0.5f));
         line(Vector3f(3, -0.7f, -0.5f), Vector3f(3, 0.7f, -0.5f));
       },
       LocalizerV2::GUESS_LINES_TOO_SHORT},
  };
  for (const Case& c : cases) {
    clear();
    c.scene();
    // Read again for each case, so a pose changed by one case would not be blamed on the next.
    const Vector3f before = loc.head_position;
    loc.run();
    EXPECT_EQ(loc.state, c.state) << c.what;
    EXPECT_FALSE(loc.is_up_to_date) << c.what;
    EXPECT_EQ(loc.head_position, before) << c.what;
    // A failed fit must not leave behind segments or markers matched with the rejected pose.
    if (c.state == LocalizerV2::EUCLIDEAN_TUNE_FAIL) {
      EXPECT_TRUE(field.matched_segments.empty());
      EXPECT_TRUE(field.unknown_markers.empty());
    }
    // Indices 0 to 11 are the three upper rows of the row-major transform, rotation and
    // translation together. Even an abandoned run must leave numbers there.
    for (unsigned i = 0; i < 12; ++i) EXPECT_FALSE(std::isnan(loc.prelim_head_to_pitch.get(i))) << c.what;
  }
}

// One line gives a single direction, so the vertical has to come from the post standing over it.
// Elements 8 to 11 are the transform's z row: 10 is the upright part and 11 the head height, here
// 0.5 because the line lies 0.5 m below the head.
TEST_F(LocalizerFixture, AxisFromAPostAboveTheLine) {
  line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f));
  see(at(15, 1), Vector3f(2, 0, 0.32f));  // 0.82 m above the line
  loc.run();
  EXPECT_TRUE(loc.is_head_z_up_to_date);
  EXPECT_NEAR(loc.head_z, 0.5f, 1e-5);
  EXPECT_NEAR(loc.prelim_head_to_pitch.get(10), 1, 1e-5);
  EXPECT_NEAR(loc.prelim_head_to_pitch.get(11), 0.5f, 1e-5);
}

TEST_F(LocalizerFixture, AxisFromTheOwnGoalsPosts) {
  // Both own-goal posts (x = -15) and a line toward the goal; no post 0.8 m above the line.
  const Vector3f head(-12, 0, 0.5f);
  seeAt(at(-15, -1), head);
  seeAt(at(-15, 1), head);
  // Runs along x for 1.6 m while the two posts are separated along y, so together they give two
  // level directions. The z row must then come out as (0, 0, 1).
  line(Vector3f(-1.2f, -2, -0.5f), Vector3f(-2.8f, -2, -0.5f));
  loc.run();
  EXPECT_TRUE(loc.is_head_z_up_to_date);
  EXPECT_NEAR(loc.prelim_head_to_pitch.get(8), 0, 1e-4);
  EXPECT_NEAR(loc.prelim_head_to_pitch.get(9), 0, 1e-4);
  EXPECT_NEAR(loc.prelim_head_to_pitch.get(10), 1, 1e-4);
}

// The lines lie only 0.03 m below the head, yet the height is reported as 0.064. The two
// perpendicular lines are enough to find the vertical without a landmark.
TEST_F(LocalizerFixture, HeadHeightHasAFloor) {
  line(Vector3f(2, -1, -0.03f), Vector3f(2, 1, -0.03f));
  line(Vector3f(3, -1, -0.03f), Vector3f(5, -1, -0.03f));
  loc.run();
  EXPECT_TRUE(loc.is_head_z_up_to_date);
  EXPECT_FLOAT_EQ(loc.head_z, 0.064f);
}

// Twelve commits go in, more than the longest lookback needs, so old positions must give way
// correctly. The result is a plain displacement over n commits, not divided by time: for n = 9 it
// is commit 11 minus commit 2, (11, -22) - (2, -4) = (9, -18).
TEST_F(LocalizerFixture, VelocityOverTheRing) {
  for (int i = 0; i <= 11; ++i) {
    loc.prelim_head_to_pitch = Matrix4D();
    loc.prelim_head_to_pitch.set(3, static_cast<float>(i));
    loc.prelim_head_to_pitch.set(7, 2.0f * i);
    loc.commit_everything();
  }
  EXPECT_EQ(loc.head_position, Vector3f(11, -22, 0));  // published y negated
  EXPECT_EQ(loc.get_velocity(9), Vector3f(9, -18, 0));
  EXPECT_EQ(loc.get_velocity(1), Vector3f(1, -2, 0));
  EXPECT_EQ(loc.cycles_since_update, 0);
  // The death checks run the call in a child process, so the abort does not end the test program.
  EXPECT_DEATH(loc.get_velocity(0), "n must be between 1 and 9!");
  EXPECT_DEATH(loc.get_velocity(10), "n must be between 1 and 9!");
}

TEST_F(LocalizerFixture, CommitPublishesTheNegatedFrame) {
  loc.prelim_head_to_pitch = Matrix4D::rotationZ(30);
  loc.prelim_head_to_pitch.set(3, 1);
  loc.prelim_head_to_pitch.set(7, 2);
  loc.prelim_head_to_pitch.set(11, 0.5f);
  loc.commit_everything();
  // Elements 4 to 7 are the y row including its translation, so 2 m becomes -2 m in the published
  // position.
  for (unsigned i = 4; i < 8; ++i) EXPECT_EQ(loc.head_to_field.get(i), -loc.prelim_head_to_pitch.get(i));
  EXPECT_EQ(loc.head_position, Vector3f(1, -2, 0.5f));
  const Vector3f p(0.3f, -0.2f, 1.1f);
  // Negating one row turns the rotation into a mirroring, so the round trip confirms that
  // field_to_head inverts the published matrix and not the preliminary one.
  const Vector3f back = loc.field_to_head * (loc.head_to_field * p);
  EXPECT_NEAR(back.x, p.x, 1e-5);
  EXPECT_NEAR(back.y, p.y, 1e-5);
  EXPECT_NEAR(back.z, p.z, 1e-5);
  // The rotation-only matrices keep the linear part of their full counterparts but have no
  // translation.
  EXPECT_EQ(loc.head_to_field_rotation.get(3), 0);
  EXPECT_EQ(loc.head_to_field_rotation.get(4), loc.head_to_field.get(4));
  EXPECT_EQ(loc.field_to_head_rotation.get(1), loc.field_to_head.get(1));
}

// --- Report -----------------------------------------------------------------------------------

TEST_F(LocalizerFixture, ReportFormats) {
  // A separate instance starts with empty counters, so the exact text below does not depend on
  // runs made by other tests.
  LocalizerV2 l;
  testing::internal::CaptureStdout();
  l.print_report();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "LocalizerV2 Report - Check if the server is providing cheat data.\n");

  ws.myTruePosition = Vector3f(1, -2, 0.5f);  // kept with y negated
  // The sampler only adds to the sums of the block it is given; the caller counts the samples,
  // which is why each call is followed by an increment.
  double* raw = l.errorSums[LocalizerV2::ERR_RAW];
  ASSERT_TRUE(l.stats_sample_position_error(Vector3f(1.3f, 2, 0.5f), ws.myTruePosition, raw));
  ++l.position_samples;
  testing::internal::CaptureStdout();
  l.print_report();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // one sample: nothing

  // With y negated the truth is (1, 2, 0.5), so the two x errors are 0.3 and 0.7. Their mean is
  // 0.5 and the deviation, dividing by n - 1, is sqrt(0.04 + 0.04) = 0.2828. The single sample of
  // the next stage prints 0.3 with deviation 0.
  ASSERT_TRUE(l.stats_sample_position_error(Vector3f(1.7f, 2, 0.5f), ws.myTruePosition, raw));
  ++l.position_samples;
  ASSERT_TRUE(l.stats_sample_position_error(Vector3f(1.3f, 2, 0.5f), ws.myTruePosition,
                                            l.errorSums[LocalizerV2::ERR_EUCLID]));
  ++l.euclid_samples;
  // Entering RUNNING counts as one call, so the two pairs give a total of 2, one success and one
  // failed guess.
  l.stats_change_state(LocalizerV2::RUNNING);
  l.stats_change_state(LocalizerV2::SUCCESS);
  l.stats_change_state(LocalizerV2::RUNNING);
  l.stats_change_state(LocalizerV2::GUESS_NO_SOLUTION);
  testing::internal::CaptureStdout();
  l.print_report();
  const std::string want =
      "---------------------------------- LocalizerV2 Report ----------------------------------\n"
      "SAMPLING STAGE              2D-MAE  2D-STD  3D-MAE  3D-STD   x-MBE    y-MBE    z-MBE\n"
      "Before fine-tune:           0.5000  0.2828  0.5000  0.2828   0.5000   0.0000   0.0000\n"
      "After Euclidian dist. fit:  0.3000  0.0000  0.3000  0.0000   0.3000   0.0000   0.0000\n"
      "After probabilistic fit:    0.0000  0.0000  0.0000  0.0000   0.0000   0.0000   0.0000\n"
      "Ball:                       0.0000  0.0000  0.0000  0.0000   0.0000   0.0000   0.0000\n\n"
      "* MBE(Mean Bias Error) MAE(Mean Abs Error) STD(Standard Deviation)\n"
      "* Note: the cheat positions should be active in server (preferably with >2 decimal places)\n\n"
      "------------------LocalizerV2::run calls analysis:\n"
      "- Total:               2 \n"
      "- Successful:          1 \n"
      "- Blind agent:         0 (optimal value: 2/3 of total)\n"
      "- Almost blind:        0 \n"
      "- Guess location fail: 1 \n"
      "--- Lines too short:   0 \n"
      "--- No solution:       1 \n"
      "--- >1 solution:       0 \n"
      "--- Weak solution:     0 \n"
      "- Eucl. tune fail:     0 \n"
      "----------------------------------------------------------------------------------------\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);

  // A variance that rounding makes negative prints as 0, never as not-a-number.
  raw[4] = raw[3] * raw[3] / 2 - 1e-9;
  // For two samples summing to 1.0 the sum of squares is now 0.5 - 1e-9, which puts the variance
  // at about -1e-9. The mean stays 0.5 while the deviation must print as 0.0000.
  testing::internal::CaptureStdout();
  l.print_report();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Before fine-tune:           0.5000  0.0000  "), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos);

  l.stats_reset();
  EXPECT_EQ(l.position_samples, 0);
  EXPECT_EQ(l.state_counters[LocalizerV2::RUNNING], 0);
  EXPECT_EQ(l.errorSums[LocalizerV2::ERR_RAW][3], 0);
}

// An all-zero true position means the server sent none. The sampler then returns false and must
// leave the seven sums untouched, or the averages would include bogus errors.
TEST_F(LocalizerFixture, NoSampleWithoutTrueData) {
  ws.myTruePosition = Vector3f(0, 0, 0);
  double block[7] = {};
  EXPECT_FALSE(loc.stats_sample_position_error(Vector3f(1, 2, 3), ws.myTruePosition, block));
  for (double v : block) EXPECT_EQ(v, 0);
}

// --- Drawing ------------------------------------------------------------------------------------

// Collects the visualiser datagrams sent to the monitor port on loopback (both families).
class Datagrams {
 public:
  // Only the IPv4 socket is required: false means it could not be created or bound. IPv6 is
  // optional, and a failure there leaves its descriptor at -1, which drain and the destructor
  // skip.
  bool open() {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(32769);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fds[0] = socket(AF_INET, SOCK_DGRAM, 0);
    if (fds[0] < 0 || bind(fds[0], reinterpret_cast<sockaddr*>(&v4), sizeof v4) != 0) return false;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(32769);
    v6.sin6_addr = in6addr_loopback;
    fds[1] = socket(AF_INET6, SOCK_DGRAM, 0);
    if (fds[1] >= 0) {
      int only = 1;
      // Must be set before bind; it keeps this socket out of the IPv4 port the first one already
      // holds.
      setsockopt(fds[1], IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
      if (bind(fds[1], reinterpret_cast<sockaddr*>(&v6), sizeof v6) != 0) {
        close(fds[1]);
        fds[1] = -1;
      }
    }
    return true;
  }
  ~Datagrams() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  // Collects until 300 ms pass without a datagram, so each call takes at least that long. Order is
  // kept within one socket but not between the two families.
  std::vector<std::string> drain() {
    std::vector<std::string> out;
    for (;;) {
      pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
      // Without IPv6 only the first entry is polled; the second keeps its initial revents of 0 and
      // is passed over below.
      if (poll(p, fds[1] >= 0 ? 2 : 1, 300) <= 0) break;
      for (int k = 0; k < 2; ++k) {
        if (!(p[k].revents & POLLIN)) continue;
        char buf[512];
        const ssize_t n = recv(fds[k], buf, sizeof buf, 0);
        if (n > 0) out.emplace_back(buf, buf + n);
      }
    }
    return out;
  }
  int fds[2] = {-1, -1};
};

// Numbers sit in adjacent six-character fields, such as at offsets 2 and 8, so the field is cut
// out first to stop the parse from running into the next one.
float field6(const std::string& packet, size_t at) { return std::strtof(packet.substr(at, 6).c_str(), nullptr); }

TEST_F(LocalizerFixture, DrawsThePerception) {
  Datagrams d;
  // The port is fixed, so a monitor already running on the machine would otherwise make this test
  // fail.
  if (!d.open()) GTEST_SKIP() << "UDP port 32769 on 127.0.0.1 is taken";
  field.update();  // nothing seen
  const Matrix4D T = Matrix4D::translation(-1, 2.5f, 0.5f);
  field.draw_visible(T);
  std::vector<std::string> got = d.drain();
  // With nothing seen only the two marks of three lines each remain.
  ASSERT_EQ(got.size(), 6u);
  for (const std::string& p : got) EXPECT_EQ(p.substr(0, 2), std::string("\x01\x01", 2));
  // The head mark starts at the transform's translation; y arrives as in the pitch frame.
  EXPECT_FLOAT_EQ(field6(got[0], 2), -1);
  EXPECT_FLOAT_EQ(field6(got[0], 8), 2.5f);

  clear();
  // Shifted by the transform's -1 in x, this line lands on x = 0 from y = -2 to 1, part of the
  // halfway line.
  line(Vector3f(1, -2, -0.5f), Vector3f(1, 1, -0.5f));
  field.update();
  // The matching has to follow update, which reads the perception, and precede drawing, which
  // shows its segments and markers. It uses the same transform as the drawing.
  field.update_from_transformation(Matrix4D::translation(-1, 0, 0));
  field.draw_visible(Matrix4D::translation(-1, 0, 0));
  got = d.drain();
  // Seen line, segment label and line, known marker label and line, unknown marker label and
  // line, two marks of three lines.
  ASSERT_EQ(got.size(), 13u);
  std::vector<std::string> labels;
  // A first byte of 2 marks a text label, whereas the line packets above began with 1.
  for (const std::string& p : got)
    if (p[0] == 2) labels.push_back(p);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_NE(labels[0].find("halfway"), std::string::npos);
  EXPECT_NE(labels[1].find("halfway+"), std::string::npos);
  EXPECT_NE(labels[2].find('!'), std::string::npos);
}

}  // namespace
