#ifndef AGENT_OMNIMIDLEVELSKILL_H
#define AGENT_OMNIMIDLEVELSKILL_H

#include <vector>

#include "geometry/Circle.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class Player;
class WorldState;

// Names the next collision-free point on the way to a walking target. Every
// call re-plans from the current world model; nothing of a path is kept from
// one cycle to the next. Depends on the world state only, so walking skills
// can own one each.
class omniMidLevelSkill {
 public:
  // Nearest first, by ground distance from `from` to the player.
  struct PointerCompare {
    Vector from;
    bool operator()(const Player* a, const Player* b) const;
  };
  struct PointerCompareRelBall {
    Vector ball;
    bool operator()(const Player* a, const Player* b) const;
  };
  // Nearest centre first.
  struct PointerCompare2 {
    Vector from;
    bool operator()(const Circle& a, const Circle& b) const;
  };
  struct PointerCompareBall {
    Vector ball;
    bool operator()(const Circle& a, const Circle& b) const;
  };

  omniMidLevelSkill();
  virtual ~omniMidLevelSkill();

  Vector pathPlanningtotarget(Vector target, float finalAngle, float approachFraction, bool ballIsObstacle,
                              bool teammatesAreObstacles, bool opponentsAreObstacles, Circle extraObstacle);
  Vector findaPath(Vector target, float finalAngle, float approachFraction);
  void discoverObstacle(Vector point, bool ballIsObstacle, bool teammatesAreObstacles, bool opponentsAreObstacles,
                        Circle extraObstacle);
  bool intersecsWithObstacle(Vector point, Vector centre, float radius);
  Circle findConnectedObstacles();
  Vector avoidObstacle(Vector point);
  Vector correctPath(Vector point, bool ballIsObstacle, bool teammatesAreObstacles, bool opponentsAreObstacles,
                     Circle extraObstacle);

  void sortourPlayersBasedonDistancetoMe();
  void sortTheirPlayersBasedonDistancetoMe();
  void sortourPlayersBasedonDistancetoBall();
  void sortTheirPlayersBasedonDistancetoBall();

  Vector getClosestPointonObstacle(Circle obstacle);
  Vector getClosestPointonObstacleRelBall(Circle obstacle);

  // Dribbling variants.
  Vector gobehindBall(float distance, float heading);
  Vector dribletotarget(Vector target);
  Vector dribletogoal();
  Vector3f dribletogoalSimple();
  bool isBehindBall(float heading);
  bool amiBehindBall(float heading);
  int avoidBall(Vector point, float radius);
  Vector gototarget(Vector target, float heading, float fraction, Vector centre, float radius);
  Vector pathCorrection(Vector point, Vector centre, float radius);
  Vector correctPathForDribbling(Vector point, bool teammatesAreObstacles, bool opponentsAreObstacles,
                                 Circle extraObstacle);
  bool discoverObstacleFordribbling(Vector point, bool teammatesAreObstacles, bool opponentsAreObstacles,
                                    Circle extraObstacle);
  bool intersecsWithObstacleForDribbling(Vector point, Vector centre, float radius);
  Circle findConnectedObstaclesfordribbling();
  Vector avoidObstacleFordribbling(Vector point);
  void gotoBall();

  Circle currentObstacle;
  Vector nextPoint;
  float lookAheadDistance;
  float obstacleMargin;
  bool ballIsObstacle;
  bool teammatesAreObstacles;
  bool opponentsAreObstacles;
  Circle dribbleObstacle;
  float travelDirection;
  Vector myPosition;
  Vector ballPosition;
  WorldState* worldModel;
  std::vector<Circle> obstacles;
  std::vector<Player*> ourPlayers;
  std::vector<Player*> theirPlayers;
  Circle extraObstacle;

 private:
  Vector ownPosition() const;
  Vector ballPosition2D() const;
  // A player as an obstacle: half its seen foot spacing as radius.
  static Circle playerCircle(const Player* p);
  Vector restingBall() const;
  // The obstacles met on the way to `point`, seen from the player or from the
  // ball, nearest first: the ball, the extra circle, then the first blocking
  // team-mate and opponent by distance from that same reference.
  void collectObstacles(Vector point, bool seenFromBall, bool ballObstacle, bool teammatesObstacles,
                        bool opponentsObstacles, Circle extra);
  void addFirstBlockingPlayer(const std::vector<Player*>& players, Vector from, Vector point);
  // Whether the straight way from `from` to `point` crosses the circle grown
  // by the margin, within the look-ahead distance.
  bool wayMeetsObstacle(Vector from, Vector point, Vector centre, float radius) const;
  // Replaces the first obstacle by one circle over all obstacles touching it
  // when each is grown by the margin plus `widening`.
  Circle mergeConnectedObstacles(float widening);
  // The cheaper side point around the obstacle on the way along
  // travelDirection from `from` to `point`, or straight out to its edge when
  // `from` is inside; within `sideTolerance` of the centre line it goes left.
  Vector detourAround(Circle obstacle, Vector from, Vector point, float clearance, float sideTolerance);
  // The shared construction behind gobehindBall, dribletotarget and dribletogoal.
  Vector approachBehindBall(float d, float heading, float nearFactor, float sideOffset, bool nearerSide,
                            bool sideStep, bool logSamples);
};

#endif
