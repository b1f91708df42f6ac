#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/Localizer2FlBall.h"
#include "world/LocalizerHeight.h"
#include "world/LocalizerLines.h"
#include "world/LocalizerLines3.h"
#include "world/LocalizerXXBall.h"
#include "world/LocalizerXXHeight.h"
#include "world/LocalizerXXYY.h"
#include "world/LocalizerYYBall.h"
#include "world/LocalizerYYOther.h"
#include "world/WorldState.h"

namespace {

// A head pose in the world state's field frame: position and yaw/pitch/roll in degrees.
struct HeadPose {
  Vector3f p;
  float yaw, pitch, roll;
  // Head-frame coordinates of a field direction.
  Vector3f toHeadDir(const Vector3f& d) const {
    const double y = yaw * M_PI / 180, t = pitch * M_PI / 180, r = roll * M_PI / 180;
    const double cy = std::cos(y), sy = std::sin(y), ct = std::cos(t), st = std::sin(t), cr = std::cos(r),
                 sr = std::sin(r);
    const double R[3][3] = {{cy * ct, cy * st * sr - sy * cr, cy * st * cr + sy * sr},
                            {sy * ct, sy * st * sr + cy * cr, sy * st * cr - cy * sr},
                            {-st, ct * sr, ct * cr}};
    double h[3];
    for (int i = 0; i < 3; ++i) h[i] = R[0][i] * d.x + R[1][i] * d.y + R[2][i] * d.z;
    return Vector3f(static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2]));
  }
  Vector3f toHead(const Vector3f& q) const { return toHeadDir(q - p); }
};

class OldLocalizers : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ws.setSide(GetParam());
    clear();
  }
  void TearDown() override { clear(); }
  void clear() {
    ws.resetSeenFlags();
    ws.clearRelativeLine();
  }
  LandMark* at(float x, float y, bool post) {
    for (LandMark* l : ws.landmarks)
      if (l->position.x == x && (l->position.y > 0) == (y > 0) && (l->name[0] == 'G') == post) return l;
    return nullptr;
  }
  LandMark* flag(float x, float y) { return at(x, y, false); }
  LandMark* post(float x, float y) { return at(x, y, true); }
  void see(LandMark* l) {
    const Vector3f q = pose.toHead(l->position).toPolar();
    if (l->name[0] == 'F')
      ws.setFlagRelativePosition(l->name, q.x, q.y, q.z);
    else
      ws.setGoalRelativePosition(l->name, q.x, q.y, q.z);
  }
  void seeBall(float x, float y) {
    const Vector3f q = pose.toHead(Vector3f(x, y, 0.042f)).toPolar();
    ws.setBallRelativePosition(q.x, q.y, q.z);
  }
  void seeLine(const Vector3f& a, const Vector3f& b) {
    const Vector3f p = pose.toHead(a).toPolar(), q = pose.toHead(b).toPolar();
    ws.setRelativeLine(p.x, p.y, p.z, q.x, q.y, q.z);
  }
  // The true axes of the mirrored field frame and the head position in it.
  void expectRecovered(Localizer& l) {
    l.run();
    ASSERT_TRUE(l.valid) << l.name;
    const Vector3f xx = pose.toHeadDir(Vector3f(1, 0, 0)), yy = pose.toHeadDir(Vector3f(0, -1, 0)),
                   zz = pose.toHeadDir(Vector3f(0, 0, 1));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(l.XX[i], xx[i], 1e-3) << l.name << " XX " << i;
      EXPECT_NEAR(l.YY[i], yy[i], 1e-3) << l.name << " YY " << i;
      EXPECT_NEAR(l.ZZ[i], zz[i], 1e-3) << l.name << " ZZ " << i;
    }
    const Vector3f e = l.estimatedPos();
    EXPECT_NEAR(e.x, pose.p.x, 0.01) << l.name;
    EXPECT_NEAR(e.y, -pose.p.y, 0.01) << l.name;
    EXPECT_NEAR(e.z, pose.p.z, 0.01) << l.name;
    EXPECT_TRUE(l.fieldToHead == l.headToField.transpose());
    EXPECT_EQ(l.error, 0);
  }

  WorldState& ws = Singleton<WorldState>::getInstance();
  HeadPose pose{Vector3f(6, 2, 0.5f), 10, 12, -4};
};

