// Triangle search of the strategic positioning: one query per player and cycle
// on the play-on formation's triangulation.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "form/delaunay_triangulation.h"
#include "strategy/Strategy.h"

namespace {

const Strategy& strategy() {
  static std::unique_ptr<Strategy> s = std::make_unique<Strategy>();
  return *s;
}

std::vector<rcsc::Vector2D> pitchPoints() {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> x(-15.0, 15.0), y(-10.0, 10.0);
  std::vector<rcsc::Vector2D> points(1024);
  for (auto& p : points) p = rcsc::Vector2D(x(rng), y(rng));
  return points;
}

void BM_FindTriangleContains(benchmark::State& state) {
  const DelaunayTriangulation& dt = *strategy().triangulation[static_cast<int>(state.range(0))];
  std::vector<rcsc::Vector2D> points = pitchPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dt.findTriangleContains(points[i++ & 1023]));
  }
}
// Formation 2 is the play-on formation (14 samples); 6 has the most (27).
BENCHMARK(BM_FindTriangleContains)->Arg(2)->Arg(6);

void BM_FindNearestVertex(benchmark::State& state) {
  const DelaunayTriangulation& dt = *strategy().triangulation[2];
  std::vector<rcsc::Vector2D> points = pitchPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dt.findNearestVertex(points[i++ & 1023]));
  }
}
BENCHMARK(BM_FindNearestVertex);

}  // namespace

BENCHMARK_MAIN();
