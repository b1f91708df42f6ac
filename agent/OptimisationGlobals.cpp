#include "agent/OptimisationGlobals.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace agent {

double BallBeamX = 0;
double BallBeamY = 0;
double BallBeamZ = 0;
double AgentBeamX = 0;
double AgentBeamY = 0;
double AgentBeamTeta = 0;

double ParChange(double range, double step) {
  // The grid size comes from a hand-written file: a negative or huge quotient
  // must neither divide by zero below nor overflow the integer.
  int n = 0;
  if (step > 0) {
    const double q = 2 * range / step;
    const double limit = RAND_MAX - 1.0;
    if (q >= limit)
      n = RAND_MAX - 1;
    else if (q > 0)
      n = static_cast<int>(q);
  }
  const int d = std::rand() % (n + 1);
  return (d - n * 0.5) * step;
}

std::string FileDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr) throw std::runtime_error("could not convert calendar time to UTC time");
  return "results.txt";
}

}  // namespace agent
