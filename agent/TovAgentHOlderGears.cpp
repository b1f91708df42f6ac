// The older keyframe-walk field player: gear changes over the walks, side
// steps and turns, the operator codes, the fall-test routine and a few small
// queries. Nothing in the per-cycle decision uses them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "agent/AgentBehaviorGroups.h"
#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/IKPose.h"
#include "skills/TFSWalk.h"
#include "strategy/Strategy.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// Sets the pointer first and then calls init() on it, even when next is already the current
// motion, so a caller that repeats its choice starts the motion again. A null next leaves no
// current motion.
void switchTo(Behavior*& current, Behavior* next) {
  current = next;
  if (next != nullptr) next->init();
}

// Rows are the 10-degree sectors 0..350; a negative heading wraps into them.
// A heading that is no number has no row (-1).
int kickScoreRow(float heading) {
  // Converting a NaN or an infinity to int is undefined, so this test has to come before the row
  // is computed.
  if (!std::isfinite(heading)) return -1;
  // fmod keeps the sign of its input, hence the correction below: -15 stays -15, becomes 345 and
  // lands in row 34.
  double h = std::fmod(static_cast<double>(heading), 360.0);
  if (h < 0) h += 360.0;
  int k = static_cast<int>(h / 10.0);
  // A tiny negative heading plus 360 can round to exactly 360, which would give row 36, one past
  // the last row.
  if (k >= 36) k = 0;
  return k;
}


}  // namespace

// Shifts the current motion down by one gear and tells the caller whether it did. The keep value
// names the group that is left alone: 1 for turns, 2 for side steps, 3 for walks. A motion without
// a matching row, such as one of the slow gears, gives false, and the caller may then start its
// own motion.
bool TovAgentH::IntelligentStop(int keep) {
  Behavior* c = currentBehavior;
  if (c == nullptr) return false;
  struct Row {
    Behavior* from;
    Behavior* alt;
    Behavior* to;
    int skip;
  };
  // The walk rows form a chain, but the loop returns after its first match. Coming down from
  // frontWalkVF to frontWalkS therefore takes four steps of the table minus one: VF to F, F to
  // frontWalk, frontWalk to S, one per call.
  const Row rows[] = {
      {rotateLeft, nullptr, rotateLeftS, 1},
      {rotateRight, nullptr, rotateRightS, 1},
      {sideLeftF, nullptr, sideLeftS, 2},
      {sideRightF, nullptr, sideRightS, 2},
      {frontWalkVF, nullptr, frontWalkF, 3},
      {frontWalkF, nullptr, frontWalk, 3},
      {frontWalk, static_cast<Behavior*>(tfsWalk), frontWalkS, 3},
      {backWalkVF, nullptr, backWalkF, 3},
      {backWalkF, nullptr, backWalk, 3},
  };
  for (const Row& r : rows) {
    if (c != r.from && (r.alt == nullptr || c != r.alt)) continue;
    if (keep == r.skip) continue;
    switchTo(currentBehavior, r.to);
    return true;
  }
  return false;
}

// Other fast motions are slowed first, and the turn waits while IntelligentStop reports a change.
// A turn then starts in the slow gear and from zeroWalkPosition. Reversing from rotateLeft takes
// several calls: zeroWalkPosition, rotateRightS, then rotateRight if the angle exceeds the
// threshold. The side comes from direction alone, as the sign of angle is dropped.
void TovAgentH::IntelligentRotate(int direction, float angle, float threshold) {
  if (IntelligentStop(1)) return;
  Behavior* full = direction == 0 ? rotateLeft : rotateRight;
  Behavior* slow = direction == 0 ? rotateLeftS : rotateRightS;
  Behavior* c = currentBehavior;
  if (c != nullptr && (c == full || c == slow))
    switchTo(currentBehavior, std::fabs(angle) > threshold ? full : slow);
  else if (c != nullptr && c == zeroWalkPosition)
    switchTo(currentBehavior, slow);
  else
    switchTo(currentBehavior, zeroWalkPosition);
}

