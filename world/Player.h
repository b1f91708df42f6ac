#ifndef WORLD_PLAYER_H
#define WORLD_PLAYER_H

#include "geometry/KalmanFilterPV.h"
#include "geometry/Vector.h"
#include "world/MobileObject.h"

// A robot on the pitch: a team-mate, an opponent or the agent itself.
class Player : public MobileObject {
 public:
  Player();
  explicit Player(int const& unum);
  ~Player() override;

  void updateKalmanFilter();
  bool isStanding() const;
  Vector globalHeading() const;

  // The agent's own centre of mass from the body model, in field coordinates; the
  // object it is called on does not enter.
  Vector3f getCenterOfMass();
  // The centre of mass relative to the midpoint of the feet, in the agent's heading frame.
  Vector getGroundCenterOfMassRel();

  int unum;
  float headDirection;
  float orientation;
  float angularVelocity;      // rad/s
  float angularAcceleration;
  float inclinationFront;     // degrees
  float inclinationSide;      // degrees
  bool excluded;
  float relativeDirection;
  float direction;
  float distanceToBall;
  KalmanFilterPV filter;

  // Body parts as the camera reports them ("head", "rlowerarm", "llowerarm", "rfoot", "lfoot").
  MobileObject head;
  MobileObject rightLowerArm;
  MobileObject leftLowerArm;
  MobileObject rightFoot;
  MobileObject leftFoot;
};

#endif
