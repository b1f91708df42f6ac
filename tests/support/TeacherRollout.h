#ifndef TESTS_SUPPORT_TEACHERROLLOUT_H
#define TESTS_SUPPORT_TEACHERROLLOUT_H

#include <cstdint>
#include <vector>

// Open-loop rollouts of the main walk as the teacher of the learned sprint and
// run: the joints reach the walk's targets exactly, the stance foot carries the
// body, the gyro reads 0 and the accelerometer gravity; the own pose follows the
// walk's centre of mass and feet, steered toward a target point. Each cycle the
// skill's own observation code runs; at the skill's network cadence the
// observation and the walk's next joint targets (in the network's output space,
// 7 * (target - posture) / scale) are recorded.
namespace teacher {

enum class Skill { Sprint, Run };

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
  std::vector<float> obs;  // 80 (sprint) or 68 (run) values
  float out[20];           // teacher targets of joints 2..21 in output space
};

// Runs one scenario; the robot model of its type is loaded first. The
// per-scenario variation (start jitter of the target, small speed changes)
// comes from the seed only.
std::vector<Sample> rollout(const Scenario& scenario);

// Output space <-> joint targets of the sprint and run.
float outputToTarget(int index, float out);

}  // namespace teacher

#endif