// Picks the next side-step gear from the current one, so the fast gear is reached over several
// calls. Direction 0 is left and any other value is right; the last parameter is ignored.
void TovAgentH::IntelligentSide(int direction, float distance, float) {
  if (IntelligentStop(2)) return;
  Behavior* f = direction == 0 ? sideLeftF : sideRightF;
  Behavior* n = direction == 0 ? sideStepLeft : sideStepRight;
  Behavior* s = direction == 0 ? sideLeftS : sideRightS;
  const float hi = direction == 0 ? 0.1f : 0.12f;
  const float lo = direction == 0 ? 0.06f : 0.05f;
  const float x = std::fabs(distance);
  // Band 0 is far, 1 is middle and 2 is near. The limits differ by side: a distance of 0.11 is
  // band 0 to the left but band 1 to the right.
  const int band = x > hi ? 0 : (x > lo ? 1 : 2);
  Behavior* c = currentBehavior;
  // This default also covers no motion at all, the opposite side step and unrelated motions: they
  // pass through zeroWalkPosition before a new side step begins.
  Behavior* next = zeroWalkPosition;
  if (c == nullptr) {
  } else if (c == f) {
    // Slowing down from the fast gear goes straight to the slow one, while speeding up passes
    // through the normal step.
    next = band == 0 ? f : s;
  } else if (c == n) {
    next = band == 0 ? f : (band == 1 ? n : s);
  } else if (c == s) {
    next = band == 2 ? s : n;
  } else if (c == zeroWalkPosition) {
    next = s;
  }
  switchTo(currentBehavior, next);
}

// Does its own slowing of full turns and fast side steps instead of calling IntelligentStop. Other
// motions outside the chosen walking direction, including a walk the opposite way, go to
// zeroWalkPosition first. Direction 1 is forward, anything else backward.
void TovAgentH::IntelligentWalk(int direction, float distance, float) {
  Behavior* c = currentBehavior;
  if (c != nullptr) {
    if (c == rotateLeft) return switchTo(currentBehavior, rotateLeftS);
    if (c == rotateRight) return switchTo(currentBehavior, rotateRightS);
    if (c == sideLeftF) return switchTo(currentBehavior, sideLeftS);
    if (c == sideRightF) return switchTo(currentBehavior, sideRightS);
  }
  const float x = std::fabs(distance);
  const int band = x > 0.2f ? 0 : (x > 0.1f ? 1 : 2);
  Behavior* next = zeroWalkPosition;
  if (c == nullptr) {
  } else if (direction == 1) {
    // Going forward never shifts up into the very fast walk.
    if (c == frontWalkVF)
      next = band == 2 ? frontWalkS : frontWalk;
    else if (c == frontWalkF)
      next = band == 0 ? frontWalkF : (band == 1 ? frontWalk : frontWalkS);
    else if (c == frontWalk)
      next = band == 0 ? frontWalkF : (band == 1 ? frontWalk : frontWalkS);
    else if (c == frontWalkS || c == zeroWalkPosition)
      next = band == 2 ? frontWalkS : frontWalk;
  } else {
    // Backward walking does reach its very fast gear. At a distance of 0.25, successive calls go
    // from backWalkS to backWalk, backWalkF and backWalkVF.
    if (c == backWalkVF)
      next = band == 0 ? backWalkVF : (band == 1 ? backWalk : backWalkS);
    else if (c == backWalkF)
      next = band == 0 ? backWalkVF : (band == 1 ? backWalkF : backWalkS);
    else if (c == backWalk)
      next = band == 2 ? backWalkS : backWalkF;
    else if (c == backWalkS || c == zeroWalkPosition)
      next = band == 2 ? backWalkS : backWalk;
  }
  switchTo(currentBehavior, next);
}

// Code 0 stands for no motion or one without a code. The null test comes first so that an unset
// member cannot match a null argument.
int TovAgentH::ConvertBehaviorToOperator(Behavior* behavior) {
  if (behavior == nullptr) return 0;
  if (behavior == zeroWalkPosition) return 1;
  if (behavior == frontWalkS) return 2;
  if (behavior == frontWalkF) return 3;
  if (behavior == rotateRightS) return 6;
  if (behavior == rotateLeftS) return 7;
  if (behavior == rotateRight) return 8;
  if (behavior == rotateLeft) return 9;
  return 0;
}

// Reverses ConvertBehaviorToOperator for codes 2, 3 and 6 to 9; the rest give zeroWalkPosition.
// The round trip loses information: frontWalk becomes 0 and comes back as zeroWalkPosition.
Behavior* TovAgentH::ConvertOperatorToBehavior(int op) {
  switch (op) {
    case 2: return frontWalkS;
    case 3: return frontWalkF;
    case 6: return rotateRightS;
    case 7: return rotateLeftS;
    case 8: return rotateRight;
    case 9: return rotateLeft;
    default: return zeroWalkPosition;
  }
}

