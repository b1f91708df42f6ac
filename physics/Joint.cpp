/*
 * Sets up hinge joints and differentiates their reported angles over one cycle. Limits are stored
 * as given; setAngle() does not apply them, validAngleClosestTo() does.
 */
#include "physics/Joint.h"

#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"

Joint::Joint(int id_, const std::string& name_, const std::string& perceptor_, const std::string& effector_,
             float xaxis, float yaxis, float zaxis, float min_, float max_, float maxAngVel_)
    : BodyObject(id_, name_),
      angle(0),
      min(min_),
      max(max_),
      maxAngVel(maxAngVel_),
      angVel(0),
      angAcc(0),
      perceptor(perceptor_),
      effector(effector_),
      axis{xaxis, yaxis, zaxis},
      child(nullptr) {
  kind = 1;
}

// Velocity needs the old angle and acceleration the old velocity, so the fields are overwritten
// last. Going from 0 to 1.8 degrees in 0.02 s gives about 1.57 rad/s. A second call within a cycle
// would count as another full cycle.
void Joint::setAngle(float a) {
  const double degToRad = kPi / 180.0;
  double vel = (static_cast<double>(a) - angle) * degToRad / kCycleSeconds;
  double acc = (vel - angVel) / kCycleSeconds;
  angVel = static_cast<float>(vel);
  angAcc = static_cast<float>(acc);
  angle = a;
}

void Joint::setAnchor(int index, const std::string& part, Vector3f offset) {
  anchors[index] = std::make_pair(part, offset);
}

std::pair<std::string, Vector3f> Joint::getAnchor(int index) {
  auto it = anchors.find(index);
  if (it == anchors.end()) it = anchors.emplace(index, std::make_pair(std::string(), Vector3f(0, 0, 0))).first;
  return it->second;
}

float Joint::validAngleClosestTo(float a) const {
  if (a < min) return min;
  return max < a ? max : a;
}
