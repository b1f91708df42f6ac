/*
 * Tests the 2D shapes and the series and quadratic helpers using figures whose answers can be
 * worked out by hand. Lines, rays and circles are intersected with one another, and the results
 * come back as a count plus points written through pointers. The cases fix the order of those
 * points, which outputs stay untouched, and the conventions at tangents, boundaries and parallel
 * lines. Text and stderr output are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry/Circle.h"
#include "geometry/Geometry.h"
#include "geometry/Line.h"
#include "geometry/Ray.h"
#include "geometry/Rect.h"

namespace {

void ExpectNearShape(Vector a, Vector b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

std::string Text(const Line& l) {
  std::ostringstream os;
  os << l;
  return os.str();
}

TEST(Line, EquationsAndPrinting) {
  Line diag(Vector(0, 0), Vector(1, 1));
  // A line is stored as a*y + b*x + c = 0. The diagonal gives y - x = 0, and a vertical line has a
  // = 0, here x - 2 = 0.
  EXPECT_EQ(diag.a, 1);
  EXPECT_EQ(diag.b, -1);
  EXPECT_EQ(diag.c, 0);
  EXPECT_EQ(Text(diag), "y = 1x ");
  Line vert(Vector(2, 0), Vector(2, 5));
  EXPECT_EQ(vert.a, 0);
  EXPECT_EQ(vert.b, 1);
  EXPECT_EQ(vert.c, -2);
  EXPECT_EQ(Text(vert), "x = 2");
  // Printing solves for y, so the signs flip: y - 2x - 3 = 0 appears as y = 2x + 3.
  EXPECT_EQ(Text(Line(1, -2, -3)), "y = 2x + 3");
  EXPECT_EQ(Text(Line(1, 0, -3)), "y = + 3");
  EXPECT_EQ(Text(Line(1, 0, 3)), "y = - 3");
  Line byAngle(Vector(1, 1), 45.0f);
  EXPECT_NEAR(byAngle.b, -1, 1e-5);
  EXPECT_NEAR(byAngle.getYGivenX(3), 3, 1e-5);
  EXPECT_NEAR(diag.getXGivenY(2), 2, 1e-6);
  // A horizontal line has no unique x for a given y, so 0 is returned.
  EXPECT_EQ(Line(1, 0, 1).getXGivenY(4), 0);
}

TEST(Line, VerticalYGivenXReportsOnStderr) {
  testing::internal::CaptureStderr();
  // A vertical line has no single y, so the call returns 0 and prints the line to stderr. Callers
  // cannot tell that 0 from a real result.
  EXPECT_EQ(Line(Vector(2, 0), Vector(2, 5)).getYGivenX(1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "x = 2");
}

TEST(Line, IntersectionsAndParallelSentinel) {
  Line diag(Vector(0, 0), Vector(1, 1));
  ExpectNearShape(diag.getIntersection(Line(Vector(0, 1), Vector(1, 0))), Vector(0.5f, 0.5f));
  // Parallel lines yield this far-off point instead of an error, so callers must compare against
  // it.
  EXPECT_EQ(diag.getIntersection(Line(Vector(0, 1), Vector(1, 2))), Vector(1000000, 1000000));
  ExpectNearShape(diag.getIntersection(Line(Vector(3, 0), Vector(3, 1))), Vector(3, 3));
  // The vertical line is tried on both sides of the call, because solving for y divides by a,
  // which is 0 for it.
  ExpectNearShape(Line(Vector(3, 0), Vector(3, 1)).getIntersection(diag), Vector(3, 3));
  // Both lines with a = 0 and not parallel by ratio: the other line is reported.
  testing::internal::CaptureStderr();
  Vector p = Line(0, 1, -2).getIntersection(Line(0, 0, 1));
  EXPECT_EQ(p.y, 0);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());

  Vector out;
  EXPECT_TRUE(Line(Vector(5, -1), Vector(5, 1)).RayIntersection(Ray(Vector(0, 0), Vector(1, 0)), out));
  ExpectNearShape(out, Vector(5, 0));
  // The line at x = -5 crosses the ray's carrier line, but behind the origin, so it does not
  // count.
  EXPECT_FALSE(Line(Vector(-5, -1), Vector(-5, 1)).RayIntersection(Ray(Vector(0, 0), Vector(1, 0)), out));
}

TEST(Line, ProjectionDistanceSide) {
  Line diag(Vector(0, 0), Vector(1, 1));
  ExpectNearShape(diag.getPointOnLineClosestTo(Vector(0, 2)), Vector(1, 1));
  EXPECT_NEAR(diag.getDistanceWithPoint(Vector(0, 2)), std::sqrt(2.0f), 1e-6);
  // The side is the sign of a*y + b*x + c: for (0, 2) that is 2 - 0, giving 1, and for (2, 0) it
  // is 0 - 2, giving -1.
  EXPECT_EQ(diag.getSidePoint(Vector(0, 2)), 1);
  EXPECT_EQ(diag.getSidePoint(Vector(2, 0)), -1);
  EXPECT_EQ(diag.getSidePoint(Vector(3, 3)), 0);
  Line x(Vector(0, 0), Vector(1, 0));
  // The point is projected onto the line first, so its height does not matter. Both ends are
  // inclusive, as (2, -3) shows.
  EXPECT_TRUE(x.isInBetween(Vector(0, 3), Vector(0, 0), Vector(2, 0)));
  EXPECT_TRUE(x.isInBetween(Vector(2, -3), Vector(0, 0), Vector(2, 0)));
  EXPECT_FALSE(x.isInBetween(Vector(2.01f, 1), Vector(0, 0), Vector(2, 0)));
  EXPECT_FALSE(x.isInBetween(Vector(-0.01f, 1), Vector(0, 0), Vector(2, 0)));
  Line perp = diag.getPerpendicular(Vector(1, 1));
  EXPECT_EQ(perp.getSidePoint(Vector(1, 1)), 0);
}

TEST(Line, CircleIntersectionPoints) {
  Vector p1, p2;
  // The intersection with the larger x comes first; on the vertical line below, the one with the
  // larger y does.
  EXPECT_EQ(Line(Vector(0, 0), Vector(1, 0)).getCircleIntersectionPoints(Circle(Vector(0, 0), 2), &p1, &p2), 2);
  ExpectNearShape(p1, Vector(2, 0));
  ExpectNearShape(p2, Vector(-2, 0));
  EXPECT_EQ(Line(Vector(1, 0), Vector(1, 5)).getCircleIntersectionPoints(Circle(Vector(0, 0), 2), &p1, &p2), 2);
  ExpectNearShape(p1, Vector(1, std::sqrt(3.0f)));
  ExpectNearShape(p2, Vector(1, -std::sqrt(3.0f)));
  // A tangent line reports one point, and only p1 is checked for it.
  EXPECT_EQ(Line(Vector(2, 0), Vector(2, 5)).getCircleIntersectionPoints(Circle(Vector(0, 0), 2), &p1, &p2), 1);
  ExpectNearShape(p1, Vector(2, 0));
  EXPECT_EQ(Line(Vector(0, 3), Vector(1, 3)).getCircleIntersectionPoints(Circle(Vector(0, 0), 2), &p1, &p2), 0);
}

TEST(Circle, IntersectionPointsAndArea) {
  Vector p1, p2;
  Circle a(Vector(0, 0), 1), b(Vector(2, 0), 1);
  // Touching circles report one point but write it to both outputs.
  EXPECT_EQ(a.getIntersectionPoints(b, &p1, &p2), 1);
  EXPECT_EQ(p1, Vector(1, 0));
  EXPECT_EQ(p2, Vector(1, 0));
  EXPECT_EQ(a.getIntersectionArea(b), 0);
  Circle c(Vector(0, 0), 2), d(Vector(2, 0), 2);
  EXPECT_EQ(c.getIntersectionPoints(d, &p1, &p2), 2);
  ExpectNearShape(p1, Vector(1, std::sqrt(3.0f)));
  ExpectNearShape(p2, Vector(1, -std::sqrt(3.0f)));
  // Lens of two radius-2 circles 2 apart: 2*(r^2*acos(d/2r)) - d/2*sqrt(4r^2-d^2).
  double lens = 2 * 4 * std::acos(0.5) - 1.0 * std::sqrt(12.0);
  EXPECT_NEAR(c.getIntersectionArea(d), lens, 1e-4);
  // The small circle lies wholly inside the large one, since 0.5 + 1 < 3, so the overlap is its
  // full area, pi.
  EXPECT_NEAR(Circle(Vector(0.5f, 0), 1).getIntersectionArea(Circle(Vector(0, 0), 3)), M_PI, 1e-5);
  EXPECT_EQ(Circle(Vector(0, 0), 1).getIntersectionArea(Circle(Vector(3, 0), 1)), 0);
  EXPECT_EQ(Circle(Vector(0, 0), 1).getIntersectionPoints(Circle(Vector(3, 0), 1), &p1, &p2), 0);
}

TEST(Circle, RadiusClampsAndText) {
  EXPECT_EQ(Circle(Vector(1, 1), -2).radius, 0);
  Circle c;
  EXPECT_EQ(c.center, Vector(-1000, -1000));
  // A negative radius is reported as false, yet the radius is still set to 0.
  EXPECT_FALSE(c.setRadius(-1));
  EXPECT_EQ(c.radius, 0);
  EXPECT_TRUE(c.setCircle(Vector(0, 0), 1));
  // The boundary itself is outside: a distance equal to the radius fails.
  EXPECT_FALSE(c.isInside(Vector(1, 0)));
  EXPECT_TRUE(c.isInside(Vector(0.5f, 0)));
  EXPECT_NEAR(c.getArea(), M_PI, 1e-6);
  EXPECT_NEAR(c.getCircumference(), 2 * M_PI, 1e-6);
  std::ostringstream os;
  Circle(Vector(1, 2.5f), 3).show(os);
  EXPECT_EQ(os.str(), "c:1 2.5, r:3");
}

TEST(Ray, ConstructionAndAheadTests) {
  // A zero direction cannot be normalised, so the ray falls back to the x axis.
  EXPECT_EQ(Ray(Vector(0, 0), Vector(0, 0)).direction, Vector(1, 0));
  ExpectNearShape(Ray(Vector(0, 0), Vector(3, 4)).direction, Vector(0.6f, 0.8f));
  Ray r(Vector(0, 0), Vector(1, 0));
  // The test is angular: (10, 1) is about 5.7 degrees off the ray and passes, while (10, 2) is
  // about 11.3 degrees off and fails.
  EXPECT_TRUE(r.InRightDir(Vector(10, 1)));
  EXPECT_FALSE(r.InRightDir(Vector(10, 2)));
  EXPECT_TRUE(r.InRightSide(Vector(1, -1)));
  EXPECT_FALSE(r.InRightSide(Vector(1, 1)));
  ExpectNearShape(r.GetClosestPoint(Vector(5, 3)), Vector(5, 0));
  // Points behind the ray are closest to its origin; the distance below is therefore 5, from (0,
  // 0) to (-3, 4), and not 4.
  EXPECT_EQ(r.GetClosestPoint(Vector(-5, 3)), Vector(0, 0));
  EXPECT_NEAR(r.dist(Vector(-3, 4)), 5, 1e-6);
  // Direction across the +-180 seam.
  Ray back(Vector(0, 0), Vector(-1, 0));
  // The ray points at 180 degrees and the target lies at about -174.3. The raw difference of 354.3
  // has to be wrapped to 5.7 for this to pass.
  EXPECT_TRUE(back.InRightDir(Vector(-10, -1)));
  EXPECT_TRUE(back.InRightDir(Vector(-10, 1)));
}

TEST(Ray, OnRay) {
  Ray r(Vector(1, 1), Vector(1, 1));
  EXPECT_TRUE(r.OnRay(Vector(1, 1)));
  EXPECT_TRUE(r.OnRay(Vector(3, 3)));
  // The direction matches closely, but the point is about 0.007 off the line, which is already too
  // far.
  EXPECT_FALSE(r.OnRay(Vector(3, 3.01f)));
  EXPECT_FALSE(r.OnRay(Vector(-1, -1)));  // behind the origin
}

TEST(Ray, CircleIntersect) {
  Ray r(Vector(0, 0), Vector(1, 0));
  Vector p1(9, 9), p2(9, 9);
  // The nearer hit is written first.
  EXPECT_EQ(r.CircleIntersect(1, Vector(5, 0), &p1, &p2), 2);
  ExpectNearShape(p1, Vector(4, 0));
  ExpectNearShape(p2, Vector(6, 0));
  p2 = Vector(9, 9);
  // From the centre, one of the two solutions lies behind the origin and is dropped. The hit ahead
  // goes to p1 and p2 keeps its old value.
  EXPECT_EQ(r.CircleIntersect(1, Vector(0, 0), &p1, &p2), 1);
  ExpectNearShape(p1, Vector(1, 0));
  EXPECT_EQ(p2, Vector(9, 9));
  EXPECT_EQ(r.CircleIntersect(1, Vector(-5, 0), &p1, &p2), 0);
  EXPECT_EQ(r.CircleIntersect(1, Vector(5, 3), &p1, &p2), 0);
  // Unlike the line version, a tangent counts as two equal points here.
  EXPECT_EQ(r.CircleIntersect(1, Vector(5, 1), &p1, &p2), 2);  // tangent
  ExpectNearShape(p1, p2);
}

TEST(Rect, CornersAndInside) {
  Rect r(Vector(0, 5), Vector(3, 1));
  // The corners are stored in the opposite order to the arguments: for this input posLeftTop holds
  // the larger x and the smaller y.
  EXPECT_EQ(r.posLeftTop, Vector(3, 1));
  EXPECT_EQ(r.posRightBottom, Vector(0, 5));
  EXPECT_TRUE(r.isInside(Vector(1, 2)));
  // Points on an edge are not inside.
  EXPECT_FALSE(r.isInside(Vector(0, 2)));
  EXPECT_FALSE(r.isInside(Vector(1, 5)));
  std::ostringstream os;
  r.show(os);
  EXPECT_EQ(os.str(), "rect(3 1 0 5)");
}

TEST(Geometry, SeriesAndQuadratic) {
  float s1 = 99, s2 = 99;
  // For x^2 - 3x + 2 the larger root is written first. A double root sets only the first output,
  // which is why s2 is reset to 99 beforehand.
  EXPECT_EQ(Geometry::abcFormula(1, -3, 2, &s1, &s2), 2);
  EXPECT_FLOAT_EQ(s1, 2);
  EXPECT_FLOAT_EQ(s2, 1);
  s2 = 99;
  EXPECT_EQ(Geometry::abcFormula(1, 2, 1, &s1, &s2), 1);
  EXPECT_FLOAT_EQ(s1, -1);
  EXPECT_EQ(s2, 99);
  EXPECT_EQ(Geometry::abcFormula(1, 0, 1, &s1, &s2), 0);
  // 1 + 2 + 4 = 7, so three terms are needed.
  EXPECT_NEAR(Geometry::getLengthGeomSeries(1, 2, 7), 3, 1e-5);
  // With ratio 0.5 the sum can only approach 2, so 3 is out of reach and -1 is returned.
  EXPECT_EQ(Geometry::getLengthGeomSeries(1, 0.5f, 3), -1);
  EXPECT_FLOAT_EQ(Geometry::getSumGeomSeries(1, 2, 3), 7);
  EXPECT_FLOAT_EQ(Geometry::getSumInfGeomSeries(1, 0.5f), 2);
  EXPECT_FLOAT_EQ(Geometry::getFirstGeomSeries(7, 2, 3), 1);
  EXPECT_FLOAT_EQ(Geometry::getFirstInfGeomSeries(2, 0.5f), 1);
}

}  // namespace
