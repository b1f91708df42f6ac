// Self-localiser cycles over synthetic perceptions written straight into the world state.
#include <benchmark/benchmark.h>

#include "geometry/Singleton.h"
#include "world/Field.h"
#include "world/LocalizerV2.h"
#include "world/WorldState.h"

namespace {

WorldState& ws() { return Singleton<WorldState>::getInstance(); }

// A head at `head` with the pitch's axes sees a pitch point p at p - head.
void seePoint(LandMark* l, const Vector3f& head) {
  const Vector3f p = (l->position - head).toPolar();
  if (l->name[0] == 'F')
    ws().setFlagRelativePosition(l->name, p.x, p.y, p.z);
  else
    ws().setGoalRelativePosition(l->name, p.x, p.y, p.z);
}

void seeLine(const Vector3f& a, const Vector3f& b, const Vector3f& head) {
  const Vector3f p = (a - head).toPolar(), q = (b - head).toPolar();
  ws().setRelativeLine(p.x, p.y, p.z, q.x, q.y, q.z);
}

void reset() {
  ws().setSide("left");
  ws().resetSeenFlags();
  ws().clearRelativeLine();
}

// Head at (10, 0) looking along +x: both far corner flags, both posts, goal and box lines.
void visionScene(bool landmarks) {
  reset();
  const Vector3f head(10, 0, 0.55f);
  if (landmarks)
    for (LandMark* l : ws().landmarks)
      if (l->position.x > 0) seePoint(l, head);
  seeLine(Vector3f(15, -8, 0), Vector3f(15, 8, 0), head);
  seeLine(Vector3f(13.2f, -3, 0), Vector3f(13.2f, 3, 0), head);
  seeLine(Vector3f(13.2f, -3, 0), Vector3f(15, -3, 0), head);
  seeLine(Vector3f(13.2f, 3, 0), Vector3f(15, 3, 0), head);
}

void BM_BlindCycle(benchmark::State& state) {
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  reset();
  for (auto _ : state) loc.run();
}
BENCHMARK(BM_BlindCycle);

void BM_FindXyCycle(benchmark::State& state) {
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  visionScene(true);
  for (auto _ : state) loc.run();
  state.counters["success"] = loc.state == LocalizerV2::SUCCESS;
}
BENCHMARK(BM_FindXyCycle);

// No landmark and a last pose far away: all four searches run to their end.
void BM_GuessXyWorstCycle(benchmark::State& state) {
  LocalizerV2& loc = Singleton<LocalizerV2>::getInstance();
  loc.prelim_head_to_pitch = Matrix4D::translation(-10, 5, 0.55f);
  loc.commit_everything();
  visionScene(false);
  for (auto _ : state) loc.run();
  state.counters["state"] = loc.state;
}
BENCHMARK(BM_GuessXyWorstCycle);

// Near line ends and flags: several hundred weighted ground markers.
void BM_FieldUpdateWeighted(benchmark::State& state) {
  reset();
  const Vector3f head(14.5f, 9.5f, 0.55f);
  for (LandMark* l : ws().landmarks)
    if (l->position.x == 15 && l->position.y == 10) seePoint(l, head);
  for (int i = 0; i < 4; ++i)
    seeLine(Vector3f(14.0f + 0.2f * i, 9.0f, 0), Vector3f(14.0f + 0.2f * i, 10, 0), head);
  Field& field = Singleton<Field>::getInstance();
  for (auto _ : state) field.update();
  state.counters["weighted"] = static_cast<double>(field.weighted_ground_markers.size());
}
BENCHMARK(BM_FieldUpdateWeighted);

}  // namespace

BENCHMARK_MAIN();
