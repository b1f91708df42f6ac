/*
 * Plain public floats, so a holder can change the sizes after construction.
 */
#ifndef WORLD_GAMECONDITIONS_H
#define WORLD_GAMECONDITIONS_H

// Pitch dimensions in metres.
class GameConditions {
 public:
  GameConditions();
  ~GameConditions();

  float length;
  float width;
  float goalWidth;
  float goalHeight;
};

#endif
