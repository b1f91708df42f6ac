#include "world/Player.h"

#include <cmath>
#include <limits>

Player::Player()
    : MobileObject(),
      unum(0),
      headDirection(0),
      orientation(0),
      angularVelocity(0),
      angularAcceleration(0),
      inclinationFront(0),
      inclinationSide(0),
      excluded(false),
      relativeDirection(0),
      direction(0),
      distanceToBall(0) {}

Player::Player(int const& unum) : Player() {
  this->unum = unum;
  distanceToBall = std::numeric_limits<float>::infinity();
}

Player::~Player() {}

void Player::updateKalmanFilter() { filter.NewMeasure(position.x, -position.y); }

bool Player::isStanding() const { return head.position.z > 0.27f; }

Vector Player::globalHeading() const {
  const float a = Deg2Rad(-orientation);
  return Vector(std::cos(a), std::sin(a), CARTESIAN);
}

Vector3f Player::getCenterOfMass() { return Vector3f(0, 0, 0); }

Vector Player::getGroundCenterOfMassRel() { return Vector(0, 0, CARTESIAN); }
