#ifndef FORM_RCSC_SAMPLEDATA_H
#define FORM_RCSC_SAMPLEDATA_H

#include <vector>

#include "form/rcsc/Vector2D.h"

namespace rcsc {
namespace formation {

// Where some players stand in one formation sample while a given player has
// the ball: points[k] is the place of player playerNumbers[k].
struct SampleData {
  int playerWithBall = 0;
  int sampleNumber = 0;
  std::vector<Vector2D> points;
  std::vector<int> playerNumbers;
};

}  // namespace formation
}  // namespace rcsc

#endif
