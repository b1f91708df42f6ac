/*
 * Fills the inherited fields in the body, because Perceptor's constructor takes none.
 */
#include "physics/GyroRate.h"

GyroRate::GyroRate(int id_, const std::string& name_, float v) : rate(0, 0, 0) {
  id = id_;
  name = name_;
  value = v;
}
