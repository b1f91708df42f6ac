#ifndef WORLD_FIELD_H
#define WORLD_FIELD_H

#include "geometry/Vector3f.h"

class WorldState;

// One of the eight fixed landmarks as seen in the current vision message (head frame).
struct sSeenLandmark {
  bool seen;
  Vector3f polar;
  Vector3f cartesian;
};

// The self-localiser's model of the pitch. Pitch frame: origin at the centre spot, z up,
// own goal line at x = -15.
class Field {
 public:
  static constexpr double cFieldLength = 30;
  static constexpr double cFieldWidth = 20;
  static constexpr double cGoalWidth = 2.1;
  static constexpr double cGoalDepth = 0.6;
  static constexpr double cGoalHeight = 0.8;
  static constexpr double cPenaltyLength = 1.8;
  static constexpr double cPenaltyWidth = 6;
  static constexpr double cPenaltyBoxDistX = 13.2;
  static constexpr double cHalfFielfLength = 15;
  static constexpr double cHalfGoalWidth = 1.05;
  static constexpr double cHalfPenaltyWidth = 3;
  static constexpr double cRingLineLength = 1.2360679774997898;

  // Slots: corners (-15,-10), (-15,10), (15,-10), (15,10); posts x=-15 y<0, y>0; x=15 y<0, y>0.
  struct list_8_landmarks {
    static sSeenLandmark list[8];
  };

  // The world state this unit took at start-up (the pitch unit creates it before main).
  static WorldState* worldState();
};

#endif
