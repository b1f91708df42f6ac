/*
 * Generates walking footsteps without end from a velocity. ChangeVelocity() and ChangeParams()
 * only store a target; the next Update() calls transition(), which, once the feet allow it, cuts
 * the queue behind the current footstep and adopts the target, and then refill() extends the queue
 * at the velocity now in force. A command that has to wait stays pending, and the walk goes on at
 * the old velocity. The period is the exception: it changes at once and applies to the footsteps
 * added next.
 */
#include "skills/FreeWalkPlanner.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"
#include "skills/WalkEngine.h"

namespace {

const double kLookAhead = 2.1;

// True when a command from o to n must wait while foot c is the current one:
// a reversal or an end of the motion waits while the foot on the side of the
// old motion supports.
bool mustWait(float o, float n, int c) {
  // Going from o = 0.4 to n = -0.4 waits while the left foot (1) is current and passes on the
  // right one (0). Starting from o = 0, or changing speed without changing sign, does not wait.
  const float p = o * n;
  if (p < 0 && n > 0 && c == 0) return true;
  if (p < 0 && n < 0 && c == 1) return true;
  if (p == 0 && o < 0 && c == 0) return true;
  if (p == 0 && o > 0 && c == 1) return true;
  return false;
}

}  // namespace

FreeWalkPlanner::FreeWalkPlanner(WalkEngine* e, float p, Vector3f v)
    : FootstepPlanner(e),
      velocity(v),
      period(p),
      targetVelocity(0, 0, 0),
      velocityChanged(false),
      typeParams{{1.0f, 0.7f, 1.3962634f, 0.11f},
                 {1.3f, 0.7f, 1.3962634f, 0.11f},
                 {1.0f, 0.7f, 1.3962634f, 0.11f},
                 {1.4f, 0.7f, 1.3962634f, 0.11f},
                 // Type 4 has the leg dimensions of types 0 and 2.
                 {1.0f, 0.7f, 1.3962634f, 0.11f}} {}

const float* FreeWalkPlanner::params() const {
  const unsigned int type = engine ? engine->robotType : 0;
  // The unsigned type sends negative values to row 4 as well; without an engine, row 0 is used.
  return typeParams[type < 4 ? type : 4];
}

void FreeWalkPlanner::setPeriod(float p) {
  // A shorter period could never fill the look-ahead.
  if (p >= kCycleSecondsFloat) period = p;
}

bool FreeWalkPlanner::Init(int) {
  finished = false;
  Clear();
  addStartSteps(velocity.z, period);
  // A pending command cannot slip in here: transition() declines while the current footstep is on
  // both feet.
  Update();
  // A command given before the start is not applied.
  velocityChanged = false;
  return true;
}

void FreeWalkPlanner::Update() {
  if (velocityChanged) transition();
  refill();
}

void FreeWalkPlanner::refill() {
  const float* row = params();
  // With a period of 0.2 s, ten footsteps from the current one sum to 2.0 s, so an eleventh is
  // added and the loop stops at 2.2 s.
  while (steps.size() >= 2 && static_cast<double>(GetTotalDuration(2)) <= kLookAhead) {
    const Footstep last = steps.back();
    const float x = last.position.x + velocity.x * period;
    // Sideways motion builds on the same foot's last footstep, two back, while x builds on the
    // other foot's.
    float y = steps[steps.size() - 2].position.y + velocity.y * period;
    const float h = velocity.z * 0.5f;
    // Only one foot carries the turn: 20 degrees puts 10 on each left footstep and 0 on the right
    // ones, and -20 puts -10 on the right ones.
    const float leftTurn = velocity.z >= 0 ? h : 0.0f;
    const float rightTurn = velocity.z >= 0 ? 0.0f : h;
    const std::size_t before = steps.size();
    if (last.foot == 2) {
      const int previousFoot = steps.at(1).foot;
      if (previousFoot == 1)
        Add(Footstep(Vector3f(x, y, 0), 0, period, 0, -1));
      else if (previousFoot == 0)
        Add(Footstep(Vector3f(x, y, 0), 0, period, 1, -1));
    } else if (last.foot == 0) {
      // Keeps the feet from crossing: after a right footstep at y = -0.055 the left one lands at
      // 0.055 or further out.
      y = std::max(y, last.position.y + row[MIN_FOOT_SPREAD]);
      Add(Footstep(Vector3f(x, y, 0), leftTurn, period, 1, -1));
    } else if (last.foot == 1) {
      y = std::min(y, last.position.y - row[MIN_FOOT_SPREAD]);
      Add(Footstep(Vector3f(x, y, 0), rightTurn, period, 0, -1));
    }
    // Both feet carrying at the end and at footstep 1: no foot to add.
    if (steps.size() == before) break;
  }
}

float FreeWalkPlanner::forwardRateLimit() const {
  return static_cast<float>(params()[GAIN_X] * 2.0 / 3.0);
}

void FreeWalkPlanner::transition() {
  if (steps.size() < 3) return;
  const int c = GetCurrent().foot;
  if (c == 2 || GetPrevious().foot == 2) return;
  if (mustWait(velocity.z, targetVelocity.z, c)) return;
  if (mustWait(velocity.y, targetVelocity.y, c)) return;

  // The current footstep is already being walked and stays. With just three footsteps queued the
  // range is empty and nothing is removed.
  Remove(3, GetNumberOfSteps() - 1);
  // A sideways reversal first brings the swing foot back.
  if (velocity.y * targetVelocity.y < 0) Add(Footstep(GetPrevious()));

  // The velocity is overwritten only after the reversal test above, which needs the old sideways
  // value.
  velocity.z = targetVelocity.z;
  // A gain of 1.0 limits the increase to 0.667: from 0 toward 1.0 the walk gets 0.667, and the
  // rest needs another command because the flag is cleared below. Decreases are taken in full.
  const float limX = forwardRateLimit();
  const float limY = static_cast<float>(params()[GAIN_Y] * 2.0 / 3.0);
  if (targetVelocity.x - velocity.x > limX)
    velocity.x += limX;
  else
    velocity.x = targetVelocity.x;
  if (targetVelocity.y - velocity.y > limY)
    velocity.y += limY;
  else
    velocity.y = targetVelocity.y;
  velocityChanged = false;
}

void FreeWalkPlanner::ChangeVelocity(float p, float vx, float vy, float vturn) {
  if (!std::isfinite(p) || !std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vturn)) return;
  setPeriod(p);
  const float* row = params();
  // On type 1, vx = 0.5 becomes 0.65; a turn of 0.35 rad becomes about 20 degrees.
  targetVelocity = Vector3f(vx * row[GAIN_X], vy * row[GAIN_Y], vturn * 180 / kPiFloat);
  velocityChanged = true;
}

void FreeWalkPlanner::ChangeParams(std::vector<float>& p) {
  if (p.size() < 4) return;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(p[i])) return;
  targetVelocity = Vector3f(p[0], p[1], 180 * p[2] / kPiFloat);
  setPeriod(p[3]);
  velocityChanged = true;
}

void FreeWalkPlanner::ContinuePrevWalk() {
  finished = false;
  takeOverLead();
  // Drops any pending command, so that Update() only extends the footsteps taken over, at this
  // planner's own velocity.
  velocityChanged = false;
  Update();
  velocityChanged = false;
}

float FreeWalkPlanner::GetSupportOrientation(float t, int) {
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, true);
}

float FreeWalkPlanner::GetSwingOrientation(float t) {
  return footYaw(t, GetCurrent().orientation, GetNext().orientation, velocity.z, false);
}
