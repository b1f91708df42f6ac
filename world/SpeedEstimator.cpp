/*
 * Predicts the own speed as a weighted sum of body readings. The constructor loads the weights and
 * ends the program if the file cannot be opened; update() checks their number and skips cycles in
 * which the agent's pose was not refreshed, keeping the last speed.
 */
#include "world/SpeedEstimator.h"

#include <cstdio>
#include <cstdlib>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "world/WorldState.h"

namespace {
const size_t kCoefficients = 51;
const int kJoints = 22;
}  // namespace

SpeedEstimator::SpeedEstimator() : speed(0) {
  std::FILE* f = std::fopen("movs/paramlin.csv", "r");
  if (!f) {
    std::fprintf(stderr, "SpeedEstimator: Could not find paramlin.csv\n");
    std::exit(1);
  }
  float v;
  while (std::fscanf(f, "%f", &v) == 1) parameters.push_back(v);
  std::fclose(f);
}

SpeedEstimator::~SpeedEstimator() {}

void SpeedEstimator::update() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (!ws.me || ws.me->lastUpdateCycle != ws.cycle) return;
  if (parameters.size() != kCoefficients) {
    std::fprintf(stderr, "SpeedEstimator: number of parameters in paramlin.csv does not match code\n");
    std::exit(1);
  }
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const JointControl& control = Singleton<JointControl>::getInstance();
  // Weight layout: 0 is the constant, 1 to 22 joint angles, 23 to 44 joint rates, 45 to 47
  // gyroscope, 48 to 50 accelerometer.
  float s = parameters[0];
  for (int i = 0; i < kJoints; ++i) {
    const Joint* j = model.getJoint(i);
    s += parameters[1 + i] * (j ? j->getAngle() : 0.0f);
  }
  for (int j = 0; j < kJoints; ++j) s += parameters[23 + j] * control.getLastRate(j);
  const Vector3f gyro = model.getGyroRate();
  const Vector3f acc = model.getAccRate();
  for (int k = 0; k < 3; ++k) s += parameters[45 + k] * gyro[k];
  for (int l = 0; l < 3; ++l) s += parameters[48 + l] * acc[l];
  // Undoes the scaling of the model output: 1.5 becomes 0.2.
  speed = static_cast<float>((static_cast<double>(s) - 0.5) / 5);
}
