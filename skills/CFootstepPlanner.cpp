/*
 * Holds the footstep queue of a walk and derives foot positions from it. Slots have fixed roles: 1
 * is the previous step, 2 the current and 3 the next, so removing the front step moves the roles
 * on by one. An index past the end reads the last step, while an empty queue throws, so it must be
 * filled first. References and pointers handed out point into the vector and can go stale when
 * steps are added or removed.
 */
#include "skills/CFootstepPlanner.h"

#include <stdexcept>

#include "geometry/Bezier.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "world/WorldState.h"

namespace {

const double kTimeTolerance = 0.0001;

}  // namespace

CFootstepPlanner::CFootstepPlanner(OmniWalkPrevCtrl* w)
    : finished(false),
      walk(w),
      worldState(&Singleton<WorldState>::getInstance()),
      model(&Singleton<AgentModel>::getInstance()) {
  // Room for a long approach, so that refilling the queue allocates nothing.
  steps.reserve(64);
}

CFootstepPlanner::~CFootstepPlanner() = default;

Vector3f CFootstepPlanner::GetLastSwing(float) { return Vector3f(0, 0, 0); }

void CFootstepPlanner::Add(const CFootstep& f) { steps.push_back(f); }

void CFootstepPlanner::Insert(const CFootstep& f, unsigned int i) {
  if (i >= steps.size())
    steps.push_back(f);
  else
    steps.insert(steps.begin() + i, f);
}

void CFootstepPlanner::Remove() {
  if (!steps.empty()) steps.erase(steps.begin());
}

void CFootstepPlanner::Remove(unsigned int i) {
  if (i < steps.size()) steps.erase(steps.begin() + i);
}

// Both ends are included: Remove(1, 3) erases three steps, each time at a, because the later ones
// shift down.
void CFootstepPlanner::Remove(unsigned int a, unsigned int b) {
  if (b < a) return;
  for (unsigned int n = b - a + 1; n > 0 && a < steps.size(); --n) steps.erase(steps.begin() + a);
}

CFootstep& CFootstepPlanner::GetFootstep(unsigned int i) {
  if (steps.empty()) throw std::out_of_range("CFootstepPlanner: empty footstep queue");
  return i < steps.size() ? steps[i] : steps.back();
}

CFootstep& CFootstepPlanner::GetPrevious() { return GetFootstep(steps.size() == 1 ? 0 : 1); }

CFootstep& CFootstepPlanner::GetCurrent() { return GetFootstep(2); }

CFootstep& CFootstepPlanner::GetNext() { return GetFootstep(3); }

CFootstep& CFootstepPlanner::GetLast() {
  if (steps.empty()) throw std::out_of_range("CFootstepPlanner: empty footstep queue");
  return steps.back();
}

float CFootstepPlanner::GetTotalDuration(int i) const {
  float sum = 0;
  for (std::size_t k = i < 0 ? 0 : static_cast<std::size_t>(i); k < steps.size(); ++k) sum += steps[k].duration;
  return sum;
}

int CFootstepPlanner::GetFootstepPosT(float t, int i) const {
  const int size = static_cast<int>(steps.size());
  if (static_cast<double>(t) < -kTimeTolerance || i >= size || i < 0) return i - 1;
  double rest = t;
  int k = i;
  for (;;) {
    rest -= steps[k].duration;
    // A time that ends a step exactly, or up to 0.0001 s short of it, belongs to the next step, so
    // rounding does not hold the walk back.
    if (rest < -kTimeTolerance || k + 1 >= size) return k;
    ++k;
  }
}

CFootstep& CFootstepPlanner::GetFootstepT(float t, int i) {
  // An index before the queue (-1) reads as past its end: the last footstep.
  return GetFootstep(static_cast<unsigned int>(GetFootstepPosT(t, i)));
}

// Searches backwards from i itself; an i past the end starts at the last step. Callers must handle
// the null result when no step uses that foot.
CFootstep* CFootstepPlanner::previousOf(int i, int foot) {
  if (steps.empty() || i < 0) return nullptr;
  for (int k = i < static_cast<int>(steps.size()) ? i : static_cast<int>(steps.size()) - 1; k >= 0; --k)
    if (steps[k].foot == foot) return &steps[k];
  return nullptr;
}

CFootstep* CFootstepPlanner::GetPreviousLeft(int i) { return previousOf(i, 1); }

CFootstep* CFootstepPlanner::GetPreviousRight(int i) { return previousOf(i, 0); }

Vector3f CFootstepPlanner::swingCurve(float t, float height) {
  const CFootstep& previous = GetFootstep(1);
  // A double-support step has no single stance foot, so the swing starts from the step before it.
  const Vector3f start = previous.foot == 2 ? GetFootstep(0).position : previous.position;
  const Vector3f end = GetNext().position;
  Vector3f middle = Vector3f::determineMidpoint(start, end);
  middle.z = height;
  const Bezier curve(start, middle, end, GetCurrent().duration);
  return curve.getQuadraticPosition(t);
}

float CFootstepPlanner::liftSpan() {
  const float duration = GetCurrent().duration;
  return static_cast<float>(0.95 * duration - 0.5f * duration);
}

Vector3f CFootstepPlanner::trailingLift(float t, double height) {
  Vector3f p = GetFootstep(1).position;
  const float h = 0.5f * GetCurrent().duration;
  if (t < h) return p;
  // Rises linearly from half the step to 95 % of it: a 0.2 s step starts lifting at 0.1 and
  // reaches the height at 0.19. There is no cap, so later times go slightly higher.
  p.z = static_cast<float>((t - h) * (height / liftSpan()));
  return p;
}
