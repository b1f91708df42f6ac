#ifndef SKILLS_DOVIK_H
#define SKILLS_DOVIK_H

#include <utility>
#include <vector>

#include "skills/Behavior.h"

// Kick out of the walk for the body with toes (robot type 4): for eight cycles
// a network drives joints 2 to 23 with speeds, acting only in cycles that
// brought vision; the toes are then pulled back toward 0.
class Dovik : public Behavior {
 public:
  typedef float* (*Network)(const float* input);  // 67 in, 22 out in [-1, 1]

  // Null stands for the compiled-in network.
  explicit Dovik(Network network = nullptr);

  void init() override;
  void execute() override;
  bool finished() override { return step > 6; }

  // The 67 network inputs of this cycle; valid until the next call.
  const std::vector<float>& observe();
  bool is_vision_updated() const;

  std::vector<float> prev_obs;
  std::vector<std::pair<float, float>> ranges;
  int step = 7;

 private:
  Network net;
  std::vector<float> input;
};

#endif
