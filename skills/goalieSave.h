#ifndef SKILLS_GOALIESAVE_H
#define SKILLS_GOALIESAVE_H

#include <vector>

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

// Learned goalkeeper save: from the predicted crossing of the ball with a line
// through the keeper's start position, a network sets the targets of joints 2
// to 21 in every vision cycle until the ball is past, has changed course, or
// about 80 cycles went by. When the crossing is not on the keeper's left the
// robot is presented to the network as its own mirror image.
class goalieSave : public Behavior {
 public:
  typedef float* (*Network)(const float* input);  // 109 in, 20 out

  // Null stands for the compiled-in network.
  explicit goalieSave(Network network = nullptr);

  void init() override;
  void execute() override;
  bool finished() override { return done; }

  // The 109 network inputs of this cycle; valid until the next call.
  const std::vector<float>& observe();
  void updateBallEstim();
  void execute_R(std::vector<float>& out);
  void execute_L(std::vector<float>& out);
  bool is_vision_updated() const;

  std::vector<int> joints;
  std::vector<int> parts;
  int step = -1;
  int crossCycles = 0;
  Vector3f lastBallPos, prevBallPos;
  Vector3f ballEst;
  Vector3f prevBallEst;
  Vector3f ballEstStep;
  Vector ballAtStart;
  float startHeading = 0;
  float lineSlope = 0, lineOffset = 0;
  Vector3f prevPartPos[7];
  bool mirrored = false;
  bool done = true;

 private:
  Network net;
  std::vector<float> input;
  std::vector<float> action;
};

// v mapped from [inLow, inHigh] onto [outLow, outHigh], limited to that range.
float normalizeValue2(float v, float inLow, float inHigh, float outLow, float outHigh);

#endif
