/*
 * Holds one player's id and position, with a confidence that tells whether the position means
 * anything.
 */
#ifndef WORLD_HIGHLEVELPLAYERINFO_H
#define WORLD_HIGHLEVELPLAYERINFO_H

#include "geometry/Vector3f.h"

class HighLevelPlayerInfo {
 public:
  explicit HighLevelPlayerInfo(int id);
  ~HighLevelPlayerInfo();

  int id;
  Vector3f position;
  float confidence;  // -1: no information
};

#endif
