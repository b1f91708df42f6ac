/*
 * Exercises the matrix whose size is chosen at run time: allocation, assignment, products, sums
 * and the errors for shapes that do not fit. Filled supplies matrices with distinct, predictable
 * elements, and ExpectEqual compares shape before contents. Several tests hold a reference to an
 * element across an operation to see that the storage is reused.
 */
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "geometry/MatrixMxN.h"

namespace {

// Numbers the elements row by row: with c = 25 and start = 10, element (0, 3) is 13.
MatrixMxN Filled(int r, int c, float start) {
  MatrixMxN m(r, c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m.Set(i, j, start + i * c + j);
  return m;
}

void ExpectEqual(const MatrixMxN& a, const MatrixMxN& b) {
  // These assertions return from the helper on a mismatch, so the loops below never index beyond
  // b's shape.
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.cols, b.cols);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) EXPECT_FLOAT_EQ(a.Get(i, j), b.Get(i, j)) << i << "," << j;
}

TEST(MatrixMxN, ConstructionAndAccess) {
  MatrixMxN m(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.Get(i, j), 0);
  m.Get(1, 2) = 7;
  EXPECT_EQ(m.Get(1, 2), 7);
  MatrixMxN copy(m);
  copy.Set(1, 2, 1);
  EXPECT_EQ(m.Get(1, 2), 7);
  MatrixMxN z = MatrixMxN::Zeros(0, 5);
  EXPECT_EQ(z.rows, 0);
  EXPECT_EQ(z.cols, 5);
  // Zero rows are accepted even with a negative column count. By contrast, -2 by -3 must throw
  // although the product is positive, so testing the product alone is not enough.
  EXPECT_EQ(MatrixMxN(0, -3).rows, 0);
  EXPECT_THROW(MatrixMxN(-1, 3), std::bad_array_new_length);
  EXPECT_THROW(MatrixMxN(2, -3), std::bad_array_new_length);
  EXPECT_THROW(MatrixMxN(-2, -3), std::bad_array_new_length);
  EXPECT_THROW(MatrixMxN::Ones(-1, 1), std::bad_array_new_length);
}

TEST(MatrixMxN, AssignmentKeepsStorageForEqualShapes) {
  MatrixMxN big(15, 25);
  big = Filled(1, 25, 1);
  EXPECT_EQ(big.rows, 1);
  EXPECT_EQ(big.cols, 25);
  EXPECT_EQ(big.Get(0, 24), 25);

  MatrixMxN m(1, 25);
  // The reference stays valid only if assignment between equal shapes copies into the existing
  // storage; a reallocation would leave it dangling.
  float& ref = m.Get(0, 3);
  m = Filled(1, 25, 10);
  EXPECT_EQ(ref, 13);
  m = m;
  EXPECT_EQ(ref, 13);
}

TEST(MatrixMxN, Products) {
  MatrixMxN p = Filled(1, 15, 0) * Filled(15, 25, 0);
  EXPECT_EQ(p.rows, 1);
  EXPECT_EQ(p.cols, 25);
  float want = 0;
  // Row k of the right factor starts at 25k and the left factor holds k, so the sum is 25 times
  // the squares of 0 to 14.
  for (int k = 0; k < 15; ++k) want += k * (k * 25.0f);
  EXPECT_FLOAT_EQ(p.Get(0, 0), want);

  MatrixMxN a = Filled(2, 2, 1), b = Filled(2, 3, 1);
  // Computed first, because the compound product changes a from 2x2 to 2x3.
  MatrixMxN expect = a * b;
  a *= b;
  ExpectEqual(a, expect);
  ExpectEqual(MatrixMxN::Identity(3) * Filled(3, 3, 2), Filled(3, 3, 2));
  ExpectEqual(2.0f * b, b * 2.0f);
  EXPECT_FLOAT_EQ((2.0f * b).Get(1, 2), 12);

  MatrixMxN out(2, 3);
  float& ref = out.Get(0, 0);
  MatrixMxN::multiplyInto(out, Filled(2, 2, 1), b);
  ExpectEqual(out, expect);
  EXPECT_EQ(ref, expect.Get(0, 0));
  // The shapes fit here, so the throw comes from the output also being an input: writing it would
  // destroy values still to be read.
  EXPECT_THROW(MatrixMxN::multiplyInto(out, out, MatrixMxN::Identity(3)), std::invalid_argument);
  MatrixMxN wrong(3, 3);
  EXPECT_THROW(MatrixMxN::multiplyInto(wrong, Filled(2, 2, 1), b), std::invalid_argument);
}

TEST(MatrixMxN, SumsFactoriesAndMismatches) {
  MatrixMxN a = Filled(2, 3, 1);
  ExpectEqual(a + MatrixMxN::Ones(2, 3), Filled(2, 3, 2));
  ExpectEqual(a - MatrixMxN::Ones(2, 3), Filled(2, 3, 0));
  // A larger operand is allowed: only this matrix's shape is visited.
  ExpectEqual(MatrixMxN::Ones(1, 1) + Filled(2, 3, 4), Filled(1, 1, 5));
  a += MatrixMxN::Ones(2, 3);
  ExpectEqual(a, Filled(2, 3, 2));
  a -= MatrixMxN::Ones(2, 3);
  ExpectEqual(a, Filled(2, 3, 1));
  MatrixMxN sum(2, 3);
  MatrixMxN::addInto(sum, a, a);
  ExpectEqual(sum, 2.0f * a);

  MatrixMxN t = MatrixMxN::Transpose(a);
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.cols, 2);
  EXPECT_EQ(t.Get(2, 1), a.Get(1, 2));

  try {
    a + MatrixMxN(2, 2);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("2x3"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("2x2"), std::string::npos);
  }
  // Unlike a larger operand, one with too few rows is refused.
  EXPECT_THROW(a -= MatrixMxN(1, 3), std::invalid_argument);
  EXPECT_THROW(a * a, std::invalid_argument);
  EXPECT_THROW(a *= a, std::invalid_argument);
  // The failed compound operations must leave the left operand unchanged.
  ExpectEqual(a, Filled(2, 3, 1));

  std::ostringstream os;
  os << a;
  EXPECT_EQ(os.str(), "");
}

}  // namespace