TEST_P(OldLocalizers, RecoverASynthesisedScene) {
  {
    SCOPED_TRACE("two flags and ball");
    see(flag(15, 10));
    see(flag(15, -10));
    seeBall(8, -1);
    Localizer2FlBall l;
    expectRecovered(l);
    EXPECT_EQ(l.refLandmark1, ws.landmarks[0]->seen && ws.landmarks[1]->seen ? ws.landmarks[0] : l.refLandmark1);
  }
  {
    SCOPED_TRACE("flag and post and ball");
    clear();
    see(flag(-15, 10));
    see(post(-15, -1));
    seeBall(3, 4);
    Localizer2FlBall l;
    expectRecovered(l);
    EXPECT_EQ(l.refLandmark1, flag(-15, 10));
  }
  {
    SCOPED_TRACE("own height");
    clear();
    pose.p.z = 0.52f;
    see(flag(15, 10));
    see(post(15, -1));
    LocalizerHeight l;
    expectRecovered(l);
    EXPECT_FLOAT_EQ(l.confidence(), 0.1f);
  }
  {
    SCOPED_TRACE("x pair and ball / head");
    clear();
    see(flag(15, 10));
    see(flag(-15, 10));
    seeBall(8, -1);
    LocalizerXXBall xb;
    expectRecovered(xb);
    LocalizerXXHeight xh;
    expectRecovered(xh);
  }
  {
    SCOPED_TRACE("y pair and ball");
    clear();
    pose.p.z = 0.5f;
    see(flag(15, 10));
    see(flag(15, -10));
    seeBall(8, -1);
    LocalizerYYBall l;
    expectRecovered(l);
  }
  {
    SCOPED_TRACE("x and y pairs");
    clear();
    see(flag(15, -10));
    see(flag(15, 10));
    see(flag(-15, -10));
    LocalizerXXYY l;
    expectRecovered(l);
  }
  {
    SCOPED_TRACE("y pair and a third landmark");
    clear();
    see(post(15, -1));
    see(post(15, 1));
    see(flag(15, 10));
    LocalizerYYOther l;
    expectRecovered(l);
  }
  {
    SCOPED_TRACE("lines and landmarks");
    clear();
    see(flag(15, 10));
    see(flag(15, -10));
    seeLine(Vector3f(5, 10, 0), Vector3f(12, 10, 0));   // touchline y = 10
    seeLine(Vector3f(15, -6, 0), Vector3f(15, 6, 0));   // goal line x = 15
    LocalizerLines3 l;
    // The table keeps the names of the side known at its first use; rebuild it for this side.
    LocalizerLines3::setLineLandmarksInfo();
    expectRecovered(l);
    EXPECT_EQ(LocalizerLines3::nLinesInfo, 48);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, OldLocalizers, ::testing::Values("left", "right"));

// --- Pair searches and the base ----------------------------------------------------------------

class OldLocalizerCases : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.setSide("left");
    ws.resetSeenFlags();
    ws.clearRelativeLine();
  }
  void TearDown() override { SetUp(); }
  void see(const char* name, const Vector3f& head) {
    const Vector3f q = head.toPolar();
    if (name[0] == 'F')
      ws.setFlagRelativePosition(name, q.x, q.y, q.z);
    else
      ws.setGoalRelativePosition(name, q.x, q.y, q.z);
  }
  LandMark* named(const std::string& n) {
    for (LandMark* l : ws.landmarks)
      if (l->name == n) return l;
    return nullptr;
  }
  WorldState& ws = Singleton<WorldState>::getInstance();
};

// A localiser whose axes are given; fails on request.
class GivenAxes : public Localizer {
 public:
  float confidence() override { return 0; }
  bool determineRefXXYYZZ() override {
    if (!ok) return false;
    XX = Vector3f(0, -1, 0);
    YY = Vector3f(1, 0, 0);
    ZZ = Vector3f(0, 0, 1);
    return true;
  }
  bool ok = true;
};

TEST_F(OldLocalizerCases, BaseRun) {
  GivenAxes g;
  g.run();  // nothing seen
  EXPECT_TRUE(g.valid);
  EXPECT_EQ(g.estimatedPos(), Vector3f(0, 0, 0));
  EXPECT_EQ(g.errorInSeenFlags(Vector3f(3, 4, 5), true), 0);
  EXPECT_EQ(g.headToField.get(3), 0);
  EXPECT_TRUE(g.fieldToHead == g.headToField.transpose());

  // Only "G1L" seen with side "left": post D, stored (-15, 1.05, 0.8), mirrored (-15, -1.05, 0.8).
  see("G1L", Vector3f(1, 2, 0.3f));
  g.run();
  const Vector3f e = g.estimatedPos();
  const Vector3f h = g.headToField * Vector3f(1, 2, 0.3f);
  EXPECT_NEAR(e.x, -15 - h.x, 1e-5);
  EXPECT_NEAR(e.y, -1.05f - h.y, 1e-5);
  EXPECT_NEAR(e.z, 0.8f - h.z, 1e-5);

  const Matrix4D before = g.headToField;
  const Vector3f pos = g.position;
  g.ok = false;
  g.run();
  EXPECT_FALSE(g.valid);
  EXPECT_TRUE(g.headToField == before);
  EXPECT_EQ(g.position, pos);
}

