#ifndef STRATEGY_KICKOFFRUNSCHEME_H
#define STRATEGY_KICKOFFRUNSCHEME_H

#include "geometry/Vector.h"

class Behavior;

namespace agent {

class Setplay;
class TovAgentH;

// The forward-kick kick-off shared by two set plays: participant 6 passes
// toward the target while receivers 8 to 11 turn toward it, wait for a start
// signal, and run with the sprint-and-rotate skill to the target, an approach
// point and the ball. Kept apart from the set plays' own files so that a build
// replacing one of them keeps the scheme.
class KickOffRunScheme {
 public:
  // Per-class state that outlives the set play's resets.
  struct RunMemory {
    Vector& secondTarget;
    int& initTimeState1;
  };

  // One cycle of the scheme; `startSignal` releases the receivers from stage 0,
  // `leaveSignal`, when given, lets a receiver still waiting there leave the
  // set play. Without `firstCallStance` the first call neither takes the walk
  // stance nor marks the run as started.
  static bool execute(TovAgentH& agent, Setplay& setplay, bool& started, Vector passTarget, bool (*startSignal)(),
                      RunMemory memory, bool firstCallStance = true, bool (*leaveSignal)() = nullptr);

  // The steps the dynamic variant shares.
  static void makeCurrent(TovAgentH& agent, Behavior* behaviour);
  // Turns on the spot toward the point; the direction used, in degrees.
  static float turnToward(TovAgentH& agent, Vector point);
  // A robot without toes reads exactly -1 on both toe joints; a robot model
  // without those joints, or declaring them without an axis, counts the same.
  static bool toesAbsent();
  // The lying rules; true when they took the cycle, with `result` to return.
  static bool handleLying(TovAgentH& agent, Setplay& setplay, bool& result);
  // Steers the current behaviour's run target.
  static void steer(TovAgentH& agent, Vector target);
  // Approach point for a sprint kick onto the ball's predicted resting point.
  static Vector approachPoint(TovAgentH& agent);
};

}  // namespace agent

#endif
