/*
 * Reads back the number that follows an effector's name in a cycle text, taking the first match,
 * or NaN without one.
 */
#include "RobotSetup.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace testing_support {

float sentSpeed(const std::string& cycleText, const std::string& effector) {
  const std::string key = "(" + effector + " ";
  std::size_t at = cycleText.find(key);
  if (at == std::string::npos) return std::nanf("");
  return std::strtof(cycleText.c_str() + at + key.size(), nullptr);
}

}  // namespace testing_support
