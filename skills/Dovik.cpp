/*
 * Lets a neural network drive the joints through a short kick. init() rewinds the step counter;
 * execute() advances it and, in cycles with fresh vision before the end, builds the observation,
 * runs the network on it and scales the outputs to joint speeds. Cycles without vision use up
 * steps too, so a kick may issue fewer commands than it has steps. A body that fails the toe test
 * starts out finished.
 */
#include "skills/Dovik.h"

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointId.h"
#include "skills/TovGymCommons.h"
#include "skills/networks/NeuralNetwork.h"
#include "world/WorldState.h"

namespace {

bool typeWithToes() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  return model.robotType == 4 && model.getJoint(RLEG7) != nullptr;
}

}  // namespace

Dovik::Dovik(Network network) : Behavior("KICK_IN_MOTION"), net(network ? network : &NeuralNetwork::Dovik) {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  // One symmetric speed range, taken from the head joint, serves every driven joint; entry i
  // belongs to joint i + 2.
  const Joint* head = model.getJoint(HEAD1);
  const float v = head ? head->getMaxAngVel() : 6.1395445f;
  const int n = model.getNumberOfActualJoints() - 2;
  for (int i = 0; i < n; ++i) ranges.push_back(std::make_pair(-v, v));
  prev_obs.reserve(64);
  input.reserve(128);
}

void Dovik::init() {
  step = -1;
  prev_obs.clear();
  // The observation and the network fit only the body with toes.
  if (!typeWithToes()) step = 7;
}

bool Dovik::is_vision_updated() const {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  return ws.clockTime == ws.lastVisionTime;
}

const std::vector<float>& Dovik::observe() {
  input.clear();
  tovgym::commons::ball_rel_pos(input);
  tovgym::commons::joints_ang(input);
  tovgym::commons::gyro(input);
  tovgym::commons::accelerometer(input);
  const std::size_t raw = input.size();
  prev_obs.assign(input.begin(), input.end());
  // Rates against the values just stored: zero, as the network was trained.
  for (std::size_t i = 0; i < raw; ++i) input.push_back((input[i] - prev_obs[i]) / kCycleSecondsFloat);
  // Time since the start closes the vector: 33 raw values, 33 rates and this one make the 67
  // inputs.
  input.push_back(static_cast<float>(step) * kCycleSecondsFloat);
  return input;
}

void Dovik::execute() {
  ++step;
  if (!is_vision_updated()) return;
  if (finished()) return;
  const float* out = net(observe().data());
  Actions& actions = Singleton<Actions>::getInstance();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const double low = ranges[i].first, high = ranges[i].second;
    // Maps [-1, 1] onto [low, high]: with a range of -6 to 6, an output of 0.5 gives 0.75 * 12 - 6
    // = 3.
    const float speed = static_cast<float>((out[i] + 1.0) * 0.5 * (high - low) + low);
    actions.moveJoint(static_cast<int>(i) + 2, speed);
  }
  if (!typeWithToes()) return;
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  // Half the angle error is to be closed within one cycle: at 10 degrees the speed is -5 degrees,
  // in radians, per cycle length.
  float hold[2];
  for (int t = 0; t < 2; ++t)
    hold[t] = (0 - model.getJoint(22 + t)->getAngle()) * kPiFloat / 180.0f / kCycleSecondsFloat * 0.5f;
  actions.moveJoint(22, hold[0]);
  actions.moveJoint(23, hold[1]);
}
