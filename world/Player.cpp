/*
 * Holds what the agent knows about one robot and answers a few questions from it: whether it
 * stands, where it faces and where the agent's own mass lies over its feet. The mass methods read
 * the shared body model and not the player they are called on.
 */
#include "world/Player.h"

#include <cmath>
#include <limits>

#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "world/WorldState.h"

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
  // Infinity keeps a player without a measured distance from counting as near the ball.
  distanceToBall = std::numeric_limits<float>::infinity();
}

Player::~Player() {}

void Player::updateKalmanFilter() { filter.NewMeasure(position.x, -position.y); }

bool Player::isStanding() const { return head.position.z > 0.27f; }

Vector Player::globalHeading() const {
  const float a = Deg2Rad(-orientation);
  return Vector(std::cos(a), std::sin(a), CARTESIAN);
}

Vector3f Player::getCenterOfMass() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  Vector3f sum(0, 0, 0);
  float mass = 0;
  for (int i = 0; i < model.getNumberOfBodyParts(); ++i) {
    const BodyPart* part = model.getBodyPart(i);
    sum += part->getPosition() * part->getMass();
    mass += part->getMass();
  }
  // Without any mass the sum is still the zero vector, and returning it avoids a division by zero.
  return mass > 0 ? sum / mass : sum;
}

Vector Player::getGroundCenterOfMassRel() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const BodyPart* left = model.getBodyPart(Types::LFOOT);
  const BodyPart* right = model.getBodyPart(Types::RFOOT);
  if (!left || !right) return Vector(0, 0, CARTESIAN);
  Vector3f feet = Vector3f::determineMidpoint(left->getPosition(), right->getPosition());
  Vector d = getCenterOfMass().to2d() - feet.to2d();
  // Turning by minus the orientation takes the offset from field axes into the heading frame.
  return d.rotate(-Singleton<WorldState>::getInstance().me->orientation);
}