TEST_F(OldLocalizerCases, ReferencePairs) {
  Localizer2FlBall l;
  // Two flags of one goal line: ref1 the earlier ("F1R" before "F2R", both |y| 10).
  see("F1R", Vector3f(10, 3, -0.5f));
  see("F2R", Vector3f(10, -3, -0.5f));
  ws.setBallRelativePosition(2, 0, -10);
  ASSERT_TRUE(l.determineRefXXYYZZ());
  EXPECT_EQ(l.refLandmark1, named("F1R"));
  EXPECT_EQ(l.refLandmark2, named("F2R"));
  // A flag and a post: ref1 the flag.
  SetUp();
  see("G1R", Vector3f(10, 1, 0.2f));
  see("F2R", Vector3f(10, -3, -0.5f));
  ws.setBallRelativePosition(2, 0, -10);
  ASSERT_TRUE(l.determineRefXXYYZZ());
  EXPECT_EQ(l.refLandmark1, named("F2R"));
  // Different goal lines: no pair. A pair without the ball: false, references unchanged.
  SetUp();
  see("F1R", Vector3f(10, 3, -0.5f));
  see("F1L", Vector3f(-10, 3, -0.5f));
  ws.setBallRelativePosition(2, 0, -10);
  EXPECT_FALSE(l.determineRefXXYYZZ());
  SetUp();
  see("F1L", Vector3f(-10, 3, -0.5f));
  see("F2L", Vector3f(-10, -3, -0.5f));
  EXPECT_FALSE(l.determineRefXXYYZZ());
  EXPECT_EQ(l.refLandmark1, named("F2R"));
}

TEST_F(OldLocalizerCases, AxisPairsAndThirdLandmark) {
  // Flags B and D without the ball: XXBall fails with XX already set, XXHeight succeeds.
  see("F1R", Vector3f(10, 5, -0.5f));
  see("F1L", Vector3f(-10, 5, -0.5f));
  LocalizerXXBall xb;
  EXPECT_FALSE(xb.determineRefXXYYZZ());
  EXPECT_NEAR(xb.XX.x, 1, 1e-6);
  EXPECT_EQ(xb.refLandmark1, nullptr);
  LocalizerXXHeight xh;
  EXPECT_TRUE(xh.determineRefXXYYZZ());

  // Flags C and D with only posts of the other goal: YYOther's third landmark is off the line.
  SetUp();
  see("F1L", Vector3f(-10, 5, -0.5f));
  see("F2L", Vector3f(-10, -5, -0.5f));
  see("G1R", Vector3f(10, 1, 0.3f));
  LocalizerYYOther yo;
  EXPECT_FALSE(yo.determineRefXXYYZZ());
  // The pair as the last two seen and nothing else: no third landmark.
  SetUp();
  see("G1L", Vector3f(-10, 1, 0.3f));
  see("G2L", Vector3f(-10, -1, 0.3f));
  EXPECT_FALSE(yo.determineRefXXYYZZ());
}

