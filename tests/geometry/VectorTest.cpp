/*
 * Tests the degree-based angle functions and the 2D vector built on cartesian or polar input. The
 * angle tests fix which end of each range is included and require an answer for huge and
 * non-finite values too. The vector tests cover conversion, component-wise arithmetic and moves
 * between frames, and show which methods change the object they are called on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "geometry/Vector.h"

namespace {

const float kInfF = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Angle, NormalisersAtRangeBoundaries) {
  // The two degree normalisers differ at the seam: one maps 180 to -180, the other keeps both 180
  // and -180. For example, 540 becomes -180 in the first and 180 in the second.
  struct Case {
    float in, deg;
    double plain;
  } cases[] = {
      {180, -180, 180},      {-180, -180, -180}, {540, -180, 180},     {-540, -180, -180}, {360, 0, 0},
      {0, 0, 0},             {-0.0f, -0.0f, -0.0}, {190, -170, -170},  {-190, 170, 170},   {720 * 10 + 45, 45, 45},
      {-3600 - 90, -90, -90}, {179.5f, 179.5f, 179.5}, {3600090, 90, 90},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(GetNormalizeAngleDeg(c.in), c.deg) << c.in;
    EXPECT_DOUBLE_EQ(normalizeAngle(c.in), c.plain) << c.in;
  }
  // Float equality treats -0 and 0 as the same, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(GetNormalizeAngleDeg(-0.0f)));
}

TEST(Angle, RadianNormaliserTurnsNearestFloatToPiNegative) {
  const float pi = static_cast<float>(M_PI);  // just above the true pi
  // The float nearest to pi is slightly larger than pi, so it lies past the upper end and wraps
  // round to about -pi.
  EXPECT_LT(GetNormalizeAngleRad(pi), 0.0f);
  EXPECT_NEAR(GetNormalizeAngleRad(pi), -M_PI, 1e-6);
  EXPECT_NEAR(GetNormalizeAngleRad(3 * pi / 2), -M_PI / 2, 1e-6);
  EXPECT_NEAR(GetNormalizeAngleRad(-7 * pi / 2), M_PI / 2, 1e-5);
  EXPECT_FLOAT_EQ(GetNormalizeAngleRad(0.5f), 0.5f);
}

TEST(Angle, NonFiniteAndHugeInputsEnd) {
  for (float v : {kInfF, -kInfF, kNaN}) {
    EXPECT_TRUE(std::isnan(GetNormalizeAngleDeg(v)));
    EXPECT_TRUE(std::isnan(GetNormalizeAngleRad(v)));
    EXPECT_TRUE(std::isnan(normalizeAngle(v)));
  }
  // At these sizes the gap between neighbouring floats is far above 360, so subtracting a turn at
  // a time would change nothing and never finish.
  for (float v : {3.0e38f, -3.0e38f, 1.0e20f}) {
    float d = GetNormalizeAngleDeg(v);
    EXPECT_TRUE(d >= -180 && d < 180) << v;
    float r = GetNormalizeAngleRad(v);
    EXPECT_TRUE(r >= -M_PI && r < M_PI) << v;
    double p = normalizeAngle(v);
    EXPECT_TRUE(p >= -180 && p <= 180) << v;
  }
}

TEST(Angle, TrigonometryInDegrees) {
  EXPECT_NEAR(Cos(60), 0.5f, 1e-6);
  EXPECT_NEAR(Sin(30), 0.5f, 1e-6);
  EXPECT_NEAR(Tan(45), 1.0f, 1e-6);
  EXPECT_NEAR(ATan(1), 45.0f, 1e-5);
  EXPECT_FLOAT_EQ(ATan2(0, 0), 0);
  // Inputs this close to zero count as no direction and give 0, although the exact angle would be
  // 135.
  EXPECT_FLOAT_EQ(ATan2(1e-11f, -1e-11f), 0);
  EXPECT_NEAR(ATan2(0, -1), 180.0f, 1e-4);
  // Arguments outside -1 to 1 are clamped, where the plain arc cosine would return NaN.
  EXPECT_FLOAT_EQ(ACos(1.5f), 0);
  EXPECT_FLOAT_EQ(ACos(-1), 180);
  EXPECT_FLOAT_EQ(ASin(-2), -90);
  EXPECT_FLOAT_EQ(ASin(1), 90);
  EXPECT_NEAR(Rad2Deg(Deg2Rad(33)), 33.0f, 1e-5);
}

TEST(Angle, IntervalsAndBisectors) {
  EXPECT_TRUE(isAngInInterval(10, 350, 20));
  // The interval runs upwards from the second argument to the third and may pass through 0. The
  // upper end 20 is accepted in 350 to 20 but refused in 10 to 20, and the equal bounds 40 and 40
  // accept 123.
  EXPECT_TRUE(isAngInInterval(20, 350, 20));
  EXPECT_FALSE(isAngInInterval(20, 10, 20));
  EXPECT_TRUE(isAngInInterval(-10, 340, 355));
  EXPECT_FALSE(isAngInInterval(180, 350, 20));
  EXPECT_TRUE(isAngInInterval(123, 40, 40));
  EXPECT_NEAR(getBisectorTwoAngles(10, 30), 20.0f, 1e-4);
  EXPECT_NEAR(getBisectorTwoAngles(170, -170), -180.0f, 1e-4);
  // Both 90 and -90 halve this pair; the function settles on -90.
  EXPECT_NEAR(getBisectorTwoAngles(0, 180), -90.0f, 1e-4);
}

TEST(Vector, PolarConstructionAndRoundTrip) {
  Vector p(2, 90, POLAR);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 2, 1e-6);
  Vector c(2, 90, CARTESIAN);
  EXPECT_EQ(c, Vector(2, 90));
  for (float dir : {-179.0f, -90.0f, -30.0f, 0.0f, 45.0f, 135.0f, 179.0f}) {
    Vector v(3.5f, dir, POLAR);
    EXPECT_NEAR(v.length(), 3.5f, 1e-5) << dir;
    EXPECT_NEAR(v.getDirection(), dir, 1e-4) << dir;
  }
  EXPECT_EQ(Vector(0, 0).getDirection(), 0);
  EXPECT_NEAR(Vector(-1, 0).getDirection(), 180, 1e-5);
  Vector q;
  q.setVector(1, 180, static_cast<CoordSystemT>(7));  // anything but CARTESIAN is polar
  EXPECT_NEAR(q.x, -1, 1e-6);
  // The polar result comes back as a new vector, so q must still hold its old value.
  Vector g = q.getVectorFromPolar(2, 0);
  EXPECT_NEAR(g.x, 2, 1e-6);
  EXPECT_NEAR(q.x, -1, 1e-6);
}

TEST(Vector, ArithmeticAndComparisons) {
  Vector a(1, 2), b(3, 4);
  EXPECT_EQ(a + b, Vector(4, 6));
  EXPECT_EQ(b - a, Vector(2, 2));
  // The product of two vectors works per component; innerProduct below is the dot product.
  EXPECT_EQ(a * b, Vector(3, 8));
  EXPECT_EQ(b / a, Vector(3, 2));
  EXPECT_EQ(a * 2.0f, Vector(2, 4));
  EXPECT_EQ(-a, Vector(-1, -2));
  a += 1.0f;
  EXPECT_EQ(a, Vector(2, 3));
  a = 5.0f;
  EXPECT_TRUE(a == 5.0f);
  EXPECT_TRUE(a != Vector(5, 4));
  EXPECT_FLOAT_EQ(Vector(1, 0).crossProduct(Vector(0, 1)), 1);
  EXPECT_FLOAT_EQ(Vector(1, 2).innerProduct(Vector(3, 4)), 11);
  EXPECT_FLOAT_EQ(Vector(0, 0).getDistanceTo(Vector(3, 4)), 5);
  EXPECT_TRUE(Vector(1, 1).isBetweenX(0.0f, 2.0f));
  // The limits are not reordered, so the smaller one must come first.
  EXPECT_FALSE(Vector(1, 1).isBetweenX(2.0f, 0.0f));
  // Left is judged by y: -1 is less than 0, although x is 1.
  EXPECT_TRUE(Vector(1, -1).isLeftOf(0.0f));
}

TEST(Vector, LengthChangesAndFrames) {
  Vector tiny(1e-11f, 0);
  // A vector this short is returned unscaled, which avoids dividing by a length near zero.
  EXPECT_EQ(tiny.normalize(), Vector(1e-11f, 0));
  Vector v(3, 4);
  // setLength changes v itself and also returns the new value.
  Vector r = v.setLength(10);
  EXPECT_NEAR(v.x, 6, 1e-5);
  EXPECT_NEAR(v.y, 8, 1e-5);
  EXPECT_EQ(r, v);
  Vector p(1, 0);
  // Subtracting the origin gives (0, -1), and turning that by -90 degrees gives (-1, 0). The
  // inverse call below rotates first and then adds the origin.
  p.globalToRelative(Vector(1, 1), 90);
  EXPECT_NEAR(p.x, -1, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  p.relativeToGlobal(Vector(1, 1), 90);
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  Vector a(0, 0), b(4, 2);
  EXPECT_EQ(a.getVectorOnLineFraction(b, 0.25f), Vector(1, 0.5f));
}

TEST(Vector, Text) {
  // str prints six fixed decimals, while the stream operator below follows the stream's own
  // format.
  EXPECT_EQ(Vector(3, 0).str(POLAR), "( r: 3.000000, phi: 0.000000 )");
  EXPECT_EQ(Vector(1, 2).str(CARTESIAN), "( 1.000000, 2.000000 )");
  std::ostringstream os;
  os << Vector(1.5f, -2);
  EXPECT_EQ(os.str(), "1.5 -2");
}

}  // namespace
