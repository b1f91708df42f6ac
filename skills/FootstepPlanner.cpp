/*
 * Keeps the footstep queue and the geometry that the concrete planners share. Planners fill the
 * queue through addStartSteps(), takeOverLead(), addPlainSteps() or Add(), and dropping the front
 * footstep shifts the roles of previous, current and next by one. The swing and yaw helpers read
 * those roles by index, so they need at least four footsteps and throw on a shorter queue.
 * References and pointers into the queue last only until it changes.
 */
#include "skills/FootstepPlanner.h"

#include <stdexcept>

#include "geometry/Angle.h"
#include "geometry/Bezier.h"
#include "geometry/MathUtils.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/JointId.h"
#include "skills/WalkEngine.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Absorbs the rounding left over when float durations are subtracted one by one from a time.
const double kQueueTimeTolerance = 0.0001;

}  // namespace

FootstepPlanner::FootstepPlanner(WalkEngine* e) : finished(false), engine(e) {
  // Room for the look-ahead at the shortest period, so that refilling the
  // queue allocates nothing.
  steps.reserve(160);
}

FootstepPlanner::~FootstepPlanner() = default;

void FootstepPlanner::Insert(const Footstep& f, unsigned int i) {
  if (i >= steps.size())
    steps.push_back(f);
  else
    steps.insert(steps.begin() + i, f);
}

void FootstepPlanner::Remove() {
  if (!steps.empty()) steps.erase(steps.begin());
}

void FootstepPlanner::Remove(unsigned int i) {
  if (i < steps.size()) steps.erase(steps.begin() + i);
}

void FootstepPlanner::Remove(unsigned int a, unsigned int b) {
  if (b < a) return;
  // Each erase moves the following footstep down to index a, so the index stays put: a = 3 and b =
  // 5 erase three times at 3.
  for (unsigned int n = b - a + 1; n > 0 && a < steps.size(); --n) steps.erase(steps.begin() + a);
}

Footstep& FootstepPlanner::GetLast() {
  if (steps.empty()) throw std::out_of_range("FootstepPlanner: empty footstep queue");
  return steps.back();
}

float FootstepPlanner::GetTotalDuration(int i) const {
  float sum = 0;
  for (std::size_t k = i < 0 ? 0 : static_cast<std::size_t>(i); k < steps.size(); ++k) sum += steps[k].duration;
  return sum;
}

// Walks forward from i, using up t. With durations of 0.5 from i = 2 on, t = 0.4 gives 2, while t
// = 0.5 leaves a rest of 0 and gives 3. Footsteps of zero duration are passed over unless they are
// last. A time before the start, or an i outside the queue, gives i - 1, which can be -1 or past
// the end; GetFootstepT() turns those into exceptions.
int FootstepPlanner::GetFootstepPosT(float t, int i) const {
  const int size = static_cast<int>(steps.size());
  if (static_cast<double>(t) < -kQueueTimeTolerance || i >= size || i < 0) return i - 1;
  double rest = t;
  int k = i;
  for (;;) {
    rest -= steps[k].duration;
    if (rest < -kQueueTimeTolerance) return k;
    if (++k >= size) return size - 1;
  }
}

Footstep& FootstepPlanner::GetFootstepT(float t, int i) {
  const int k = GetFootstepPosT(t, i);
  if (k < 0) throw std::out_of_range("FootstepPlanner: time before the queue");
  return steps.at(static_cast<unsigned int>(k));
}

Footstep* FootstepPlanner::previousOf(int i, int foot) {
  if (steps.empty() || i < 0) return nullptr;
  // An index past the end starts the search at the last footstep.
  for (int k = i < static_cast<int>(steps.size()) ? i : static_cast<int>(steps.size()) - 1; k >= 0; --k)
    if (steps[k].foot == foot) return &steps[k];
  return nullptr;
}

Footstep* FootstepPlanner::GetPreviousLeft(int i) { return previousOf(i, 1); }

Footstep* FootstepPlanner::GetPreviousRight(int i) { return previousOf(i, 0); }

void FootstepPlanner::addStartSteps(float turn, float period) {
  // The feet stand 0.11 m apart. The foot that swings first is placed second, so that it has moved
  // to index 0 when the first single support becomes current; swingCurve() looks for it there.
  const Vector3f right(0, -0.055f, 0), left(0, 0.055f, 0), both(0, 0, 0);
  if (turn >= 0) {
    Add(Footstep(right, 0, 0, 0, -1));
    Add(Footstep(left, 0, 0, 1, -1));
    Add(Footstep(both, 0, period, 2, -1));
    Add(Footstep(right, 0, period, 0, -1));
  } else {
    Add(Footstep(left, 0, 0, 1, -1));
    Add(Footstep(right, 0, 0, 0, -1));
    Add(Footstep(both, 0, period, 2, -1));
    Add(Footstep(left, 0, period, 1, -1));
  }
}