TEST_F(OldLocalizerCases, NotANumberIsNeverValid) {
  struct Case {
    const char* what;
    Localizer* l;
    std::function<void()> scene;
  };
  LocalizerXXBall xb;
  LocalizerXXHeight xh;
  Localizer2FlBall fb;
  const Case cases[] = {
      {"ball on the pair's line", &xb,
       [&] {
         see("F1R", Vector3f(10, 5, -0.5f));
         see("F1L", Vector3f(-10, 5, -0.5f));
         ws.setBallRelativePosition(1, 0, 0);
         // Exactly at the low landmark's seen offset, so on the pair's line to the last bit.
         ws.ball->relativePosition = named("F1L")->relativePosition.toCartesian();
       }},
      {"coinciding pair offsets", &xh,
       [&] {
         see("F1R", Vector3f(10, 5, -0.5f));
         see("F1L", Vector3f(10, 5, -0.5f));
       }},
      {"negative square root", &fb,
       [&] {
         see("G1R", Vector3f(10, 1, 0.3f));
         see("G2R", Vector3f(10, -1, 0.3f));
         ws.setBallRelativePosition(0.01f, 0, 0);
         ws.ball->relativePosition = Vector3f(10, 1, 0.31f);  // 0.01 m from ref1, posts 0.8 high
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.scene();
    const Matrix4D before = c.l->headToField;
    c.l->run();
    EXPECT_FALSE(c.l->valid) << c.what;
    EXPECT_TRUE(c.l->headToField == before) << c.what;
    EXPECT_EQ(c.l->estimatedPos(), Vector3f(0, 0, 0)) << c.what;
  }
}

TEST_F(OldLocalizerCases, Tilt85WhenTheBallIsTooCloseToTheLine) {
  // Posts A and C are not seen together in play; two posts of one side line of the goal area
  // do not exist, so use the ball 0.02 m from the line through flags B and D raised by the
  // post height: the ratio (0.8 - 0.042) / 0.02 is out of range for posts.
  see("G1R", Vector3f(10, 1, 0.3f));
  see("G1L", Vector3f(-10, 1, 0.3f));
  ws.setBallRelativePosition(1, 0, 0);
  ws.ball->relativePosition = Vector3f(0, 1.02f, 0.3f);
  LocalizerXXBall xb;
  ASSERT_TRUE(xb.determineRefXXYYZZ());
  // The normal turned by 85 degrees about XX: its angle with the plane normal is 85.
  const Vector3f n = Vector3f(1, 0, 0).crossProduct(Vector3f(0, 0.02f, 0)).normalize(1);
  const float c = std::fabs(xb.ZZ.innerProduct(n));
  EXPECT_NEAR(c, std::cos(85 * M_PI / 180), 1e-4);
}

TEST_F(OldLocalizerCases, Confidences) {
  Localizer2FlBall fb;
  for (auto c : {std::make_pair(0.5f, 1.0f), std::make_pair(0.6f, 0.17f), std::make_pair(-0.1f, 0.16f)}) {
    fb.position.z = c.first;
    EXPECT_NEAR(fb.confidence(), c.second, 1e-6) << c.first;
  }
  LocalizerXXBall xb;
  ws.ball->position = Vector3f(9, 0, 0);
  xb.position.z = 0.5f;
  EXPECT_FLOAT_EQ(xb.confidence(), 0.15f);
  ws.ball->position = Vector3f(2, 0, 0);
  EXPECT_FLOAT_EQ(xb.confidence(), 1.1f);
  xb.position.z = 0.7f;
  EXPECT_NEAR(xb.confidence(), 0.26f, 1e-6);
  LocalizerYYBall yb;
  yb.position.z = 0.5f;
  EXPECT_FLOAT_EQ(yb.confidence(), 0.55f);
  ws.ball->position = Vector3f(2, 14, 0);
  EXPECT_FLOAT_EQ(yb.confidence(), 0.12f);
  LocalizerYYOther yo;
  yo.position.z = NAN;
  EXPECT_FLOAT_EQ(yo.confidence(), 0.1f);
  yo.position.z = 1.9f;
  EXPECT_FLOAT_EQ(yo.confidence(), 0.45f);
  EXPECT_FLOAT_EQ(LocalizerXXHeight().confidence(), 0.12f);
  EXPECT_FLOAT_EQ(LocalizerXXYY().confidence(), 0.6f);
  EXPECT_FLOAT_EQ(LocalizerLines().confidence(), -1);
  LocalizerLines3 l3;
  l3.position = Vector3f(14.5f, -3.5f, 0.5f);
  ws.ball->position = Vector3f(-14.5f, 0, 0);
  EXPECT_FLOAT_EQ(l3.confidence(), 1.5f);
  l3.position.x = 14;
  EXPECT_FLOAT_EQ(l3.confidence(), 0.2f);
  ws.ball->position = Vector3f(0, 0, 0);
}

TEST_F(OldLocalizerCases, LineTableAndEdges) {
  LocalizerLines3 l;
  l.ZZ = Vector3f(1, 2, 3);
  EXPECT_FALSE(l.determineRefXXYYZZ());  // no seen line
  EXPECT_EQ(l.XX, Vector3f(0, 0, 0));
  EXPECT_EQ(l.ZZ, Vector3f(1, 2, 3));
  ASSERT_EQ(LocalizerLines3::nLinesInfo, 48);
  // Entry 0: the halfway line 15 m from flag B, which is "F1R" for the left side.
  EXPECT_EQ(LocalizerLines3::linesInfo[0].landmarkName, "F1R");
  EXPECT_EQ(LocalizerLines3::linesInfo[47].lineId, 10);
  EXPECT_EQ(LocalizerLines3::linesInfo[47].landmarkName, "F2L");

  // A line of 1.55 m through a seen flag is ignored; a single flag on its line stays below 2.
  see("F1R", Vector3f(5, 0, -0.5f));
  ws.setRelativeLine(5, 0, -5.71f, 5.2f, 16.96f, -5.5f);
  EXPECT_FALSE(l.determineRefXXYYZZ());
  EXPECT_EQ(l.YY, Vector3f(0, 0, 0));
  EXPECT_EQ(l.XX, Vector3f(0, 0, 0));
}

TEST_F(OldLocalizerCases, LinesLocaliserDiagnostics) {
  // "G1R" 9.2 m from a 2 m line sets XX; at 9.3 m it does not.
  for (float d : {9.2f, 9.3f}) {
    SetUp();
    LocalizerLines l;
    see("G1R", Vector3f(d, 0, 0));
    const Vector3f a(0, -1, 0), b(0, 1, 0);
    const Vector3f pa = a.toPolar(), pb = b.toPolar();
    ws.setRelativeLine(pa.x, pa.y, pa.z, pb.x, pb.y, pb.z);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(l.determineRefXXYYZZ());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("seen landmark G1R at "), 0u) << err;
    EXPECT_NE(err.find("\nseen line from "), std::string::npos) << err;
    EXPECT_NE(err.find("  -1.0   0.0 to "), std::string::npos) << err;
    EXPECT_NE(err.find(" length  2.000 dists  G1R  " + std::string(d < 9.25f ? "9.200xx \n" : "9.300\n")),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("xx ") != std::string::npos, d < 9.25f) << err;
    EXPECT_EQ(l.refLandmark1, named("G1R"));
  }
}

}  // namespace

