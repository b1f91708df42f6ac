#ifndef TOOLS_NETDATA_TEACHERROLLOUT_H
#define TOOLS_NETDATA_TEACHERROLLOUT_H

#include <cstdint>
#include <vector>

// Open-loop rollouts of the main walk as the teacher of the learned sprint and
// run: the joints reach the walk's targets exactly, the stance foot carries the
// body, the gyro reads 0 and the accelerometer gravity; the own pose follows the
// walk's centre of mass and feet, steered toward a target point. Each cycle the
// skill's own observation code runs; at the skill's network cadence the
// observation and the walk's next joint targets in the network's output space
// are recorded: 7 * (target - posture) / scale for the sprint and run; for the
// type-4 gait policy the exact inverse of its action mapping (smoothing,
// negation, left-right exchange, bias and, for the sprint network `sym_ext19`,
// the open-loop row of the step phase).
namespace teacher {

// Gait4: `sym_mlz5_r4_c`; SprintRot4: `sym_ext19` (robot type 4 only).
enum class Skill { Sprint, Run, Gait4, SprintRot4 };

struct Scenario {
  unsigned robotType = 0;
  Skill skill = Skill::Sprint;
  std::uint32_t seed = 1;
  float speed = 1.0f;           // walk speed factor, 0..1
  float targetBearing = 0.0f;   // degrees from the start heading
  float targetDistance = 10.0f; // metres
  int cycles = 600;
};

struct Sample {
  std::vector<float> obs;     // 80 (sprint, type-4 policy) or 68 (run) values
  std::vector<float> out;     // 20 (sprint, run) or 22 (type-4 policy) network outputs
  std::vector<float> target;  // the walk's targets of joints 2.. in degrees, as many
  // Type-4 policy only: the open-loop row applied (-1 none) and the stance side.
  int row = -1;
  bool unmirrored = true;
};

// Runs one scenario; the robot model of its type is loaded first. The
// per-scenario variation (start jitter of the target, small speed changes)
// comes from the seed only.
std::vector<Sample> rollout(const Scenario& scenario);

// Output space -> joint target of the sprint and run.
float outputToTarget(int index, float out);

// The type-4 policy's action mapping as its commit_action applies it (with the
// open-loop row when `row` >= 0), from 22 network outputs to joint targets
// (degrees); `prevAction` is its smoothing memory and is advanced.
void policyTargets(const float* out, int row, bool unmirrored, float* prevAction, float* targets);
// Its exact inverse: the outputs that give `targets`.
void policyOutputs(const float* targets, int row, bool unmirrored, float* prevAction, float* out);

}  // namespace teacher

#endif
