#ifndef PHYSICS_JOINT_H
#define PHYSICS_JOINT_H

#include <map>
#include <string>
#include <utility>

#include "geometry/Vector3f.h"
#include "physics/BodyObject.h"

class BodyPart;

// A hinge joint linking a parent body part (anchor 0) to a child part (anchor 1).
class Joint : public BodyObject {
 public:
  float angle;      // degrees
  float min, max;   // degrees
  float maxAngVel;  // rad/s
  float angVel;     // rad/s
  float angAcc;     // rad/s^2
  std::string perceptor;
  std::string effector;
  float axis[3];
  std::map<int, std::pair<std::string, Vector3f>> anchors;
  BodyPart* child;

  Joint(int id, const std::string& name, const std::string& perceptor, const std::string& effector, float xaxis,
        float yaxis, float zaxis, float min, float max, float maxAngVel);

  Vector3f getAxis() const { return Vector3f(axis[0], axis[1], axis[2]); }
  float getAngle() const { return angle; }
  // Takes the angle reported for this cycle and derives velocity and acceleration from it.
  void setAngle(float a);
  std::string getPerceptor() const { return perceptor; }
  std::string getEffector() const { return effector; }
  float getMin() const { return min; }
  float getMax() const { return max; }
  float getMaxAngVel() const { return maxAngVel; }
  float getAngVel() const { return angVel; }
  float getAngAcc() const { return angAcc; }

  void setAnchor(int index, const std::string& part, Vector3f offset);
  // An index not present is stored as ("", (0, 0, 0)) first.
  std::pair<std::string, Vector3f> getAnchor(int index);
  // The angle clamped into [min, max]; not-a-number comes back unchanged.
  float validAngleClosestTo(float a) const;
};

#endif