void FootstepPlanner::takeOverLead() {
  FootstepPlanner& from = *engine->currentPlanner;
  // Reading all four before Clear() also means that a lead shorter than four throws while the own
  // queue is still intact.
  const Footstep lead[4] = {from.GetFootstep(0), from.GetFootstep(1), from.GetFootstep(2), from.GetFootstep(3)};
  Clear();
  for (const Footstep& f : lead) Add(f);
}

Vector3f FootstepPlanner::swingCurve(float t, float apex) {
  const Footstep& previous = GetPrevious();
  // A previous footstep on both feet has no position of its own for the swinging foot, so the
  // swing starts from the footstep before it.
  const Vector3f start = previous.foot == 2 ? GetFootstep(0).position : previous.position;
  const Vector3f end = GetNext().position;
  // The curve is only pulled toward this point: between two footsteps on the ground, an apex of
  // 0.1 lifts the foot to 0.05 m halfway.
  Vector3f middle = Vector3f::determineMidpoint(start, end);
  middle.z = apex;
  const Bezier curve(start, middle, end, GetCurrent().duration);
  return curve.getQuadraticPosition(t);
}

// The two feet get opposite yaws. With a = 0, b = 10 and a positive turn, theta is 5 degrees
// halfway; if the left foot supports, the support yaw is 5 degrees and the swing yaw -5, and if
// the right one does, the signs swap.
float FootstepPlanner::footYaw(float t, float a, float b, float turn, bool support) {
  const Footstep& current = GetCurrent();
  const float theta = MathUtils::lerp(t, 0, current.duration, a, b);
  const float s = turn < 0 ? -theta : theta;
  const bool leftSupports = current.foot == 1;
  const float yaw = (leftSupports == support) ? s : -s;
  return yaw * kPiFloat / 180;
}

void FootstepPlanner::ComputeRelativePosition(Vector& left, Vector& right, Vector&, Vector& ball) {
  const Footstep& current = GetCurrent();
  const Footstep& previous = GetPrevious();
  // Whichever foot is current, the previous footstep is taken as the other one, so this fits only
  // while the two alternate.
  const Footstep& l = current.foot == 1 ? current : previous;
  const Footstep& r = current.foot == 1 ? previous : current;
  const Vector lp(l.position.x, l.position.y), rp(r.position.x, r.position.y);
  const Vector m = (lp + rp) / 2;
  left = lp - m;
  right = rp - m;

  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Joint* hipL = model.getJoint(LLEG1);
  const Joint* hipR = model.getJoint(RLEG1);
  // A missing hip joint counts as the origin.
  const Vector3f hl = hipL ? hipL->getPosition() : Vector3f(0, 0, 0);
  const Vector3f hr = hipR ? hipR->getPosition() : Vector3f(0, 0, 0);
  const Vector3f h = Vector3f::determineMidpoint(hl, hr);
  Vector b = ws.ballPosition - Vector(h.x, h.y);
  // The field frame's y runs against the walk frame's.
  b.y = -b.y;
  // The mirroring has to come before the rotation, as swapping the two would give a different
  // vector.
  const Player* me = ws.getMe();
  b.rotate(me ? me->orientation : 0.0f);
  ball = b;
}

Vector3f FootstepPlanner::GetDribbleSupportPosition(float t, int i) {
  const Vector3f p = GetFootstepT(t, i).position;
  const Vector3f q = p + Vector3f(0, 0, -0.022f);
  // The time windows come from the current footstep even when i names another one. With D = 2 s
  // the full dip lasts from 0.6 s to 1.4 s.
  const float D = GetCurrent().duration;
  if (t >= 0 && t <= 0.3f * D) return MathUtils::lerp(t, 0, D, p, q);
  if (t > 0.7f * D && t <= D) return MathUtils::lerp(t, 0, D, q, p);
  return q;
}

void FootstepPlanner::addPlainSteps(int count, float period) {
  for (int n = 0; n < count; ++n) {
    // A copy, since Add() may move the storage. From a right footstep at (1.0, -0.055) the loop
    // adds a left one at (1.2, 0.055), then a right one at (1.4, -0.055); after a footstep on both
    // feet it adds nothing.
    const Footstep L = GetLast();
    const float x = L.position.x + 0.2f;
    if (L.foot == 0)
      Add(Footstep(Vector3f(x, L.position.y + 0.11f, 0), 0, period, 1, -1));
    else if (L.foot == 1)
      Add(Footstep(Vector3f(x, L.position.y - 0.11f, 0), 0, period, 0, -1));
  }
}