namespace {

// Head at stored (5, 0, 0.5) with the stored axes: a field point p is seen at p - head.
class LineLandmarkCases : public OldLocalizerCases {
 protected:
  void seeAt(const char* name, const Vector3f& p) { see(name, p - head); }
  void lineAt(const Vector3f& a, const Vector3f& b) {
    const Vector3f pa = (a - head).toPolar(), pb = (b - head).toPolar();
    ws.setRelativeLine(pa.x, pa.y, pa.z, pb.x, pb.y, pb.z);
  }
  const Vector3f head{5, 0, 0.5f};
};

TEST_F(LineLandmarkCases, HalfwayLineFromFlagB) {
  LocalizerLines3::setLineLandmarksInfo();
  seeAt("F1R", Vector3f(15, 10, 0));  // flag B for the left side
  lineAt(Vector3f(0, -2, 0), Vector3f(0, 4, 0));  // both ends 16 to 20 m from the flag
  LocalizerLines3 l;
  EXPECT_FALSE(l.determineRefXXYYZZ());  // no XX: false
  EXPECT_LT(l.YY.y, 0);                  // towards stored -y
  EXPECT_NEAR(l.YY.x, 0, 1e-3);
  EXPECT_EQ(l.XX, Vector3f(0, 0, 0));

  SetUp();
  seeAt("F1R", Vector3f(15, 10, 0));
  lineAt(Vector3f(0, -7, 0), Vector3f(0, 4, 0));  // one end 22.7 m away
  EXPECT_FALSE(l.determineRefXXYYZZ());
  EXPECT_EQ(l.YY, Vector3f(0, 0, 0));
}

TEST_F(LineLandmarkCases, OnlyXXContributions) {
  LocalizerLines3::setLineLandmarksInfo();
  seeAt("F1R", Vector3f(15, 10, 0));
  seeAt("F2R", Vector3f(15, -10, 0));
  lineAt(Vector3f(5, 10, 0), Vector3f(12, 10, 0));  // touchline y = 10, 20 m from flag A
  LocalizerLines3 l;
  EXPECT_FALSE(l.determineRefXXYYZZ());
  EXPECT_GT(l.XX.x, 0);
  EXPECT_EQ(l.YY, Vector3f(0, 0, 0));
  // The two nearest seen landmarks are the references.
  EXPECT_EQ(l.refLandmark1, named("F1R"));
  EXPECT_EQ(l.refLandmark2, named("F2R"));
}

}  // namespace
