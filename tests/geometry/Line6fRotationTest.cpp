/*
 * Covers 3D line segments and the rotation and homogeneous matrices. The segment tests build lines
 * from polar or cartesian end points and check distances against simple layouts, including what a
 * stored length does to projections. The matrix tests compare in-place rotations with the factory
 * functions, multiply by inverses to reach the identity, and check that printing leaves the
 * stream's settings as they were. The ExpectNearRot overloads do the tolerant comparison, with the
 * matrix form delegating to the vector form row by row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry/HomogMatrix.h"
#include "geometry/Line6f.h"
#include "geometry/RotationMatrix.h"

namespace {

void ExpectNearRot(const Vector3f& a, const Vector3f& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNearRot(const RotationMatrix& a, const RotationMatrix& b, float tol = 1e-5f) {
  ExpectNearRot(a.row0, b.row0, tol);
  ExpectNearRot(a.row1, b.row1, tol);
  ExpectNearRot(a.row2, b.row2, tol);
}

TEST(Line6f, PolarConstructionAndAccessors) {
  // The two-argument constructor takes polar points as distance and angles in degrees, so (1, 90,
  // 0) becomes the cartesian point (0, 1, 0). The length is derived from the cartesian ends.
  Line6f l(Vector3f(1, 0, 0), Vector3f(1, 90, 0));
  ExpectNearRot(l.cartStart, Vector3f(1, 0, 0));
  ExpectNearRot(l.cartEnd, Vector3f(0, 1, 0));
  EXPECT_NEAR(l.length, std::sqrt(2.0f), 1e-6);
  EXPECT_EQ(&l.get_polar_pt(1), &l.polarEnd);
  // An index past 1 falls to the end point instead of failing.
  EXPECT_EQ(&l.get_polar_pt(7), &l.polarEnd);
  EXPECT_EQ(&l.get_cart_pt(0), &l.cartStart);
  ExpectNearRot(l.midPointCart(), Vector3f(0.5f, 0.5f, 0));
  ExpectNearRot(l.midPointPolar(), Vector3f(std::sqrt(0.5f), 45, 0));
  Line6f same(l.polarStart, l.polarEnd);
  // Equality looks at the end points and disregards length, so a changed length still compares
  // equal.
  same.length = 99;
  EXPECT_TRUE(same == l);
  EXPECT_EQ(l.toString(), "1 0 0 to 1 90 0");
}

TEST(Line6f, PointDistancesUseStoredLength) {
  // With a third argument the points are cartesian and the length is taken as given, not computed.
  Line6f s(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 2);
  EXPECT_FLOAT_EQ(s.segmentDistToCartPoint(Vector3f(1, 1, 0)), 1);
  EXPECT_FLOAT_EQ(s.segmentDistToCartPoint(Vector3f(-1, 0, 0)), 1);
  EXPECT_FLOAT_EQ(s.segmentDistToCartPoint(Vector3f(4, 0, 0)), 2);
  // The segment version clamps to the end at x = 2, while the line version below keeps the
  // projection at x = 5.
  ExpectNearRot(s.segmentPointClosestToCartPoint(Vector3f(5, 3, 0)), Vector3f(2, 0, 0));
  ExpectNearRot(s.linePointClosestToCartPoint(Vector3f(5, 3, 0)), Vector3f(5, 0, 0));
  EXPECT_FLOAT_EQ(s.lineDistToCartPoint(Vector3f(5, 3, 0)), 3);
  EXPECT_NEAR(s.lineDistToPolarPoint(Vector3f(2, 90, 0)), 2, 1e-5);
  // The stored length must match the end points. Here (2, 0, 0) / 4 gives a direction of (0.5, 0,
  // 0), the projection of (2, 1, 0) on it is 1, and the result is x = 0.5 instead of 2.
  Line6f wrong(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 4);
  ExpectNearRot(wrong.linePointClosestToCartPoint(Vector3f(2, 1, 0)), Vector3f(0.5f, 0, 0));
}

TEST(Line6f, LineAndSegmentDistances) {
  Line6f a(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1);
  Line6f b(Vector3f(2, 1, 0), Vector3f(3, 1, 0), 1);
  EXPECT_NEAR(a.lineDistToLine(b), 1, 1e-6);
  // The infinite lines are 1 apart, but the segments do not overlap in x, so the nearest ends (1,
  // 0) and (2, 1) decide.
  EXPECT_NEAR(a.segmentDistToSegment(b), std::sqrt(2.0f), 1e-6);
  Line6f cross1(Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 2);
  Line6f cross2(Vector3f(0, -1, 0), Vector3f(0, 1, 0), 2);
  EXPECT_NEAR(cross1.segmentDistToSegment(cross2), 0, 1e-6);
  Line6f skew(Vector3f(0, 0, 1), Vector3f(0, 1, 1), 1);
  EXPECT_NEAR(a.lineDistToLine(skew), 1, 1e-6);
  Line6f far(Vector3f(5, 0, 1), Vector3f(5, 1, 1), 1);
  // The nearest points are (1, 0, 0) and (5, 0, 1), giving sqrt(16 + 1).
  EXPECT_NEAR(a.segmentDistToSegment(far), std::sqrt(17.0f), 1e-5);
}

TEST(RotationMatrix, RotationsInRadians) {
  const float h = static_cast<float>(M_PI / 2);
  ExpectNearRot(GetRotationMatrixZ(h) * Vector3f(1, 0, 0), Vector3f(0, 1, 0));
  ExpectNearRot(GetRotationMatrixX(h) * Vector3f(0, 1, 0), Vector3f(0, 0, 1));
  ExpectNearRot(GetRotationMatrixY(h) * Vector3f(0, 0, 1), Vector3f(1, 0, 0));
  RotationMatrix r;
  r.rotateZ(h);
  ExpectNearRot(r, GetRotationMatrixZ(h));
  RotationMatrix y;
  ExpectNearRot(y.rotateY(0.3f), GetRotationMatrixY(0.3f));
  RotationMatrix x;
  // Chaining must act on x itself. If rotateX returned a copy, the second turn would be lost and x
  // would stay at 0.7.
  x.rotateX(0.7f).rotateX(-0.7f);
  ExpectNearRot(x, RotationMatrix());
  RotationMatrix rad;
  rad.rotateX(90);  // radians, not degrees
  ExpectNearRot(rad, GetRotationMatrixX(90));
  // The cosine of 90 radians is about -0.448, whereas a 90 degree turn would leave this element
  // near zero.
  EXPECT_GT(std::fabs(rad.row1.y), 0.1f);
  RotationMatrix comp = GetRotationMatrixX(0.2f) * GetRotationMatrixZ(0.5f);
  RotationMatrix step = GetRotationMatrixX(0.2f);
  // rotateZ multiplies on the right, so step becomes X times Z, the same order as comp.
  ExpectNearRot(comp, step.rotateZ(0.5f));
  ExpectNearRot(comp * comp.getInverse(), RotationMatrix());
}

TEST(HomogMatrix, InverseAndTranslation) {
  for (const RotationMatrix& r : {GetRotationMatrixX(0.4f), GetRotationMatrixY(-1.2f) * GetRotationMatrixZ(2.5f),
                                  RotationMatrix()}) {
    HomogMatrix h(r, Vector3f(0.1f, -0.2f, 0.3f));
    HomogMatrix id = h * h.getInverse();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1 : 0, 1e-5);
  }
  HomogMatrix t(Vector3f(1, 2, 3));
  EXPECT_EQ(t.getTranslation(), Vector3f(1, 2, 3));
  // A tolerance of 0 demands exact equality here.
  ExpectNearRot(t.getRotation(), RotationMatrix(), 0);
  t.translate(1, 1, 1);
  EXPECT_EQ(t.getTranslation(), Vector3f(2, 3, 4));
  t.translate(Vector3f(-2, 0, 0));
  EXPECT_EQ(t.getTranslation(), Vector3f(0, 3, 4));
  HomogMatrix rot(GetRotationMatrixZ(1));
  EXPECT_EQ(rot.getTranslation(), Vector3f(0, 0, 0));
}

TEST(RotationMatrix, TextKeepsStreamFormat) {
  std::ostringstream os;
  os.precision(9);
  os << RotationMatrix();
  EXPECT_EQ(os.str(), "1.000, 0.000, 0.000\n0.000, 1.000, 0.000\n0.000, 0.000, 1.000");
  // Clearing the text keeps precision and flags, so the next number shows whether the matrix
  // output restored the nine digits.
  os.str("");
  os << 1.0 / 3;
  EXPECT_EQ(os.str(), "0.333333333");
  EXPECT_FALSE(os.flags() & std::ios_base::fixed);

  std::ostringstream hs;
  hs << HomogMatrix();
  EXPECT_EQ(hs.str(), "1.000, 0.000, 0.000, 0.000\n0.000, 1.000, 0.000, 0.000\n"
                      "0.000, 0.000, 1.000, 0.000\n0.000, 0.000, 0.000, 1.000");
  EXPECT_EQ(hs.precision(), 6);
  EXPECT_FALSE(hs.flags() & std::ios_base::fixed);
}

}  // namespace
