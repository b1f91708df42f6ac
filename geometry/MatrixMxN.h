#ifndef GEOMETRY_MATRIXMXN_H
#define GEOMETRY_MATRIXMXN_H

#include <cassert>
#include <ostream>

// A float matrix sized at run time, with value semantics. Its elements are
// one block, row by row. Assigning a matrix of the same shape copies values
// into the existing storage, so references taken with Get stay valid; the
// per-cycle code keeps matrices as members and uses the *Into forms, which
// allocate nothing.
class MatrixMxN {
 public:
  int rows;
  int cols;

  // Negative dimensions (negative columns with at least one row) throw
  // std::bad_array_new_length.
  MatrixMxN(int rows, int cols);
  MatrixMxN(const MatrixMxN& m);
  MatrixMxN(MatrixMxN&& m) noexcept;
  ~MatrixMxN();
  MatrixMxN& operator=(const MatrixMxN& m);

  // Storage for the current shape.
  void AllocArrays();

  float& Get(int i, int j) {
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    return data[static_cast<long>(i) * cols + j];
  }
  float Get(int i, int j) const {
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    return data[static_cast<long>(i) * cols + j];
  }
  void Set(int i, int j, float v) { Get(i, j) = v; }

  // The operand of + - += -= must have at least this matrix's rows and
  // columns; the product needs a.cols == b.rows. Otherwise they throw
  // std::invalid_argument.
  MatrixMxN operator+(const MatrixMxN& m) const;
  MatrixMxN operator-(const MatrixMxN& m) const;
  MatrixMxN& operator+=(const MatrixMxN& m);
  MatrixMxN& operator-=(const MatrixMxN& m);
  MatrixMxN& operator*=(const MatrixMxN& m);

  static MatrixMxN Zeros(int rows, int cols);
  static MatrixMxN Ones(int rows, int cols);
  static MatrixMxN Identity(int n);
  static MatrixMxN Transpose(const MatrixMxN& m);

  // out = a * b, out = a + b: out must already have the result's shape and
  // must not be an operand (std::invalid_argument otherwise).
  static void multiplyInto(MatrixMxN& out, const MatrixMxN& a, const MatrixMxN& b);
  static void addInto(MatrixMxN& out, const MatrixMxN& a, const MatrixMxN& b);

 private:
  long size() const { return static_cast<long>(rows) * cols; }
  void checkOperand(const MatrixMxN& m, const char* op) const;

  float* data;
};

MatrixMxN operator*(const MatrixMxN& a, const MatrixMxN& b);
MatrixMxN operator*(float s, const MatrixMxN& m);
MatrixMxN operator*(const MatrixMxN& m, float s);
// Writes nothing.
std::ostream& operator<<(std::ostream& os, const MatrixMxN& m);

#endif
