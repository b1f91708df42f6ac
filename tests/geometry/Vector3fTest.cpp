/*
 * Checks the 3D vector in its cartesian and polar readings, along with its products, operators and
 * text form. The same three fields serve both readings: polar values hold distance, angle in the
 * x-y plane and elevation, in degrees. Conversions are checked both against known points and by a
 * round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry/Vector3f.h"

namespace {

void ExpectNearV3(const Vector3f& a, const Vector3f& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Vector3f, PolarForms) {
  ExpectNearV3(Vector3f(1, 1, 0).toPolar(), Vector3f(1.4142135f, 45, 0));
  ExpectNearV3(Vector3f(0, 0, 2).toPolar(), Vector3f(2, 0, 90));
  EXPECT_EQ(Vector3f(0, 0, 0).toPolar(), Vector3f(0, 0, 0));
  ExpectNearV3(Vector3f(2, 90, 0).toCartesian(), Vector3f(0, 2, 0));
  ExpectNearV3(Vector3f(2, 0, 90).toCartesian(), Vector3f(0, 0, 2));
  // The points have mixed signs, so a conversion that loses the quadrant would fail the round
  // trip.
  for (const Vector3f& p : {Vector3f(1, 2, 3), Vector3f(-4, 0.5f, -1), Vector3f(0.1f, -7, 2)}) {
    ExpectNearV3(p.toPolar().toCartesian(), p, 1e-4f);
  }
}

TEST(Vector3f, AngleWrapAndProducts) {
  ExpectNearV3(Vector3f(190, -190, 540).normalizeToMaxDegree(180), Vector3f(-170, 170, 180));
  // The wrapped range excludes -180 and includes 180, so -180 turns into 180.
  EXPECT_FLOAT_EQ(Vector3f(-180, 0, 0).normalizeToMaxDegree(180).x, 180);
  Vector3f v(3, 0, 4);
  // The length 5 is scaled to 10, so each component doubles. The result is a new vector and v
  // stays as it was.
  ExpectNearV3(v.normalize(10), Vector3f(6, 0, 8));
  EXPECT_EQ(v, Vector3f(3, 0, 4));
  EXPECT_EQ(Vector3f().normalize(1), Vector3f(0, 0, 0));
  EXPECT_EQ(Vector3f(1, 0, 0).crossProduct(Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
  EXPECT_FLOAT_EQ(Vector3f(0, 1, 0).distToLine(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 1);
  EXPECT_FLOAT_EQ(Vector3f(1, 2, 3).dist(Vector3f(1, 2, 5)), 2);
  EXPECT_EQ(Vector3f::determineMidpoint(Vector3f(0, 2, 4), Vector3f(2, 2, 0)), Vector3f(1, 2, 2));
  // The remainder is taken per component and keeps the sign of the dividend: -5.5 gives -1.5, not
  // 0.5.
  ExpectNearV3(Vector3f(5.5f, -5.5f, 1) % 2.0f, Vector3f(1.5f, -1.5f, 1));
}

TEST(Vector3f, AccessAndCompoundOperators) {
  Vector3f v(1, 2, 3);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 3);
  // An index outside 0 to 2 reads as 0 instead of failing.
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[-1], 0);
  Vector3f r = (v += Vector3f(1, 1, 1));
  EXPECT_EQ(v, Vector3f(2, 3, 4));
  EXPECT_EQ(r, v);
  EXPECT_EQ(v /= 2.0f, Vector3f(1, 1.5f, 2));
  EXPECT_EQ(Vector3f(Vector(1, 2, CARTESIAN)), Vector3f(1, 2, 0));
  Vector3f neg = -Vector3f(0, 1, 0);
  // Plain negation of 0 would give -0, which equals 0 but has its sign bit set, so the bit is
  // tested directly.
  EXPECT_FALSE(std::signbit(neg.x));
  v.set2dCoordinates(7, 8);
  EXPECT_EQ(v, Vector3f(7, 8, 2));
  EXPECT_EQ(v.to2d(), Vector(7, 8));
}

TEST(Vector3f, Text) {
  std::ostringstream os;
  os << Vector3f(1, 2.5f, -3);
  EXPECT_EQ(os.str(), "1 2.5 -3");
  EXPECT_EQ(Vector3f(1.0f / 3, 0, 0).toString(), "0.333333 0 0");
}

}  // namespace
