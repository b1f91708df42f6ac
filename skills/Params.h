#ifndef SKILLS_PARAMS_H
#define SKILLS_PARAMS_H

#include <string>

// One row of the omnidirectional kick's table: the shape of the kicking
// foot's path for one ball zone and kick direction. Metres and seconds.
struct Params {
  std::string descricao;  // row name, kept verbatim
  float a = 0;            // second control point this far behind the ball
  float b = 0;            // fourth control point this far beyond the ball
  float hP0 = 0;          // heights added to the four control points
  float hP1 = 0;
  float hP2 = 0;
  float hP3 = 0;
  float duration = 0;    // of the cubic foot path
  float footOffset = 0;  // taken off x of all four control points
  bool footOrient = false;
};

#endif
