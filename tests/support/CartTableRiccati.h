#ifndef TESTS_SUPPORT_CARTTABLERICCATI_H
#define TESTS_SUPPORT_CARTTABLERICCATI_H

#include <vector>

namespace testing_support {

// An independent reproduction of a ZMP preview controller design on the
// cart-table model (jerk input, ZMP = x - zc/g * acceleration), with the
// tracking error integrated into the state:
//   At = [[1, C A], [0, A]], Bt = [C B; B], Q = diag(q, 0, 0, 0), weight r.
// The discrete Riccati equation is iterated from P = Q until P changes by less
// than 1e-12 relative.
struct CartTableDesign {
  double Kp[4];     // (r + Bt'P Bt)^-1 Bt'P At: integral gain, then state gains
  double Ac[4][4];  // At - Bt Kp
  double Bp[4];     // Bt
  double Xp[4];     // -Ac' P (1, 0, 0, 0)'
  double cl;        // (r + Bt'P Bt)^-1
  int iterations;

  // Preview gains: G[0] = -Kp[0]; G[j] = cl * Bp . X_j, X_1 = Xp, X_j+1 = Ac' X_j.
  std::vector<double> previewGains(int count) const;
};

CartTableDesign solveCartTableDesign(double dt, double zc, double g, double q = 1, double r = 1e-6);

}  // namespace testing_support

#endif
