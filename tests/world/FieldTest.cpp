/*
 * Feeds hand-made perceptions to the pitch model and checks what it derives from them. Readings go
 * into the process-wide world state as polar values, update() turns them into the head-frame
 * lists, and update_from_transformation() then uses a head pose to match lines to segments and
 * sort their ends into known and unknown markers. Because a pose only works on what the last
 * update() collected, the tests call the two in that order. World state, body model and pitch are
 * singletons, so the fixture clears the perception before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/Field.h"
#include "world/WorldState.h"

namespace {

// The world state's perception, written directly in the head frame.
class FieldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.setSide("left");
    clear();
  }
  void TearDown() override { clear(); }
  void clear() {
    ws.resetSeenFlags();
    ws.clearRelativeLine();
    model.setFootTouch(Types::LEFT, false);
    model.setFootTouch(Types::RIGHT, false);
  }
  // Finds a landmark by exact x, the sign of y, and whether |y| exceeds 5, so callers need not
  // know a goal post's exact y: at(15, 1) gives the post on the positive side and at(15, 10) the
  // corner flag. Returns null when nothing fits, which see() would dereference.
  LandMark* at(float x, float y) {
    for (LandMark* l : ws.landmarks)
      if (l->position.x == x && ((y < 0) == (l->position.y < 0)) && (std::fabs(y) > 5) == (std::fabs(l->position.y) > 5))
        return l;
    return nullptr;
  }
  // Takes a head-frame Cartesian position and converts it, as the setters expect polar values. The
  // first letter of the name picks the setter: F for a flag, anything else for a goal post.
  void see(LandMark* l, const Vector3f& head) {
    const Vector3f p = head.toPolar();
    if (l->name[0] == 'F')
      ws.setFlagRelativePosition(l->name, p.x, p.y, p.z);
    else
      ws.setGoalRelativePosition(l->name, p.x, p.y, p.z);
  }
  void line(const Vector3f& a, const Vector3f& b) {
    const Vector3f p = a.toPolar(), q = b.toPolar();
    ws.setRelativeLine(p.x, p.y, p.z, q.x, q.y, q.z);
  }

  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  Field& field = Singleton<Field>::getInstance();
};

TEST_F(FieldFixture, TablesAsDrawn) {
  EXPECT_STREQ(Field::cFieldPoints::list[19].name, "r36");
  EXPECT_EQ(Field::cFieldPoints::list[19].x, 1.618033988749895);
  EXPECT_EQ(Field::cFieldPoints::list[19].y, 1.1755705045849463);
  for (const Field::sFieldSegment& s : Field::cFieldLineSegments::list) {
    const double dx = s.point[1]->x - s.point[0]->x, dy = s.point[1]->y - s.point[0]->y;
    EXPECT_NEAR(std::hypot(dx, dy), s.length, 1e-12) << s.name;
    // atan2 gives values from -pi to pi, while the stored angle must lie in [0, pi). Agreement
    // without any folding therefore also requires each segment's two points to be listed in the
    // direction of its angle.
    double a = std::atan2(dy, dx);
    EXPECT_GE(s.angle, 0) << s.name;
    EXPECT_LT(s.angle, M_PI) << s.name;
    EXPECT_NEAR(a, s.angle, 1e-12) << s.name;
  }
}

TEST_F(FieldFixture, EmptyPerceptionLeavesEveryListEmpty) {
  field.update();
  EXPECT_TRUE(field.seen_landmarks.empty() && field.seen_lines.empty() && field.ground_markers.empty() &&
              field.weighted_ground_markers.empty() && field.known_markers.empty());
  EXPECT_EQ(field.ground_marker_count, 0);
  for (const sSeenLandmark& l : Field::list_8_landmarks::list) EXPECT_FALSE(l.seen);
}

TEST_F(FieldFixture, LandmarksFillTheirSlots) {
  see(at(-15, -10), Vector3f(3, 1, -0.5f));
  see(at(15, 1), Vector3f(5, 0, 0.3f));
  field.update();
  ASSERT_EQ(field.seen_landmarks.size(), 2u);
  EXPECT_EQ(field.seen_corner_flags.size(), 1u);
  EXPECT_EQ(field.seen_goal_posts.size(), 1u);
  EXPECT_STREQ(field.seen_corner_flags[0].fieldPt->name, "corner--");
  EXPECT_STREQ(field.seen_goal_posts[0].fieldPt->name, "post++");
  // Slots are fixed per landmark and do not depend on the order of sighting: the corner at (-15,
  // -10) has slot 0 and the post at positive x and y has slot 7.
  EXPECT_TRUE(Field::list_8_landmarks::list[0].seen);
  EXPECT_TRUE(Field::list_8_landmarks::list[7].seen);
  EXPECT_NEAR(Field::list_8_landmarks::list[7].cartesian.x, 5, 1e-4);
  // The corner flag is a ground point; the post is not.
  EXPECT_EQ(field.ground_marker_count, 0);
  EXPECT_EQ(field.ground_markers.size(), 1u);
}

TEST_F(FieldFixture, UnexpectedLandmarkPositionStopsTheUpdate) {
  LandMark* l = at(-15, -10);
  const Vector3f keep = l->position;
  // This position belongs to no table point. The landmark has not been marked as seen, so the
  // check has to cover unseen landmarks too.
  l->position = Vector3f(-15, 0, 0);
  line(Vector3f(2, -1, -0.5f), Vector3f(2, 1, -0.5f));
  testing::internal::CaptureStdout();
  field.update();
  const std::string out = testing::internal::GetCapturedStdout();
  // The landmark belongs to the shared world state, so its position is put back before any
  // expectation is evaluated.
  l->position = keep;
  EXPECT_EQ(out.find("Unexpected landmark position: -15 0 0\n"), 0u) << out;
  // A valid line was supplied above, so an empty list shows that update() returned before it
  // reached the lines.
  EXPECT_TRUE(field.seen_lines.empty());
}

TEST_F(FieldFixture, NotFiniteReadingsAreDropped) {
  ws.setFlagRelativePosition(at(15, 10)->name, NAN, 10, 0);
  ws.setRelativeLine(2, 10, -20, INFINITY, 0, -20);
  ws.setRelativeLine(2, 10, -20, 3, NAN, -20);
  field.update();
  EXPECT_TRUE(field.seen_landmarks.empty());
  EXPECT_TRUE(field.seen_lines.empty());
  EXPECT_FALSE(Field::list_8_landmarks::list[3].seen);
}

TEST_F(FieldFixture, WeightsByDistance) {
  const struct {
    float d;
    size_t copies;
  } cases[] = {{0.5f, 77}, {1, 71}, {2, 55}, {5, 21}, {10, 6}, {15, 3}, {20, 1}, {30, 1}};
  // A single flag straight ahead at distance d is entered into the weighted list several times,
  // and the number of copies is its weight. It falls from 77 at 0.5 m to 1 at 20 m and stays at 1
  // at 30 m, so a distant marker still counts.
  for (const auto& c : cases) {
    clear();
    see(at(15, 10), Vector3f(c.d, 0, 0));
    field.update();
    EXPECT_EQ(field.weighted_ground_markers.size(), c.copies) << c.d;
  }
}

TEST_F(FieldFixture, SegmentDistance) {
  const Field::sFieldSegment& halfway = Field::cFieldLineSegments::list[4];  // (0,-10) to (0,10)
  // Outside the segment the nearest end decides: from (3, -14) to (0, -10) the offsets are 3 and
  // 4, giving 5.
  EXPECT_FLOAT_EQ(Field::fieldLineSegmentDistToCart2DPoint(halfway, Vector(3, -14)), 5);   // before a
  EXPECT_FLOAT_EQ(Field::fieldLineSegmentDistToCart2DPoint(halfway, Vector(-3, 14)), 5);   // beyond b
  EXPECT_FLOAT_EQ(Field::fieldLineSegmentDistToCart2DPoint(halfway, Vector(-2.5f, 1)), 2.5f);  // interior
  // The height counts as well: 3 m sideways and 4 m up give 5. In the next case the point lies 3 m
  // beyond the end and 4 m up, again 5.
  EXPECT_FLOAT_EQ(Field::fieldLineSegmentDistToCartPoint(halfway, Vector3f(3, 0, 4)), 5);
  EXPECT_FLOAT_EQ(Field::fieldLineSegmentDistToCartPoint(halfway, Vector3f(0, -13, 4)), 5);
}

// Lines seen from a head at pitch (-20, 0), heading along +x: head x = pitch x + 20.
TEST_F(FieldFixture, LineMatchingTable) {
  const Matrix4D T = Matrix4D::translation(-20, 0, 0);
  // The first two cases straddle the length limit for the 30 m side line. Their ends are 30 m
  // apart in x, and the height difference stretches them to sqrt(900 + 61) = 31 m, which is
  // rejected, and sqrt(900 + 30.25) = 30.5 m, which is accepted. The box line lands at pitch x
  // from -15 to -13.2.
  struct Case {
    const char* what;
    Vector3f a, b;
    const char* segment;  // matched segment name, or null
  } cases[] = {
      {"31 m line", Vector3f(5, -10, 0), Vector3f(35, -10, 7.81f), nullptr},
      {"30.5 m line", Vector3f(5, -10, 0), Vector3f(35, -10, 5.5f), "side-"},
      {"box line", Vector3f(5, 3, 0), Vector3f(6.8f, 3, 0), "box-+"},
      {"no segment near", Vector3f(10, 4, 0), Vector3f(12, 4, 0), nullptr},
  };
  for (const Case& c : cases) {
    clear();
    line(c.a, c.b);
    field.update();
    field.update_from_transformation(T);
    if (c.segment) {
      ASSERT_EQ(field.matched_segments.size(), 1u) << c.what;
      EXPECT_STREQ(field.matched_segments[0].fieldSegment->name, c.segment) << c.what;
    } else {
      EXPECT_TRUE(field.matched_segments.empty()) << c.what;
    }
  }
}

TEST_F(FieldFixture, TwoLinesForOneSegmentMatchOnlyTheLonger) {
  // With the head at x = -20 these lines cover x from -10 to -7 and from 0 to 10 on the same side
  // line. The shorter one is entered first, so the result cannot come from input order favouring
  // the longer.
  line(Vector3f(10, -10, 0), Vector3f(13, -10, 0));
  line(Vector3f(20, -10, 0), Vector3f(30, -10, 0));
  field.update();
  field.update_from_transformation(Matrix4D::translation(-20, 0, 0));
  ASSERT_EQ(field.matched_segments.size(), 1u);
  EXPECT_FLOAT_EQ(field.matched_segments[0].length, 10);
}

TEST_F(FieldFixture, LineEndsOffAxisOrTooCloseAreUnknown) {
  // Head at pitch (-1, 0): the halfway piece from (0, -2) to (0, 1) has one end 63 degrees off
  // the axis (unknown) and one at 45 degrees (taken as the pitch point "halfway+").
  line(Vector3f(1, -2, -0.5f), Vector3f(1, 1, -0.5f));
  field.update();
  field.update_from_transformation(Matrix4D::translation(-1, 0, 0));
  ASSERT_EQ(field.matched_segments.size(), 1u);
  ASSERT_EQ(field.known_markers.size(), 1u);
  EXPECT_STREQ(field.known_markers[0].fieldPt->name, "halfway+");
  ASSERT_EQ(field.unknown_markers.size(), 1u);
  EXPECT_EQ(field.unknown_markers[0].fieldSeg, &Field::cFieldLineSegments::list[4]);
  // The unknown end keeps the place where the pose puts it on the segment, unlike the known end,
  // which takes the coordinates of its table point.
  EXPECT_NEAR(field.unknown_markers[0].absPos.y, -2, 1e-4);
  EXPECT_EQ(field.matched_segments[0].end.absPos.y, 10);  // true end: the table point

  // An end 0.15 m ahead is never a known marker.
  clear();
  line(Vector3f(0.15f, 0.05f, -0.5f), Vector3f(3, 0.05f, -0.5f));
  field.update();
  // The rotation applies first: (3, 0.05) turns into (-0.05, 3), and the shift of 0.05 brings it
  // to (0, 3). The near end lands at (0, 0.15) in the same way, so the whole line lies on the
  // halfway line.
  const Matrix4D T = Matrix4D::translation(0.05f, 0, 0) * Matrix4D::rotationZ(90);
  const Vector3f far = T * Vector3f(3, 0.05f, -0.5f);
  EXPECT_NEAR(far.x, 0, 1e-5);
  EXPECT_NEAR(far.y, 3, 1e-5);
  field.update_from_transformation(T);
  ASSERT_EQ(field.matched_segments.size(), 1u);
  EXPECT_STREQ(field.matched_segments[0].fieldSegment->name, "halfway");
  EXPECT_EQ(field.known_markers.size(), 1u);
  EXPECT_EQ(field.unknown_markers.size(), 1u);
  // The relative x of 0.15 identifies the near end as the unknown one.
  EXPECT_NEAR(field.unknown_markers[0].relPosCart.x, 0.15f, 1e-3);

  // Moving the pose moves the unknown end along its segment.
  field.update_unknown_markers(Matrix4D::translation(0.5f, 0, 0) * T);
  // The shifted pose alone would put this end at x = 0.5. An x of 0 shows that it was brought back
  // onto the halfway line.
  EXPECT_NEAR(field.unknown_markers[0].absPos.x, 0, 1e-5);
}

}  // namespace