void TovAgentH::fallBehave() {
  static bool firstCall = true;
  if (firstCall) {
    // Never set again: the routine starts from the zero pose once per process.
    switchTo(currentBehavior, zeroZMPWalk);
  }
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& body = Singleton<AgentModel>::getInstance();
  Behavior* c = currentBehavior;
  Behavior* pose = static_cast<Behavior*>(ikPose);
  if (c != nullptr) {
    const bool watched = isGetUp(*this, c) || c == zeroZMPWalk || c == zeroWalkPosition || c == zeroPosition || c == superKickLeft64 ||
                         c == new5mKickRight2ZMP || c == pose;
    // A watched motion must run to its end before a fall is handled or a new pose is started.
    if (watched && !c->finished()) return;
    const bool getUpOrPose = isGetUp(*this, c) || c == pose;
    if (getUpOrPose) switchTo(currentBehavior, zeroZMPWalk);
  }
  if (body.fallen || std::fabs(ws.getMe()->inclinationSide) > 50) {
    Getup();
    return;
  }
  if (currentBehavior != nullptr && currentBehavior->finished() && ws.gameTime > 2 && ikPose != nullptr) {
    // The pose needs targets, so init is called here with arguments and the pointer is set
    // directly; switchTo would call init() without them.
    ikPose->init(Vector3f(0, 0.3f, -0.24f), Vector3f(0, 0.3f, -0.24f), 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    currentBehavior = ikPose;
  }
}

void TovAgentH::FallBack() { switchTo(currentBehavior, fallBack); }

void TovAgentH::FallFront() { switchTo(currentBehavior, fallFront); }

bool TovAgentH::isFallingGettingUp() {
  Behavior* c = currentBehavior;
  // The null test keeps an unset member from matching an empty current motion.
  return c != nullptr && (c == getupFront || c == superGetUpBack2 || c == fallToLeft || c == fallToRight ||
                          c == fallBack || c == fallFront);
}

bool TovAgentH::opponentsNearBall(int d) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float limit = static_cast<float>(d);
  for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it) {
    if (it->second == nullptr) continue;
    // The comparison is strict and flat: height is dropped, and an opponent at exactly d does not
    // count.
    if (it->second->position.to2d().getDistanceTo(ws.ballPosition) < limit) return true;
  }
  return false;
}

// Rebuilds the list from scratch, leaving out empty entries and this player's own number. It holds
// pointers to the world model's players, not copies, and equal distances may come out in either
// order.
void TovAgentH::sortourPlayersBasedonDistancetoMe() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ourPlayersByDistance.clear();
  for (auto it = ws.beginPlayers(); it != ws.endPlayers(); ++it)
    if (it->second != nullptr && it->first != ws.unum) ourPlayersByDistance.push_back(it->second);
  const Vector me = ws.myPosition;
  std::sort(ourPlayersByDistance.begin(), ourPlayersByDistance.end(), [&](Player* a, Player* b) {
    return a->position.to2d().getDistanceTo(me) < b->position.to2d().getDistanceTo(me);
  });
}

void TovAgentH::sortTheirPlayersBasedonDistancetoMe() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  theirPlayersByDistance.clear();
  for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it)
    if (it->second != nullptr) theirPlayersByDistance.push_back(it->second);
  const Vector me = ws.myPosition;
  std::sort(theirPlayersByDistance.begin(), theirPlayersByDistance.end(), [&](Player* a, Player* b) {
    return a->position.to2d().getDistanceTo(me) < b->position.to2d().getDistanceTo(me);
  });
}

Vector TovAgentH::findSupportPointGoalie() {
  // While an optimiser reads rewards from stdout, this line must not reach it.
  std::FILE* out = stdoutIsRewardChannel() ? stderr : stdout;
  std::fprintf(out, "supp point  %g, %g\n", 11.0, 0.0);
  std::fflush(out);
  return Vector(11, 0);
}

bool TovAgentH::doSupporterBehavior(int) { return false; }

bool TovAgentH::PlanExecute(int, float, float, float, float, float, float) { return false; }


bool TovAgentH::goodTarget(int i) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float a = ws.opponentPressure;
  // Cheap early exit. The weakest rule below needs a pressure of 2, so values between 1.1 and 2
  // also end in false.
  if (a < 1.1f) return false;
  // The index must lie in 0 to 9, and strategy must exist before its score table is read.
  if (i < 0 || i >= 10 || strategy == nullptr) return false;
  const int k = kickScoreRow(GetNormalizeAngleDeg(ws.getMe()->orientation));
  if (k < 0) return false;
  const float v = strategy->candidateScore[k][i];
  const float ref = strategy->chosenKickScore;
  // More pressure opens looser rules: the score may exceed the chosen one by more, and its floor
  // drops. With a = 3.2, v = 3.8 and ref = 2.5, the gap of 1.3 fails the first rule but passes the
  // second.
  return (a >= 2 && v - ref < 1 && v > 4) || (a >= 3 && v - ref < 1.5f && v > 3.5f) ||
         (a >= 4 && v - ref < 2 && v > 3) || (a >= 5 && v - ref < 2.5f && v > 2.5f);
}

}  // namespace agent
