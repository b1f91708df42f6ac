/*
 * Tracks a position and its velocity from noisy position measurements. Each accepted measurement
 * first predicts state and covariance into local arrays, then derives the gain from the predicted
 * covariance, and last writes the corrected values back to X and P. Those two members are all that
 * carries over from one measurement to the next; A, H, Q and R are set once by the constructor and
 * only read by the steps here.
 */
#include "geometry/KalmanFilterPV.h"

#include <cmath>

#include "geometry/SimulationCycle.h"

namespace {
// Each position gains one cycle of its velocity, and velocity stays as it is: with a 0.02 s cycle,
// vx = 1 moves x by 0.02.
const float kA[16] = {1, 0, kCycleSecondsFloat, 0, 0, 1, 0, kCycleSecondsFloat, 0, 0, 1, 0, 0, 0, 0, 1};
const float kH[8] = {1, 0, 0, 0, 0, 1, 0, 0};
const float kQ[16] = {1e-8f, 0, 1e-6f, 0, 0, 1e-8f, 0, 1e-6f, 1e-6f, 0, 1e-4f, 0, 0, 1e-6f, 0, 1e-4f};
const float kR[4] = {2e-4f, 0, 0, 2e-4f};

// out (n x m) = a (n x k) * b (k x m)
void mult(float* out, const float* a, const float* b, int n, int k, int m) {
  // The output is written while the inputs are still being read, so out must not overlap a or b.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      float s = 0;
      for (int l = 0; l < k; ++l) s += a[i * k + l] * b[l * m + j];
      out[i * m + j] = s;
    }
}
}  // namespace

KalmanFilterPV::KalmanFilterPV() {
  for (int i = 0; i < 16; ++i) {
    A[i] = kA[i];
    Q[i] = kQ[i];
    // Starting P at the small Q means strong belief in the zero state: the first position gain is
    // about 1e-7 / 2e-4 = 0.0005, so the estimate leaves the origin slowly.
    P[i] = kQ[i];
  }
  for (int i = 0; i < 8; ++i) H[i] = kH[i];
  for (int i = 0; i < 4; ++i) {
    R[i] = kR[i];
    X[i] = 0;
  }
}

void KalmanFilterPV::NewMeasure(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  float xest[4], pest[16], gain[8];
  ComputeXest(xest);
  ComputePest(pest);
  ComputeK(gain, pest);
  UpdateX(gain, xest, x, y);
  UpdateP(gain, pest);
}

void KalmanFilterPV::ComputeXest(float* out) { mult(out, A, X, 4, 4, 1); }

void KalmanFilterPV::ComputePest(float* out) {
  float ap[16], at[16], apat[16];
  mult(ap, A, P, 4, 4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) at[j * 4 + i] = A[i * 4 + j];
  mult(apat, ap, at, 4, 4, 4);
  for (int i = 0; i < 16; ++i) out[i] = apat[i] + Q[i];
}

void KalmanFilterPV::ComputeK(float* gain, float* pest) {
  // The gain is P * Ht * inverse(H * P * Ht + R), with P the predicted covariance; adding the
  // positive diagonal of R keeps the 2x2 matrix invertible.
  float ht[8], pht[8], s[4];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) ht[j * 2 + i] = H[i * 4 + j];
  mult(pht, pest, ht, 4, 4, 2);
  mult(s, H, pht, 2, 4, 2);
  for (int i = 0; i < 4; ++i) s[i] += R[i];
  float det = s[0] * s[3] - s[1] * s[2];
  float inv[4] = {s[3] / det, -s[1] / det, -s[2] / det, s[0] / det};
  mult(gain, pht, inv, 4, 2, 2);
}

void KalmanFilterPV::UpdateX(float* gain, float* xest, float x, float y) {
  float hx[2];
  mult(hx, H, xest, 2, 4, 1);
  // The innovation: how far the measurement lies from the predicted position. The gain spreads it
  // over position and velocity, which is how velocity is learned without being measured.
  float nu0 = x - hx[0], nu1 = y - hx[1];
  for (int i = 0; i < 4; ++i) X[i] = xest[i] + (gain[i * 2] * nu0 + gain[i * 2 + 1] * nu1);
}

void KalmanFilterPV::UpdateP(float* gain, float* pest) {
  float kh[16], ikh[16];
  mult(kh, gain, H, 4, 2, 4);
  // Indices 0, 5, 10 and 15 are the diagonal of a flat 4x4 matrix, so this is I - K * H.
  for (int i = 0; i < 16; ++i) ikh[i] = (i % 5 == 0 ? 1.0f : 0.0f) - kh[i];
  mult(P, ikh, pest, 4, 4, 4);
}

void MatrixSum(float* out, float* a, float* b, int rows, int cols) {
  for (int i = 0; i < rows * cols; ++i) out[i] = 0;
  for (int i = 0; i < rows * cols; ++i) out[i] = a[i] + b[i];
}

void MatrixSub(float* out, float* a, float* b, int rows, int cols) {
  for (int i = 0; i < rows * cols; ++i) out[i] = 0;
  for (int i = 0; i < rows * cols; ++i) out[i] = a[i] - b[i];
}

void MatrixMult(float* out, float* a, float* b, int rowsA, int colsA, int, int colsB) {
  // The products are added onto out, so it has to start at 0; for the same reason out must not
  // share memory with a or b.
  for (int i = 0; i < rowsA * colsB; ++i) out[i] = 0;
  for (int i = 0; i < rowsA; ++i)
    for (int j = 0; j < colsB; ++j)
      for (int k = 0; k < colsA; ++k) out[i * colsB + j] += a[i * colsA + k] * b[k * colsB + j];
}

void MatrixTranspose(float* out, float* in, int rows, int cols) {
  for (int i = 0; i < rows * cols; ++i) out[i] = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) out[j * rows + i] = in[i * cols + j];
}

void MatrixInverse2x2(float* out, float* in, int, int) {
  // All four inputs are copied first, so out may be the same array as in. The determinant must not
  // be 0.
  float a = in[0], b = in[1], c = in[2], d = in[3];
  float det = a * d - b * c;
  out[0] = d / det;
  out[1] = -b / det;
  out[2] = -c / det;
  out[3] = a / det;
}

std::string Matrix2String(float*, int, int) { return std::string(); }
