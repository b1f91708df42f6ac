// Cost of one planning call with all 22 players and the ball on the pitch.
#include <benchmark/benchmark.h>

#include "agent/omniMidLevelSkill.h"
#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Puts the feet on the ground, 0.1 to either side of the body in y, with the body at height 0.4.
void place(Player* p, float x, float y) {
  p->position = Vector3f(x, y, 0.4f);
  p->leftFoot.position = Vector3f(x, y + 0.1f, 0);
  p->rightFoot.position = Vector3f(x, y - 0.1f, 0);
  p->confidence = 1;
}

void BM_PathPlanningToTarget(benchmark::State& state) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setUnum(6);
  for (int i = 1; i <= 11; ++i) {
    // Teammates run from x = -9 to 1 with y cycling through 0, 1 and -1. Opponents stand at x =
    // 0.5 to 5.5 with y between -0.5 and 0.4, around the straight line from the origin to the
    // target (6, 0).
    place(ws.getTovariansPlayer(i), -10.0f + i, (i % 3) - 1.0f);
    place(ws.getOpponentPlayer(i), 0.5f * i, 0.3f * (i % 4) - 0.5f);
  }
  ws.me->position = Vector3f(0, 0, 0.45f);
  ws.myPosition = Vector(0, 0);
  ws.ballPosition = Vector(1.5f, 0.1f);
  omniMidLevelSkill planner;
  for (auto _ : state) {
    // One planner serves all iterations, so anything it keeps between calls carries over.
    Vector p = planner.pathPlanningtotarget(Vector(6, 0), 0, 0.2f, true, true, true, Circle(Vector(3, 1), 0.3f));
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PathPlanningToTarget);

}  // namespace

BENCHMARK_MAIN();
