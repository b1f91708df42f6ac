/*
 * Computes preview controller gains by iterating a Riccati equation to its fixed point. The solver
 * builds the model extended by the error sum, repeats the update of P, and derives the gains from
 * the final P. It works in long double and rounds to double when filling the result. previewGains
 * then unrolls the gain sequence from those stored fields, so it needs a solved design.
 */
#include "CartTableRiccati.h"

#include <cmath>

namespace testing_support {

namespace {

using Real = long double;

}  // namespace

// x is multiplied by the transpose of Ac once per gain, hence the index order Ac[i][r]. A count of
// 1 gives just -Kp[0], and zero or less an empty list.
std::vector<double> CartTableDesign::previewGains(int count) const {
  std::vector<double> g;
  if (count <= 0) return g;
  g.push_back(-Kp[0]);
  Real x[4] = {Xp[0], Xp[1], Xp[2], Xp[3]};
  for (int j = 1; j < count; ++j) {
    Real dot = 0;
    for (int i = 0; i < 4; ++i) dot += static_cast<Real>(Bp[i]) * x[i];
    g.push_back(static_cast<double>(cl * dot));
    Real next[4];
    for (int r = 0; r < 4; ++r) {
      next[r] = 0;
      for (int i = 0; i < 4; ++i) next[r] += static_cast<Real>(Ac[i][r]) * x[i];
    }
    // Copied back only when next is complete, because each of its rows needs the whole old x.
    for (int r = 0; r < 4; ++r) x[r] = next[r];
  }
  return g;
}

CartTableDesign solveCartTableDesign(double dtIn, double zc, double g, double q, double r) {
  const Real dt = dtIn;
  // Exact motion over one step with constant jerk, the state being position, velocity and
  // acceleration. For dt = 0.1, B is about (0.000167, 0.005, 0.1).
  const Real A[3][3] = {{1, dt, dt * dt / 2}, {0, 1, dt}, {0, 0, 1}};
  const Real B[3] = {dt * dt * dt / 6, dt * dt / 2, dt};
  // With zc = 0.981 and g = 9.81 the last entry is -0.1.
  const Real C[3] = {1, 0, -static_cast<Real>(zc) / g};

  Real At[4][4] = {};
  Real Bt[4] = {};
  // State 0 sums the output error: it keeps its old value and gains the output of the next step, C
  // A x + C B u.
  At[0][0] = 1;
  for (int j = 0; j < 3; ++j) {
    Real ca = 0;
    for (int i = 0; i < 3; ++i) ca += C[i] * A[i][j];
    At[0][j + 1] = ca;
    for (int i = 0; i < 3; ++i) At[i + 1][j + 1] = A[i][j];
  }
  for (int i = 0; i < 3; ++i) Bt[0] += C[i] * B[i];
  for (int i = 0; i < 3; ++i) Bt[i + 1] = B[i];

  Real P[4][4] = {};
  P[0][0] = q;
  Real K[4] = {};
  Real s = 0;
  int it = 0;
  // Sets K and s from the given P. The update below uses K, so this has to run first in each
  // round.
  auto gain = [&](const Real (&p)[4][4]) {
    Real pb[4];
    for (int i = 0; i < 4; ++i) {
      pb[i] = 0;
      for (int j = 0; j < 4; ++j) pb[i] += p[i][j] * Bt[j];
    }
    s = r;
    for (int i = 0; i < 4; ++i) s += Bt[i] * pb[i];
    for (int j = 0; j < 4; ++j) {
      Real v = 0;
      for (int i = 0; i < 4; ++i) v += pb[i] * At[i][j];  // (P Bt)' At = Bt' P At
      K[j] = v / s;
    }
  };
  for (it = 1; it < 100000; ++it) {
    gain(P);
    // P' = Q + At' P (At - Bt K)
    Real closed[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) closed[i][j] = At[i][j] - Bt[i] * K[j];
    Real pc[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        pc[i][j] = 0;
        for (int k = 0; k < 4; ++k) pc[i][j] += P[i][k] * closed[k][j];
      }
    Real next[4][4];
    Real change = 0, size = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        next[i][j] = (i == 0 && j == 0) ? q : 0;
        for (int k = 0; k < 4; ++k) next[i][j] += At[k][i] * pc[k][j];
      }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        // The recursion drifts from symmetry by rounding only; keep it exact.
        Real v = (next[i][j] + next[j][i]) / 2;
        // Measured against the old P, which the loop after this one overwrites.
        change = std::fmax(change, std::fabs(v - P[i][j]));
        size = std::fmax(size, std::fabs(v));
      }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) P[i][j] = (next[i][j] + next[j][i]) / 2;
    // Relative to the largest entry, so the scale of q does not matter. Without convergence the
    // loop ends with it at 100000.
    if (change <= 1e-12L * size) break;
  }
  // P has changed since the last call, so K and s are computed again to match it.
  gain(P);

  CartTableDesign d{};
  d.iterations = it;
  d.cl = static_cast<double>(1 / s);
  for (int j = 0; j < 4; ++j) d.Kp[j] = static_cast<double>(K[j]);
  for (int i = 0; i < 4; ++i) {
    d.Bp[i] = static_cast<double>(Bt[i]);
    for (int j = 0; j < 4; ++j) d.Ac[i][j] = static_cast<double>(At[i][j] - Bt[i] * K[j]);
  }
  for (int i = 0; i < 4; ++i) {
    Real v = 0;
    for (int k = 0; k < 4; ++k) {
      // (Ac' P e1)_i = sum_k Ac[k][i] * P[k][0]
      v += (At[k][i] - Bt[k] * K[i]) * P[k][0];
    }
    d.Xp[i] = static_cast<double>(-v);
  }
  return d;
}

}  // namespace testing_support
