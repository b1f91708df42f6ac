/*
 * Owns the heap block behind a run-time sized matrix and implements its arithmetic. New blocks
 * come from allocate, which also rejects impossible shapes, while moves and *= hand an existing
 * block over. The arithmetic checks shapes before it writes, so a mismatch throws and leaves the
 * operands and the target as they were. The matrix product operators end in multiplyInto, which
 * holds the one multiplication loop.
 */
#include "geometry/MatrixMxN.h"

#include <new>
#include <stdexcept>
#include <string>

namespace {

std::string shape(const MatrixMxN& m) { return std::to_string(m.rows) + "x" + std::to_string(m.cols); }

float* allocate(int rows, int cols) {
  // With zero rows there are no elements, so the column count is then accepted whatever its sign.
  if (rows < 0 || (rows > 0 && cols < 0)) throw std::bad_array_new_length();
  long n = rows > 0 ? static_cast<long>(rows) * cols : 0;
  // The trailing parentheses zero the elements, which Zeros, Identity and the public constructor
  // depend on. At least one float is reserved, so an empty matrix still has a non-null pointer.
  return new float[n > 0 ? n : 1]();
}

void checkProduct(const MatrixMxN& a, const MatrixMxN& b) {
  if (a.cols != b.rows)
    throw std::invalid_argument("matrix product of " + shape(a) + " and " + shape(b) + ": inner sizes differ");
}

}  // namespace

MatrixMxN::MatrixMxN(int r, int c) : rows(r), cols(c), data(allocate(r, c)) {}

MatrixMxN::MatrixMxN(const MatrixMxN& m) : rows(m.rows), cols(m.cols), data(allocate(m.rows, m.cols)) {
  for (long k = 0; k < size(); ++k) data[k] = m.data[k];
}

// The source is left as a 0x0 matrix without storage. It can still be destroyed, or assigned to,
// in which case operator= allocates a block for it.
MatrixMxN::MatrixMxN(MatrixMxN&& m) noexcept : rows(m.rows), cols(m.cols), data(m.data) {
  m.rows = 0;
  m.cols = 0;
  m.data = nullptr;
}

MatrixMxN::~MatrixMxN() { delete[] data; }

// There is no move assignment, so assigning a temporary also copies its values.
MatrixMxN& MatrixMxN::operator=(const MatrixMxN& m) {
  if (this == &m) return *this;
  if (rows != m.rows || cols != m.cols || !data) {
    // Allocating before deleting means that a failed allocation leaves this matrix unchanged.
    float* fresh = allocate(m.rows, m.cols);
    delete[] data;
    data = fresh;
    rows = m.rows;
    cols = m.cols;
  }
  for (long k = 0; k < size(); ++k) data[k] = m.data[k];
  return *this;
}

// Meant to follow a change of the public rows or cols. The old values are discarded, the new
// elements are 0, and references obtained from Get become invalid.
void MatrixMxN::AllocArrays() {
  float* fresh = allocate(rows, cols);
  delete[] data;
  data = fresh;
}

// A larger operand is accepted and only its top left part is used: adding a 3x4 matrix to a 2x2
// one reads the operand's first two rows and columns.
void MatrixMxN::checkOperand(const MatrixMxN& m, const char* op) const {
  if (m.rows < rows || m.cols < cols)
    throw std::invalid_argument(std::string("matrix ") + op + " of " + shape(*this) + " and " + shape(m) +
                                ": operand too small");
}

MatrixMxN MatrixMxN::operator+(const MatrixMxN& m) const {
  MatrixMxN r(*this);
  r += m;
  return r;
}

MatrixMxN MatrixMxN::operator-(const MatrixMxN& m) const {
  MatrixMxN r(*this);
  r -= m;
  return r;
}

MatrixMxN& MatrixMxN::operator+=(const MatrixMxN& m) {
  checkOperand(m, "+");
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) Get(i, j) += m.Get(i, j);
  return *this;
}

MatrixMxN& MatrixMxN::operator-=(const MatrixMxN& m) {
  checkOperand(m, "-");
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) Get(i, j) -= m.Get(i, j);
  return *this;
}

MatrixMxN& MatrixMxN::operator*=(const MatrixMxN& m) {
  // The product is finished before the old block is released, so m may be this matrix itself.
  MatrixMxN product = *this * m;
  delete[] data;
  data = product.data;
  rows = product.rows;
  cols = product.cols;
  // The block now belongs to this matrix; without clearing the pointer, the destructor of product
  // would free it too.
  product.data = nullptr;
  return *this;
}

MatrixMxN MatrixMxN::Zeros(int r, int c) { return MatrixMxN(r, c); }

MatrixMxN MatrixMxN::Ones(int r, int c) {
  MatrixMxN m(r, c);
  for (long k = 0; k < m.size(); ++k) m.data[k] = 1;
  return m;
}

MatrixMxN MatrixMxN::Identity(int n) {
  MatrixMxN m(n, n);
  for (int i = 0; i < n; ++i) m.Get(i, i) = 1;
  return m;
}

MatrixMxN MatrixMxN::Transpose(const MatrixMxN& m) {
  MatrixMxN t(m.cols, m.rows);
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) t.Get(j, i) = m.Get(i, j);
  return t;
}

void MatrixMxN::multiplyInto(MatrixMxN& out, const MatrixMxN& a, const MatrixMxN& b) {
  checkProduct(a, b);
  if (out.rows != a.rows || out.cols != b.cols)
    throw std::invalid_argument("matrix product of " + shape(a) + " and " + shape(b) + " into " + shape(out));
  // Writing into an operand would overwrite elements that later sums still have to read.
  if (&out == &a || &out == &b) throw std::invalid_argument("matrix product into one of its operands");
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < b.cols; ++j) {
      float s = 0;
      for (int k = 0; k < a.cols; ++k) s += a.Get(i, k) * b.Get(k, j);
      out.Get(i, j) = s;
    }
}

void MatrixMxN::addInto(MatrixMxN& out, const MatrixMxN& a, const MatrixMxN& b) {
  a.checkOperand(b, "+");
  if (out.rows != a.rows || out.cols != a.cols)
    throw std::invalid_argument("matrix sum of " + shape(a) + " and " + shape(b) + " into " + shape(out));
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) out.Get(i, j) = a.Get(i, j) + b.Get(i, j);
}

MatrixMxN operator*(const MatrixMxN& a, const MatrixMxN& b) {
  // Checked ahead of the allocation, so mismatched operands never cause a result block to be
  // reserved.
  checkProduct(a, b);
  MatrixMxN r(a.rows, b.cols);
  MatrixMxN::multiplyInto(r, a, b);
  return r;
}

MatrixMxN operator*(float s, const MatrixMxN& m) {
  MatrixMxN r(m);
  for (int i = 0; i < r.rows; ++i)
    for (int j = 0; j < r.cols; ++j) r.Get(i, j) *= s;
  return r;
}

MatrixMxN operator*(const MatrixMxN& m, float s) { return s * m; }

std::ostream& operator<<(std::ostream& os, const MatrixMxN&) { return os; }
