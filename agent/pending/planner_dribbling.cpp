// PLACEHOLDER, replaced by "Older movement: dribbling planner, walk-to-point controllers, older walking calls,
// optimisation harness": the dribbling operations of the planner give neutral results.
#include "agent/omniMidLevelSkill.h"

// Answers the planner's dribbling calls without planning: targets come back unchanged, positions
// come from the stored fields, and tests report no obstacle. The same members are defined in
// agent/omniMidLevelSkillDribble.cpp, so a program can link just one of the two.
Vector omniMidLevelSkill::gobehindBall(float, float) { return myPosition; }
Vector omniMidLevelSkill::dribletotarget(Vector target) { return target; }
Vector omniMidLevelSkill::dribletogoal() { return myPosition; }
// The zero in z means no turn is asked for.
Vector3f omniMidLevelSkill::dribletogoalSimple() { return Vector3f(ballPosition.x, ballPosition.y, 0); }
bool omniMidLevelSkill::isBehindBall(float) { return false; }
bool omniMidLevelSkill::amiBehindBall(float) { return false; }
// Zero crossings tells the caller that the way past the ball is clear.
int omniMidLevelSkill::avoidBall(Vector, float) { return 0; }
Vector omniMidLevelSkill::gototarget(Vector target, float, float, Vector, float) { return target; }
Vector omniMidLevelSkill::pathCorrection(Vector point, Vector, float) { return point; }
Vector omniMidLevelSkill::correctPathForDribbling(Vector point, bool, bool, Circle) { return point; }
bool omniMidLevelSkill::discoverObstacleFordribbling(Vector, bool, bool, Circle) { return false; }
bool omniMidLevelSkill::intersecsWithObstacleForDribbling(Vector, Vector, float) { return false; }
// Hands back the stored obstacle untouched, since no merging takes place.
Circle omniMidLevelSkill::findConnectedObstaclesfordribbling() { return dribbleObstacle; }
Vector omniMidLevelSkill::avoidObstacleFordribbling(Vector point) { return point; }
void omniMidLevelSkill::gotoBall() {}
