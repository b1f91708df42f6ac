#ifndef PHYSICS_GYRORATE_H
#define PHYSICS_GYRORATE_H

#include <string>

#include "geometry/Vector3f.h"
#include "physics/Perceptor.h"

// A gyroscope node of the body tree.
class GyroRate : public Perceptor {
 public:
  Vector3f rate;

  GyroRate(int id, const std::string& name, float v);

  Vector3f getRate() const { return rate; }
  void setRate(Vector3f r) { rate = r; }
};

#endif
