#ifndef WORLD_LANDMARK_H
#define WORLD_LANDMARK_H

#include <string>

#include "world/WorldObject.h"

// A corner flag or goal post; its position is fixed once the side is known.
class LandMark : public WorldObject {
 public:
  explicit LandMark(int id);
  ~LandMark() override;

  int id;
  std::string name;  // server name such as "F1L" or "G2R"
};

#endif
