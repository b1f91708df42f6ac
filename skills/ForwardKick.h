#ifndef SKILLS_FORWARDKICK_H
#define SKILLS_FORWARDKICK_H

#include <memory>

#include "physics/Types.h"
#include "skills/Behavior.h"

// Keyframe forward kick: an approach posture, then the kick of the foot that
// stands closer to the ball's line along the heading.
class ForwardKick : public Behavior {
 public:
  enum State : unsigned int { BUILT = 0, APPROACH = 1, KICK = 2, DONE = 3 };

  ForwardKick();
  ~ForwardKick() override;
  ForwardKick(const ForwardKick&) = delete;
  ForwardKick& operator=(const ForwardKick&) = delete;

  void init() override;
  void execute() override;
  bool finished() override { return state == DONE; }

  // Distance of the ball from the line through the body part along the heading.
  float lateralDeviationFromBallTo(Types::BodyParts part);
  static bool isPossible();
  bool canKickWithThe(Types::BodyParts part);

  Behavior* approach;
  Behavior* chosenKick;
  Behavior* leftKick;
  Behavior* rightKick;
  unsigned int state;

  // From the command line ("-delta").
  static float kickDelta;

 private:
  std::unique_ptr<Behavior> ownedApproach;
  std::unique_ptr<Behavior> ownedLeft;
  std::unique_ptr<Behavior> ownedRight;
};

#endif
