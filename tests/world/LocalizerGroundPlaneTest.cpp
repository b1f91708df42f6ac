#include <gtest/gtest.h>

#include <gsl/gsl_linalg.h>

#include <cmath>
#include <random>
#include <vector>

#include "world/LocalizerV2.h"

namespace {

// Points around a plane with the given normal, centred: rows of three.
std::vector<double> centredCloud(const double normal[3], double spreadU, double spreadV, double noise, int n,
                                 unsigned seed) {
  // Two directions in the plane.
  double u[3] = {normal[1], -normal[0], 0};
  if (std::fabs(u[0]) + std::fabs(u[1]) < 1e-9) u[0] = 1, u[1] = 0, u[2] = 0;
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& c : u) c /= lu;
  const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                       normal[0] * u[1] - normal[1] * u[0]};
  std::mt19937 gen(seed);
  std::normal_distribution<double> g(0, 1);
  std::vector<double> rows;
  double mean[3] = {};
  for (int i = 0; i < n; ++i) {
    const double a = spreadU * g(gen), b = spreadV * g(gen), c = noise * g(gen);
    for (int k = 0; k < 3; ++k) {
      rows.push_back(a * u[k] + b * v[k] + c * normal[k]);
      mean[k] += rows.back() / n;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) rows[3 * i + k] -= mean[k];
  return rows;
}

// The right singular vector of the least singular value, as the localiser took it before.
void svdAxis(std::vector<double> rows, double N[3]) {
  const size_t n = rows.size() / 3;
  gsl_matrix_view A = gsl_matrix_view_array(rows.data(), n, 3);
  gsl_matrix* V = gsl_matrix_alloc(3, 3);
  gsl_vector* S = gsl_vector_alloc(3);
  gsl_vector* work = gsl_vector_alloc(3);
  gsl_linalg_SV_decomp(&A.matrix, V, S, work);
  for (int k = 0; k < 3; ++k) N[k] = gsl_matrix_get(V, k, 2);
  gsl_matrix_free(V);
  gsl_vector_free(S);
  gsl_vector_free(work);
}

// Ground points seen from heads at several tilts: the same normal as the decomposition (up to its
// sign, which the caller sets), from a few points to many, flat to noisy.
TEST(LocalizerGroundPlane, ScatterAxisEqualsTheDecomposition) {
  const struct {
    double normal[3];
    double spreadU, spreadV, noise;
    int n;
  } clouds[] = {
      {{0, 0, 1}, 2, 1, 0.01, 3},          {{0.1, -0.2, 0.97}, 3, 2, 0.02, 12},
      {{0.6, 0.1, 0.79}, 5, 0.5, 0.005, 60}, {{-0.3, 0.7, 0.64}, 1, 1, 0.1, 500},
      {{0.01, 0.02, 1}, 10, 4, 0, 2000},     {{0.9, -0.4, 0.1}, 0.3, 0.2, 0.001, 40},
  };
  unsigned seed = 1;
  for (const auto& c : clouds) {
    const double len = std::sqrt(c.normal[0] * c.normal[0] + c.normal[1] * c.normal[1] + c.normal[2] * c.normal[2]);
    const double normal[3] = {c.normal[0] / len, c.normal[1] / len, c.normal[2] / len};
    const std::vector<double> rows = centredCloud(normal, c.spreadU, c.spreadV, c.noise, c.n, seed++);
    double N[3], ref[3];
    ASSERT_TRUE(LocalizerV2::least_scatter_axis(rows.data(), rows.size() / 3, N)) << c.n;
    svdAxis(rows, ref);
    const double sign = N[0] * ref[0] + N[1] * ref[1] + N[2] * ref[2] < 0 ? -1 : 1;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(N[k], sign * ref[k], 1e-12) << c.n << " " << k;
  }
}

// Where the least two eigenvalues lie close, the normal is ill defined: the caller keeps the
// decomposition: a line of points, points alike in every direction, no points, one point repeated.
TEST(LocalizerGroundPlane, ScatterAxisDeclinesNearlyCollinearPoints) {
  const double up[3] = {0, 0, 1};
  double N[3];
  const std::vector<double> line = centredCloud(up, 5, 1e-3, 1e-3, 50, 7);
  EXPECT_FALSE(LocalizerV2::least_scatter_axis(line.data(), line.size() / 3, N));
  const std::vector<double> star = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
  EXPECT_FALSE(LocalizerV2::least_scatter_axis(star.data(), 6, N));
  EXPECT_FALSE(LocalizerV2::least_scatter_axis(nullptr, 0, N));
  const std::vector<double> same(30, 0.0);
  EXPECT_FALSE(LocalizerV2::least_scatter_axis(same.data(), 10, N));
}

}  // namespace
