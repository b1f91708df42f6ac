/*
 * Tests the 4x4 matrix as a transform of 3D points: building it, composing it, inverting it and
 * printing it. Rigid transforms are inverted by both the specialised and the general routine, and
 * the results must agree. Failure and partial writes are checked by filling the output beforehand
 * and seeing what remains.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "geometry/Matrix4D.h"

namespace {

void ExpectNearMat(const Matrix4D& a, const Matrix4D& b, float tol = 1e-5f) {
  for (unsigned i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

void ExpectNearMat(const Vector3f& a, const Vector3f& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Matrix4D, ConstructionAndTranslation) {
  Matrix4D id;
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(id.get(i, j), i == j ? 1.0f : 0.0f);
  Matrix4D t(Vector3f(1, 2, 3));
  EXPECT_EQ(t.toVector3f(), Vector3f(1, 2, 3));
  EXPECT_EQ(Matrix4D::translation(1, 2, 3), t);
  EXPECT_EQ(t * Vector3f(1, 1, 1), Vector3f(2, 3, 4));
  Matrix4D tr = t.transpose();
  EXPECT_EQ(tr.get(3, 0), 1);
  // The translation sits in the last column, so transposing moves it to the last row.
  EXPECT_EQ(t.get(0, 3), 1);
}

TEST(Matrix4D, RotationsTakeDegrees) {
  ExpectNearMat(Matrix4D::rotationZ(90) * Vector3f(1, 0, 0), Vector3f(0, 1, 0));
  ExpectNearMat(Matrix4D::rotationX(90) * Vector3f(0, 1, 0), Vector3f(0, 0, 1));
  ExpectNearMat(Matrix4D::rotationY(90) * Vector3f(0, 0, 1), Vector3f(1, 0, 0));
  ExpectNearMat(Matrix4D::rotation(Vector3f(0, 0, 1), 37), Matrix4D::rotationZ(37));
  // The axis is not normalised. With z = 2 at 90 degrees, element (2, 2) is 2*2*(1 - 0) + 0 = 4,
  // so callers must pass a unit axis to get a rotation.
  Matrix4D notRot = Matrix4D::rotation(Vector3f(0, 0, 2), 90);
  EXPECT_NEAR(notRot.get(2, 2), 4, 1e-5);
  // Composition: 30 then 60 about z is 90 about z.
  ExpectNearMat(Matrix4D::rotationZ(60) * Matrix4D::rotationZ(30), Matrix4D::rotationZ(90));
}

TEST(Matrix4D, InversesOfRigidTransform) {
  Matrix4D t = Matrix4D::translation(1, 2, 3) * Matrix4D::rotationX(30);
  Matrix4D ti = t.inverse_tranformation_matrix();
  ExpectNearMat(t * ti, Matrix4D());
  Matrix4D general;
  // An assertion stops the test here, because general has no result to compare if the inversion
  // fails.
  ASSERT_TRUE(t.inverse(general));
  ExpectNearMat(general, ti);
  Vector3f p(0.3f, -2, 5);
  ExpectNearMat(ti * (t * p), p, 1e-4f);

  Matrix4D out;
  // The output overload does not write the last row, so the caller must supply a matrix whose last
  // row is already valid.
  for (unsigned j = 0; j < 4; ++j) out.set(3, j, 5);
  t.inverse_tranformation_matrix(out);
  for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(out.get(3, j), 5);
}

TEST(Matrix4D, SingularInverseLeavesOutput) {
  Matrix4D s;
  s[0] = 0;  // first row all zero
  // A recognisable value shows that a failed inversion leaves the output alone.
  Matrix4D out = Matrix4D::translation(7, 8, 9);
  EXPECT_FALSE(s.inverse(out));
  EXPECT_EQ(out, Matrix4D::translation(7, 8, 9));
}

TEST(Matrix4D, StreamOutput) {
  std::ostringstream os;
  os << Matrix4D();
  EXPECT_EQ(os.str(), "1\t0\t0\t0\t\n0\t1\t0\t0\t\n0\t0\t1\t0\t\n0\t0\t0\t1\t\n");
}

}  // namespace
