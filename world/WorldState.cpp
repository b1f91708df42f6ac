/*
 * Keeps the agent's picture of the pitch and refreshes it once per perception. The setters store
 * what is reported, camera sightings relative to the head and with a seen flag; update() then
 * corrects those sightings, fixes the own pose, moves ball and players into field coordinates and
 * derives distances, rankings and flags. Team messages fill in what the camera has missed. The
 * owned containers hold the records, while me, ball, the team maps and landmarks point into them.
 * A perception needs resetSeenFlags() and clearRelativeLine() first, then the setters, then
 * update().
 */
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "agent/AgentMessage.h"
#include "debug/Logger.h"
#include "geometry/Angle.h"
#include "geometry/Line.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "strategy/Strategy.h"
#include "world/HighLevelWorldState.h"
#include "world/LocalizerV2.h"

namespace {
const int kPlayersPerTeam = 11;
const int kFieldLines = 21;
}  // namespace

// The rankings start with the same defaults that rankNearestToBall() writes before it ranks,
// players 2 and 3 at 20 and 30 m, so a query made before the first update() still gets a usable
// shirt number.
WorldState::WorldState()
    : optimization(),
      closestToBall{2, 2},
      closestToBallDistance{20, 20},
      secondClosestToBall{3, 3},
      secondClosestToBallDistance{30, 30},
      fastestToBall{0, 0},
      fastestToBallTime{0, 0},
      imuRoll(0),
      imuPitch(0),
      imuYaw(0),
      imuRollOffset(0),
      imuPitchOffset(0),
      seenLines(),
      beamPosition(nullptr),
      me(nullptr),
      teamName(),
      unum(0),
      myTrueOrientation(0),
      myTrueAngularVelocity(0),
      myTrueAngularAcceleration(0),
      opponentName(),
      monitorPort(3200),
      agentPort(3100),
      host("localhost"),
      passWindowEnd(0),
      passWindowShortEnd(0),
      passRequestBlockedUntil(0),
      passWindowShortLength(3.0f),
      passWindowLength(10.0f),
      passRequestBlockLength(6.0f),
      passMaxBallSpeed(0.05f),
      passMaxOwnBallDistance(0.5f),
      passMinOpponentBallDistance(1.0f),
      gameState(nullptr),
      gameConditions(nullptr),
      passAndKickValue(0),
      ball(nullptr),
      sprintDistance(0),
      sprintHeading(0),
      sprintStartPosition(0, 0, CARTESIAN),
      passPlayer(0),
      passPosition(11.5f, 0, CARTESIAN),
      opponentGoalCenter(0, 0, CARTESIAN),
      ownGoalCenter(0, 0, CARTESIAN),
      myPosition(0, 0, CARTESIAN),
      ballPosition(0, 0, CARTESIAN),
      distanceToBall(0),
      directionToBall(0),
      myOrientation(0),
      directionToOpponentGoal(0),
      directionToOwnGoal(0),
      relativeDirectionToBall(0),
      relativeDirectionToOpponentGoal(0),
      relativeDirectionToOwnGoal(0),
      footDirectionToBall(0),
      relativeFootDirectionToBall(0),
      opponentShotTime(0),
      distanceToOpponentGoal(0),
      feetCenter(0, 0, CARTESIAN),
      feetCenterDirectionToBall(0),
      relativeFeetDirectionToBall(0),
      opponentPressure(0),
      landmarks(),
      frontLeftId(0),
      frontRightId(0),
      backLeftId(0),
      backRightId(0),
      cpgStartTime(-0.1f),
      slotStartTime(0),
      gameTime(0),
      clockTime(0),
      startTime(0),
      lastVisionTime(0),
      lastSlotTime(0),
      runFlag(false),
      cycle(0),
      deltaTime(0),
      lastGoalTime(0),
      headToField(),
      fieldToHead(),
      headYawAtVision(0),
      headPitchAtVision(0),
      ballInLine(false),
      ballAheadOfFoot(false),
      nearestToBall(false),
      nearerThanOpponents(false),
      nearerThanTeammates(false),
      facingOwnGoal(false),
      facingOpponentGoal(false),
      ballAtRight(false),
      ballAtLeft(false),
      ballAtSide(false),
      headPan(0),
      headTilt(0),
      setplayRunning(false),
      setplayTime(0),
      previousClockTime(0),
      strategy(nullptr),
      lastGetupEndTime(0),
      lastGetupFrontOrSide(false),
      countPass(0) {
  // The owners are filled first and the raw pointers taken from them. setSide(), setPlaymode() and
  // update() follow these pointers without a null check.
  ownedBalls.emplace_back(new Ball());
  ball = ownedBalls.back().get();
  ownedGameState.reset(new GameState());
  gameState = ownedGameState.get();
  ownedGameConditions.reset(new GameConditions());
  gameConditions = ownedGameConditions.get();

  HighLevelWorldState& highLevel = Singleton<HighLevelWorldState>::getInstance();

  // Index k means the same corner in both maps, and landmarks lists the flags at 0 to 3 and the
  // goal posts at 4 to 7. Names and field positions are written by setSide().
  for (int k = 0; k < 4; ++k) {
    ownedLandmarks.emplace_back(new LandMark(k + 1));
    flags[k] = ownedLandmarks.back().get();
    ownedLandmarks.emplace_back(new LandMark(k + 1));
    goalPosts[k] = ownedLandmarks.back().get();
    landmarks[k] = flags[k];
    landmarks[k + 4] = goalPosts[k];
  }

  // The agent starts as number 0, outside the range 1 to 11, so me can be used before a shirt
  // number is known. setUnum() later removes this slot.
  me = teammates[0] = newPlayer(0);
  teamName = "Tovarians";

  // Both teams get a record for the numbers 1 to 11, so lookups by shirt number succeed from the
  // start. The opponents wait together at (5, -5) until a sighting, a message or the drift in
  // updateOpponents() moves them.
  for (int n = 1; n <= kPlayersPerTeam; ++n) {
    teammates[n] = newPlayer(n);
    Player* o = newPlayer(n);
    o->position = Vector3f(5, -5, 0);
    opponents[n] = o;
    for (int team = 0; team < 2; ++team) {
      ownedHighLevelInfos.emplace_back(new HighLevelPlayerInfo(n));
      highLevel.setPlayer(team, ownedHighLevelInfos.back().get());
    }
  }

  // The list holds addresses of members of this object, so it is valid for this instance alone.
  // Its order settles ties: use_old_localizers() changes its choice only for a strictly greater
  // confidence, so the earlier entry wins.
  localizers.push_back(&localizerXXBall);
  localizers.push_back(&localizer2FlBall);
  localizers.push_back(&localizerXXYY);
  localizers.push_back(&localizerYYBall);
  localizers.push_back(&localizerYYOther);
  localizers.push_back(&localizerHeight);
  localizers.push_back(&localizerXXHeight);
  localizers.push_back(&localizerLines3);
  // Room for every painted line seen, so that vision cycles do not grow it.
  seenLines.reserve(2 * kFieldLines);

  // Pitch lines of a 30 m x 20 m field; the centre circle (radius 2) as ten chords.
  const float lines[11][4] = {
      {0, -10, 0, 10},      {15, -10, 15, 10},     {-15, -10, -15, 10}, {15, 10, -15, 10},
      {15, -10, -15, -10},  {13.2f, 3, 13.2f, -3}, {13.2f, 3, 15, 3},   {13.2f, -3, 15, -3},
      {-13.2f, 3, -13.2f, -3}, {-13.2f, 3, -15, 3}, {-13.2f, -3, -15, -3}};
  for (int i = 0; i < 11; ++i) {
    fieldLines[i].start = Vector3f(lines[i][0], lines[i][1], 0);
    fieldLines[i].end = Vector3f(lines[i][2], lines[i][3], 0);
  }
  for (int k = 0; k < 10; ++k) {
    const double a0 = 36.0 * k * kPi / 180.0;
    // Chord k spans 36k to 36(k + 1) degrees. The modulo makes chord 9 end at angle 0 instead of
    // 360, so the circle closes exactly on the start of chord 0 at (2, 0).
    const double a1 = 36.0 * ((k + 1) % 10) * kPi / 180.0;
    fieldLines[11 + k].start = Vector3f(static_cast<float>(2 * std::cos(a0)),
                                        static_cast<float>(2 * std::sin(a0)), 0);
    fieldLines[11 + k].end = Vector3f(static_cast<float>(2 * std::cos(a1)),
                                      static_cast<float>(2 * std::sin(a1)), 0);
  }
  static_assert(kFieldLines == 21, "pitch model has 21 lines");
}

WorldState::~WorldState() {}

// The record goes into ownedPlayers and stays there when setUnum() drops it from its map, so a
// pointer to it that is held elsewhere does not dangle.
Player* WorldState::newPlayer(int number) {
  ownedPlayers.emplace_back(new Player(number));
  return ownedPlayers.back().get();
}

// Moves the agent to another shirt number with a blank record; the pose and sightings of the old
// one are not carried over. Going from 7 to 3 drops slots 7 and 3, makes me the new record in slot
// 3 and puts a blank team-mate into slot 7. The first call leaves number 0, which gets no
// replacement.
void WorldState::setUnum(int number) {
  // Repeating the own number must not throw away the pose of the agent.
  if (me && number == unum && me->unum == number) {
    PlayerMap::iterator it = teammates.find(number);
    if (it != teammates.end() && it->second == me) return;
  }
  const int previous = unum;
  teammates.erase(previous);
  teammates.erase(number);
  // A copy of me taken before this line still points at the old record, so holders must read me
  // again after a change of number.
  me = teammates[number] = newPlayer(number);
  unum = number;
  // Team-mates 1..11 are read without a null check everywhere, so the number
  // we leave gets a fresh record instead of a hole.
  if (previous != number && previous >= 1 && previous <= 11) teammates[previous] = newPlayer(previous);
}

Player* WorldState::getTovariansPlayer(int number) const {
  // find() is used because operator[] would insert a null entry for an unknown number.
  PlayerMap::const_iterator it = teammates.find(number);
  return it == teammates.end() ? nullptr : it->second;
}

Player* WorldState::getOpponentPlayer(int number) const {
  PlayerMap::const_iterator it = opponents.find(number);
  return it == opponents.end() ? nullptr : it->second;
}

// Team 0 is ours and team 1 the opponents; another team or an unknown number gives null.
Player* WorldState::getPlayer(int team, int number) const {
  if (team == 0) return getTovariansPlayer(number);
  if (team == 1) return getOpponentPlayer(number);
  return nullptr;
}

// Sets names, corner ids and field positions of the landmarks for the side we play on; a string
// other than "left" counts as right. The field frame is tied to our team: we attack toward
// positive x, and y is negative on our left. On a 30 by 20 pitch F2R (index 1) is therefore at
// (15, -10) when we play left and at (-15, 10) when we play right.
void WorldState::setSide(const std::string& side) {
  flags[0]->name = "F1R";
  flags[1]->name = "F2R";
  flags[2]->name = "F1L";
  flags[3]->name = "F2L";
  goalPosts[0]->name = "G1R";
  goalPosts[1]->name = "G2R";
  goalPosts[2]->name = "G1L";
  goalPosts[3]->name = "G2L";

  if (side == "left") {
    gameState->side = 1;
    frontLeftId = 1;
    frontRightId = 0;
    backLeftId = 3;
    backRightId = 2;
  } else {
    gameState->side = 2;
    frontLeftId = 2;
    frontRightId = 3;
    backLeftId = 0;
    backRightId = 1;
  }

  const float L = gameConditions->length;
  const float W = gameConditions->width;
  const float G = gameConditions->goalWidth;
  const float H = gameConditions->goalHeight;
  // Here the side and the ids are already set but the positions stay as they were.
  // setMyPosition2() reads x = 0 of flags[0] as not placed yet, so setSide() must be called again
  // once the pitch size is known.
  if (L == 0 || W == 0 || G == 0) return;

  flags[backLeftId]->position.set2dCoordinates(-L / 2, -W / 2);
  flags[backRightId]->position.set2dCoordinates(-L / 2, W / 2);
  flags[frontLeftId]->position.set2dCoordinates(L / 2, -W / 2);
  flags[frontRightId]->position.set2dCoordinates(L / 2, W / 2);
  // The posts take the goal height as z, while the flags are given only x and y.
  goalPosts[backLeftId]->position = Vector3f(-L / 2, -G / 2, H);
  goalPosts[backRightId]->position = Vector3f(-L / 2, G / 2, H);
  goalPosts[frontLeftId]->position = Vector3f(L / 2, -G / 2, H);
  goalPosts[frontRightId]->position = Vector3f(L / 2, G / 2, H);

  opponentGoalCenter = Vector(L / 2, 0, CARTESIAN);
  ownGoalCenter = Vector(-L / 2, 0, CARTESIAN);
}

std::string WorldState::getSide() const { return gameState->side == 1 ? "Left" : "Right"; }

// at() is used because a const map has no operator[]. The ids stay within 0 to 3, which the
// constructor has filled, so the lookup does not throw.
Vector3f WorldState::getFrontLeftGoal() const { return goalPosts.at(frontLeftId)->position; }

Vector3f WorldState::getFrontRightGoal() const { return goalPosts.at(frontRightId)->position; }

Vector3f WorldState::getBackLeftGoal() const { return goalPosts.at(backLeftId)->position; }

Vector3f WorldState::getBackRightGoal() const { return goalPosts.at(backRightId)->position; }

Vector3f WorldState::getFrontCenterGoal() const {
  return Vector3f::determineMidpoint(getFrontLeftGoal(), getFrontRightGoal());
}

Vector3f WorldState::getBackCenterGoal() const {
  return Vector3f::determineMidpoint(getBackLeftGoal(), getBackRightGoal());
}

// Shares the speaking time among eleven players in slots of 0.04 s, so a player's turn comes back
// after 0.44 s. At t = 0.12 the count is 12, and 12 / 4 = 3 gives the slot of player 4; at t =
// 0.44 it is player 1's turn again. Number 0 has no slot. The times are those copied by the last
// advanceClock().
bool WorldState::canCommunicate() const {
  const float t = gameState->playMode == GameState::PLAY_ON ? gameTime : clockTime;
  const float hundredths = 100.0f * t;
  // Adding 0.5 rounds to the nearest hundredth. A float time can lie just below its decimal value
  // and would otherwise be cut down into the slot before.
  const int c = static_cast<int>(hundredths + 0.5);
  return ((c / 4) % 11) + 1 == unum;
}

void WorldState::print() const {
  for (PlayerMap::const_iterator it = beginPlayers(); it != endPlayers(); ++it) {
  }
  for (PlayerMap::const_iterator it = beginOpponents(); it != endOpponents(); ++it) {
  }
}

// Writes to gameState only; the members clockTime and gameTime follow in advanceClock(), so they
// stay constant within one update().
void WorldState::setClockTime(float t) { gameState->clockTime = t; }

void WorldState::setGameTime(float t) { gameState->gameTime = t; }

void WorldState::setTrueBallPos(float x, float y, float z) {
  gameState->trueBallPosition = Vector3f(x, y, z);
}

void WorldState::setLastVisionCTime(float t) { lastVisionTime = t; }

// Translates the server's mode string into our point of view and acts on changes of mode.
// setSide() has to come first, because gameState->side decides whose mode a sided string is: with
// side 1, "KickIn_Left" gives OUR_KICKIN and "KickIn_Right" the value after it. A string that
// matches nothing sets UNKNOWN.
void WorldState::setPlaymode(const std::string& mode) {
  const int previous = gameState->playMode;
  const int side = gameState->side;

  // Sided strings map to our number when their suffix names our side.
  struct Sided {
    const char* left;
    const char* right;
    int ours;
  };
  static const Sided sided[] = {
      {"KickOff_Left", "KickOff_Right", GameState::OUR_KICKOFF},
      {"KickIn_Left", "KickIn_Right", GameState::OUR_KICKIN},
      {"corner_kick_left", "corner_kick_right", GameState::OUR_CORNER_KICK},
      {"free_kick_left", "free_kick_right", GameState::OUR_FREE_KICK},
      {"goal_kick_left", "goal_kick_right", GameState::OUR_GOAL_KICK},
      {"Goal_Left", "Goal_Right", GameState::OUR_GOAL},
      {"pass_left", "pass_right", GameState::OUR_PASS},
  };

  if (mode == "BeforeKickOff") {
    gameState->playMode = GameState::BEFORE_KICKOFF;
    return;
  }
  if (mode == "PlayOn") {
    gameState->playMode = GameState::PLAY_ON;
    // gameTime is the value of the last update(). If our pass ends at 40 and the block length is
    // 6, requests are marked as blocked until 46.
    if (previous == GameState::OUR_PASS) passRequestBlockedUntil = gameTime + passRequestBlockLength;
    return;
  }
  for (const Sided& s : sided) {
    const bool isLeft = mode == s.left;
    if (!isLeft && mode != s.right) continue;
    const bool ours = (isLeft && side == 1) || (!isLeft && side == 2);
    // Relies on the enumeration placing the opponents' mode directly after ours. A value inserted
    // between such a pair would change what the strings mean.
    const int pm = ours ? s.ours : s.ours + 1;
    gameState->playMode = pm;
    // A goal mode is repeated in every message while it lasts: count it once.
    if (pm == GameState::OUR_GOAL && previous != GameState::OUR_GOAL) ++gameState->ourScore;
    if (pm == GameState::THEIR_GOAL && previous != GameState::THEIR_GOAL) ++gameState->theirScore;
    // The windows open on the change into our pass mode; without the test on previous, repeated
    // messages would keep pushing their ends forward. Entered at 40 with the default lengths, they
    // end at 50 and 43.
    if (pm == GameState::OUR_PASS && previous != GameState::OUR_PASS) {
      passWindowEnd = gameTime + passWindowLength;
      passWindowShortEnd = gameTime + passWindowShortLength;
    }
    return;
  }
  gameState->playMode = GameState::UNKNOWN;
}

// Rotates a head-frame vector into the field axes and adds the own position, which is that of the
// head. v must be Cartesian; sightings of flags, posts and lines are stored polar and need
// toCartesian() first.
Vector3f WorldState::relativeToAbsoluteCoordinates(Vector3f v) const {
  return headToField * v + me->position;
}

// ---------------------------------------------------------------------------------------------
// Perception setters

namespace {


// Index of a landmark name ("F1R" 0, "F2R" 1, "F1L" 2, "F2L" 3; "G.." the same), or -1.
int landmarkKey(const std::string& name, char kind) {
  // The index is side plus number, R counting 0 and L counting 2, so "G2L" gives 2 + 1 = 3. These
  // are the indices setSide() works with. A wrong length, kind, digit or side letter gives -1, and
  // the setters then ignore the sighting.
  if (name.size() != 3 || name[0] != kind) return -1;
  const int number = name[1] == '1' ? 0 : name[1] == '2' ? 1 : -1;
  const int side = name[2] == 'R' ? 0 : name[2] == 'L' ? 2 : -1;
  return number < 0 || side < 0 ? -1 : side + number;
}

// Both vectors with the given lengths, each in its own direction; a zero vector adds nothing.
Vector3f blend(const Vector3f& a, float la, const Vector3f& b, float lb) {
  // Only the directions of a and b count, as their lengths are replaced by la and lb. With 0.2 and
  // 0.8 the result is at most 1 long.
  Vector3f r(0, 0, 0);
  if (a.length() > 0) r += a.normalize(la);
  if (b.length() > 0) r += b.normalize(lb);
  return r;
}

float normalized(float a) { return GetNormalizeAngleDeg(a); }

float jointAngle(const AgentModel& model, int id) {
  const Joint* j = model.getJoint(id);
  // An absent joint counts as angle 0, the neutral position.
  return j ? j->getAngle() : 0.0f;
}

// A ground-truth position from the server, with velocity and acceleration by differences over the
// 0.06 s between two such messages.
void trackTrueMotion(const Vector3f& p, Vector3f& position, Vector3f& velocity, Vector3f& acceleration) {
  // Old values are read before they are replaced: v needs the old position and the acceleration
  // the old velocity. A step of 0.03 m gives 0.5 m/s; if the last velocity was 0.2 m/s, the
  // acceleration is 5 m/s². The first message is differenced against the initial position, so its
  // velocity describes no real motion.
  const Vector3f v = (p - position) / 0.06f;
  acceleration = (v - velocity) / 0.06f;
  velocity = v;
  position = p;
}

}  // namespace

void WorldState::clearRelativeLine() { seenLines.clear(); }

// Clears the flags but keeps positions and confidences as the memory of things out of sight. It
// must run before the setters of a new perception: a flag left over would make
// compensateCalibrationError() shift an old sighting a second time and updateObjAbsPos() take it
// for a new one.
void WorldState::resetSeenFlags() {
  if (ball) ball->seen = false;
  for (PlayerMap* team : {&teammates, &opponents}) {
    for (PlayerMap::value_type& entry : *team) {
      Player* p = entry.second;
      if (!p) continue;
      p->seen = false;
      p->head.seen = false;
      p->leftFoot.seen = false;
      p->rightFoot.seen = false;
      p->leftLowerArm.seen = false;
      p->rightLowerArm.seen = false;
    }
  }
  for (auto& g : goalPosts)
    if (g.second) g.second->seen = false;
  for (auto& f : flags)
    if (f.second) f.second->seen = false;
}

void WorldState::setFlagRelativePosition(const std::string& name, float d, float h, float e) {
  const int key = landmarkKey(name, 'F');
  if (key < 0) return;
  // Stays polar as received, unlike the ball and the body parts, which are converted to Cartesian
  // on arrival. Readers of relativePosition must know which kind of object they hold.
  flags[key]->relativePosition = Vector3f(d, h, e);
  flags[key]->seen = true;
}

void WorldState::setGoalRelativePosition(const std::string& name, float d, float h, float e) {
  const int key = landmarkKey(name, 'G');
  if (key < 0) return;
  goalPosts[key]->relativePosition = Vector3f(d, h, e);
  goalPosts[key]->seen = true;
}

void WorldState::setBallRelativePosition(float d, float h, float e) {
  if (!ball) {
    ownedBalls.emplace_back(new Ball());
    ball = ownedBalls.back().get();
  }
  // The last offset is saved before it is overwritten, even if it dates from several perceptions
  // ago.
  ball->previousRelativePosition = ball->relativePosition;
  ball->relativePosition = Vector3f(d, h, e).toCartesian();
  ball->seen = true;
}

void WorldState::setObjectPosition(MobileObject& object, Vector3f* polar) {
  // Null means the object was not reported, and its memory and seen flag are left alone.
  if (!polar) return;
  object.previousRelativePosition = object.relativePosition;
  object.previousPosition = object.position;
  object.relativePosition = polar->toCartesian();
  object.seen = true;
}

// parts holds five pointers in the fixed order head, left foot, right foot, left lower arm, right
// lower arm, the same order as objects below; null marks a part that was not seen. Teams other
// than 0 and 1 are ignored.
void WorldState::setPlayerData(int number, int team, Vector3f** parts) {
  PlayerMap* map = team == 0 ? &teammates : team == 1 ? &opponents : nullptr;
  if (!map) return;
  // p refers to the map slot itself, so a record created on the next line is stored in the map at
  // the same time.
  Player*& p = (*map)[number];
  if (!p) p = newPlayer(number);

  MobileObject* objects[5] = {&p->head, &p->leftFoot, &p->rightFoot, &p->leftLowerArm,
                              &p->rightLowerArm};
  for (int k = 0; k < 5; ++k) {
    if (!parts[k]) continue;
    MobileObject& o = *objects[k];
    o.previousRelativePosition = o.relativePosition;
    o.previousPosition = o.position;
    o.relativePosition = parts[k]->toCartesian();
    o.seen = true;
  }

  if (me && number == me->unum) return;
  // The player as a whole takes the first reported part in this order, so a seen head wins over a
  // foot. setObjectPosition() also sets the player's own seen flag.
  for (int k = 0; k < 5; ++k) {
    if (parts[k]) {
      setObjectPosition(*p, parts[k]);
      return;
    }
  }
}

void WorldState::setRelativeLine(float d1, float h1, float e1, float d2, float h2, float e2) {
  // The two ends stay polar, like flags and posts. Lines are appended without matching, so
  // clearRelativeLine() has to empty the list between perceptions.
  lineVector3f l;
  l.start = Vector3f(d1, h1, e1);
  l.end = Vector3f(d2, h2, e2);
  seenLines.push_back(l);
}

void WorldState::setMyPosFromMessage(float x, float y, float z) {
  // The y axis of the message is mirrored against ours, so y is negated here and negated back for
  // drawing. The previous position is saved first because trackTrueMotion() overwrites
  // myTruePosition.
  const Vector3f p(x, -y, z);
  myTruePreviousPosition = myTruePosition;
  trackTrueMotion(p, myTruePosition, myTrueVelocity, myTrueAcceleration);
  Logger& log = Singleton<Logger>::getInstance();
  log.LogDrawCircle(40, p.x, -p.y, 0.4f, "Green");
  log.LogDrawTextN(40, p.x, -p.y, "%d", "Green", unum);
}

void WorldState::setBallPosFromMessage(float x, float y, float z) {
  const Vector3f p(x, -y, z);
  trackTrueMotion(p, ballTruePosition, ballTrueVelocity, ballTrueAcceleration);
  Singleton<Logger>::getInstance().LogDrawCircle(40, p.x, -p.y, 0.15f, "Green");
}

void WorldState::setMyOriFromMessage(float o) {
  const float n = -o;
  // Degrees per cycle become rad/s. The old orientation and the old angular velocity are both read
  // before the lines below replace them.
  const float w = static_cast<float>(((n - myTrueOrientation) * kPi / 180.0) / static_cast<double>(kCycleSecondsFloat));
  myTrueAngularAcceleration = (w - myTrueAngularVelocity) / kCycleSecondsFloat;
  myTrueAngularVelocity = w;
  myTrueOrientation = n;
}

// ---------------------------------------------------------------------------------------------
// Coordinate transforms and relative queries

Vector3f WorldState::visionTransform(Vector3f v) const { return headToField * v; }

// A pure rotation, suited to directions and offsets; for a point on the pitch
// absoluteToRelativeCoordinates() also subtracts the own position.
Vector3f WorldState::fieldTransform(Vector3f v) const { return fieldToHead * v; }

// Undoes relativeToAbsoluteCoordinates() in reverse order, subtracting before it rotates. The two
// match as long as headToField and fieldToHead are replaced together.
Vector3f WorldState::absoluteToRelativeCoordinates(Vector3f p) const {
  return fieldToHead * (p - me->position);
}

// Gives the field-to-head rotation that another pan and tilt would produce with the torso held
// still. Read from the right: fieldToHead leads into the present head frame, the turns by -pitch
// and yaw undo the present neck angles, and those by -pan and tilt apply the wanted ones. With pan
// = yaw and tilt = pitch the turns cancel and fieldToHead remains.
Matrix4D WorldState::panTiltTransform(float pan, float tilt) const {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const float yaw = jointAngle(model, 0);
  const float pitch = jointAngle(model, 1);
  return Matrix4D::rotation(Vector3f(0, 1, 0), tilt) * Matrix4D::rotation(Vector3f(0, 0, 1), yaw - pan) *
         Matrix4D::rotation(Vector3f(0, 1, 0), -pitch) * fieldToHead;
}

Vector3f WorldState::absoluteTorelativeCoordinatesPanTilt(float pan, float tilt, Vector3f p) const {
  return panTiltTransform(pan, tilt) * (p - me->position);
}

// The offset stays in field axes; it is not turned into the agent's heading.
Vector WorldState::getRelativeToMe(Vector p) const { return p - me->position.to2d(); }

Vector WorldState::getRelativeToFoot(Vector p) const { return p - feetCenter; }

float WorldState::getGlobalDir(Vector p) const { return normalized((p - myPosition).getDirection()); }

// The difference is normalised again because it can leave the range of a single turn: a point at
// 170 degrees seen with orientation -170 gives 340, which becomes -20.
float WorldState::getRelDir(Vector p) const {
  return normalized(normalized((p - myPosition).getDirection()) - me->orientation);
}

float WorldState::getRelDirToCFoot(Vector p) const {
  return normalized(normalized((p - myPosition).getDirection()) - feetCenterDirectionToBall);
}

// Finds a point behind the ball on the line from target through the ball, shifted sideways by
// sideShift. With the target at (15, 0), the ball at (10, 0), our distance 3 and maxBehind 0.5, d
// is (-5, 0), it is lengthened to 5.5 and the point is (9.5, 0).
Vector WorldState::getApproachPosition(Vector target, double maxBehind, double sideShift) const {
  // Closer to the ball than maxBehind, our own distance takes over, so the point moves up to the
  // ball as we approach it.
  const double m = std::min(static_cast<double>(distanceToBall), maxBehind);
  const Vector d = ballPosition - target;
  const float length = d.length();
  Vector behind = d;
  behind.setLength(static_cast<float>(length + m));
  Vector side = d;
  // rotate() turns side in place. The unit length set afterwards makes sideShift count in metres,
  // and its sign picks the side.
  side.rotate(90);
  side.normalize();
  return target + behind + side * static_cast<float>(sideShift);
}

float WorldState::ForwardDeviationFromBallTo(Types::BodyParts part) const {
  const BodyPart* bp = Singleton<AgentModel>::getInstance().getBodyPart(part);
  const Vector q = bp ? bp->getPosition().to2d() : Vector(0, 0, CARTESIAN);
  const Line line(q, me->orientation + 90);
  return line.getDistanceWithPoint(Vector(0, 0, CARTESIAN));
}

// ---------------------------------------------------------------------------------------------
// Self position, calibration compensation and tracking

void WorldState::setMyPosition2() {
  if (flags[0]->position.x == 0) return;  // landmarks not placed: the side is not known yet

  LocalizerV2& localizer = Singleton<LocalizerV2>::getInstance();
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  localizer.run();
  // The rotations are taken over on each run, whereas the pose in me changes only when the
  // localiser reports a fresh result.
  headToField = localizer.head_to_field_rotation;
  fieldToHead = localizer.field_to_head_rotation;
  const Vector3f P = localizer.head_position;

  // A fresh result sets full confidence and stamps the cycle. placeSeenBall() and
  // SpeedEstimator::update() compare that stamp with the current cycle before they rely on the
  // pose.
  if (localizer.is_up_to_date) {
    // The first row of the field-to-head rotation is the head's x axis in field coordinates, so
    // its direction is where the head faces.
    me->headDirection = Vector(fieldToHead[0], fieldToHead[1], CARTESIAN).getDirection();
    const float yaw = jointAngle(model, 0);
    const float pitch = jointAngle(model, 1);
    // T leads from the torso to the field: it applies the neck yaw, then the pitch, then
    // headToField. Its images of the three unit vectors are the torso axes in the field.
    const Matrix4D T = headToField * Matrix4D::rotation(Vector3f(0, 1, 0), pitch) *
                       Matrix4D::rotation(Vector3f(0, 0, 1), -yaw);
    torsoXAxis = T * Vector3f(1, 0, 0);
    torsoYAxis = T * Vector3f(0, 1, 0);
    torsoZAxis = T * Vector3f(0, 0, 1);
    const float o = Vector(torsoXAxis.x, torsoXAxis.y, CARTESIAN).getDirection();
    headYawAtVision = yaw;
    headPitchAtVision = pitch;

    // The old pose is kept before it is overwritten, because the velocities are differences
    // against it and placeSeenBall() needs previousPosition for the last ball offset. For the same
    // reason both accelerations are computed before their velocities are replaced.
    const float o0 = me->orientation;
    me->orientation = o;
    me->previousPosition = me->position;
    me->position = P;
    const float w = static_cast<float>(((o - o0) * kPi / 180.0) / static_cast<double>(kCycleSecondsFloat));
    me->angularAcceleration = (w - me->angularVelocity) / kCycleSecondsFloat;
    me->angularVelocity = w;
    const Vector3f v = (P - me->previousPosition) / kCycleSecondsFloat;
    me->acceleration = (v - me->velocity) / kCycleSecondsFloat;
    me->velocity = v;
    me->confidence = 1.0f;
    me->lastUpdateCycle = gameState->cycle;

    // The signs change after the orientation has been taken, since that reads torsoXAxis.y. The
    // side inclination below expects the changed torsoYAxis.z and would flip its sign if it were
    // moved above these lines.
    torsoXAxis.y = -torsoXAxis.y;
    torsoYAxis.x = -torsoYAxis.x;
    torsoYAxis.z = -torsoYAxis.z;
    torsoZAxis.y = -torsoZAxis.y;
    // Upright, torsoXAxis.z is 0 and so is the angle. If the x axis dips to z = -0.5 while
    // torsoZAxis.z is 0.866, the result is +30 degrees, so leaning forward is positive.
    me->inclinationFront = -(std::atan2(torsoXAxis.z, torsoZAxis.z) * 180.0f / static_cast<float>(kPi));
    // The root is not negative, so this angle stays within -90 to 90 degrees even when the robot
    // lies on its front or back.
    me->inclinationSide = static_cast<float>(
        std::atan2(-static_cast<double>(torsoYAxis.z),
                   std::sqrt(static_cast<double>(torsoZAxis.z) * torsoZAxis.z +
                             static_cast<double>(torsoXAxis.z) * torsoXAxis.z)) *
        180.0 / kPi);
  } else {
    // Without a fresh result position and orientation stay as they were, and the inclinations are
    // carried on by integrating the gyroscope. Confidence loses 5 percent a cycle and is about
    // 0.49 after 14 such cycles.
    const Vector3f gyro = model.getGyroRate();
    me->inclinationFront -= kCycleSecondsFloat * gyro.x;
    me->inclinationSide += kCycleSecondsFloat * gyro.y;
    me->confidence *= 0.95f;
  }

  Logger& log = Singleton<Logger>::getInstance();
  const Vector3f& p = me->position;
  log.LogDrawCircle(40, p.x, p.y, 0.4f, "Blue");
  const Vector body = Vector(0.4f, me->orientation, POLAR);
  log.LogDrawLine(40, p.x, p.y, p.x + body.x, p.y + body.y, "Blue");
  const Vector head = Vector(0.4f, me->headDirection, POLAR);
  log.LogDrawLine(40, p.x, p.y, p.x + head.x, p.y + head.y, "Yellow");
  log.LogDrawTextN(40, p.x, p.y, "%d", "White", me->unum);
}

// Subtracts calibrationError from the seen objects in the form in which they are stored: ball and
// body parts are Cartesian and shifted directly, flags, posts and lines take the polar path. The
// stored values are changed in place, so this may run once per perception, and before
// setMyPosition2() locates the agent.
void WorldState::compensateCalibrationError() {
  const Vector3f c = calibrationError;
  if (ball && ball->seen) ball->relativePosition -= c;
  for (PlayerMap* team : {&teammates, &opponents}) {
    for (PlayerMap::value_type& entry : *team) {
      Player* p = entry.second;
      if (!p) continue;
      for (MobileObject* o :
           {&p->head, &p->leftFoot, &p->rightFoot, &p->leftLowerArm, &p->rightLowerArm}) {
        if (o->seen) o->relativePosition -= c;
      }
    }
  }
  for (LandMark* l : landmarks) {
    if (l && l->seen) compensateCalibrationErrorPolarPos(l->relativePosition);
  }
  for (lineVector3f& l : seenLines) {
    compensateCalibrationErrorPolarPos(l.start);
    compensateCalibrationErrorPolarPos(l.end);
  }
}

void WorldState::compensateCalibrationErrorPolarPos(Vector3f& v) const {
  // An offset cannot be subtracted from a distance and two angles, hence the way through Cartesian
  // coordinates; the result returns to polar because that is how readers expect it.
  v = (v.toCartesian() - calibrationError).toPolar();
}

// A seen object gets a new field position and the confidence of our own pose, on which that
// position rests. An unseen one keeps its place and loses 5 percent per call, so a second call in
// the same cycle would age it twice.
void WorldState::updateObjAbsPos(MobileObject& obj, bool) {
  if (obj.seen) {
    obj.position = relativeToAbsoluteCoordinates(obj.relativePosition);
    obj.confidence = me->confidence;
  } else {
    obj.confidence *= 0.95f;
  }
}

float WorldState::getMaxConfAmongstBodyParts(Player* p) const {
  // Null gives 0, the same as a player of whom nothing is known.
  if (!p) return 0;
  float m = 0;
  for (const MobileObject* o :
       {&p->head, &p->leftFoot, &p->rightFoot, &p->leftLowerArm, &p->rightLowerArm})
    m = std::max(m, o->confidence);
  return m;
}

// Turns the sightings of body parts into one position for the player. The parts are converted
// first because the position is copied from one of them: the head, else the left foot, else the
// right foot. With none of these seen the old position stays, even if an arm is in view.
void WorldState::updatePlayerData(Player* p, int team) {
  if (!p) return;
  updateObjAbsPos(p->head, false);
  updateObjAbsPos(p->leftFoot, false);
  updateObjAbsPos(p->rightFoot, false);
  updateObjAbsPos(p->leftLowerArm, false);
  updateObjAbsPos(p->rightLowerArm, false);

  if (p->head.seen) {
    // The step must be measured before position is overwritten. An unchanged position leaves the
    // velocity alone instead of adding a step of no direction. blend() weighs the new direction
    // with 0.2 against 0.8 for the old one.
    if (!(p->position == p->head.position)) {
      const Vector3f u = (p->head.position - p->position) / 0.06f;
      p->velocity = blend(u, 0.2f, p->velocity, 0.8f);
    }
    p->confidence = p->head.confidence;
    p->position = p->head.position;
  } else if (p->leftFoot.seen) {
    p->position = p->leftFoot.position;
    p->confidence = p->leftFoot.confidence;
  } else if (p->rightFoot.seen) {
    p->position = p->rightFoot.position;
    p->confidence = p->rightFoot.confidence;
  } else {
    p->confidence *= 0.95f;
  }

  // A part out of sight stays where it was last seen while the player walks on. Once it is more
  // than 1 m away it is moved onto the player, which keeps the body together.
  for (MobileObject* o : {&p->head, &p->rightFoot, &p->leftFoot, &p->rightLowerArm, &p->leftLowerArm}) {
    if (o->position.dist(p->position) > 1) o->position = p->position;
  }

  // This value replaces what the branches above have set, so a visible arm alone is enough to keep
  // the confidence up.
  p->confidence = getMaxConfAmongstBodyParts(p);

  // Below 0.05 a player is no longer drawn, but its record and position remain in use.
  if (p->confidence >= 0.05f) {
    Logger& log = Singleton<Logger>::getInstance();
    const char* colour = team == 1 ? (p->confidence > 0.5f ? "Red" : "Brown")
                                   : (p->confidence > 0.5f ? "Blue" : "Black");
    const Vector3f& x = p->position;
    if (!p->isStanding()) log.LogDrawCross(40, x.x, x.y - 0.3f, 0.1f, "Yellow");
    log.LogDrawTextN(40, x.x, x.y - 0.3f, "%d", colour, p->unum);
    log.LogDrawCircle(40, p->head.position.x, p->head.position.y, 0.1f, colour);
    log.LogDrawCircle(40, p->leftFoot.position.x, p->leftFoot.position.y, 0.1f, colour);
    log.LogDrawCircle(40, p->rightFoot.position.x, p->rightFoot.position.y, 0.1f, colour);
    const Vector3f& h = p->head.position;
    for (const MobileObject* o : {&p->leftFoot, &p->rightFoot, &p->leftLowerArm, &p->rightLowerArm})
      log.LogDrawLine(40, h.x, h.y, o->position.x, o->position.y, colour);
  }
}

void WorldState::updatePlayerGlobalPosition(Player* p, Vector3f target, float conf) {
  if (!p) return;
  // One common shift moves the player and its parts, so the posture is kept. From (2, 1) to a
  // target of (3, 1) the head and the limbs all move 1 m along x.
  const Vector3f d = target - p->position;
  for (MobileObject* o : {&p->head, &p->leftFoot, &p->rightFoot, &p->leftLowerArm, &p->rightLowerArm}) {
    o->position += d;
    o->confidence = conf;
  }
  p->position += d;
  p->confidence = conf;
}

void WorldState::updatePlayerPosSBSP(Player* p, int team) {
  // Team-mates are not moved: their own say messages refresh them, and drifting them toward a
  // point off the pitch would invent positions.
  if (!p || team != 1) return;
  // A call moves the opponent a thousandth of the way to (1, -12): from (1, 0) it goes to (1,
  // -0.012). Confidence returns to 0.2, so the next step waits until decay has brought it below
  // that again.
  if (p->confidence < 0.2f)
    updatePlayerGlobalPosition(p, (p->position * 999 + Vector3f(1, -12, 0)) / 1000, 0.2f);
}

// Refreshes the parts but not me->position, which belongs to the localiser.
void WorldState::updateMySeenBodyParts() {
  updateObjAbsPos(me->head, false);
  updateObjAbsPos(me->leftFoot, false);
  updateObjAbsPos(me->rightFoot, false);
  updateObjAbsPos(me->leftLowerArm, false);
  updateObjAbsPos(me->rightLowerArm, false);
}

void WorldState::checkBodyPartsPosition(MobileObject& part, Vector3f p) {
  if (part.position.dist(p) > 1) part.position = p;
}


// ---------------------------------------------------------------------------------------------
// Per-cycle update

int WorldState::playerCount() const {
  // The strategy declares how many players a side has; never more than the maps hold.
  if (!strategy) return kPlayersPerTeam;
  // A declared 15 becomes 11 and a negative number becomes 0, so loops from 1 to the result stay
  // within the records made by the constructor. With 0 the rankings keep their defaults.
  return std::min(std::max(strategy->numPlayers, 0), kPlayersPerTeam);
}

// Runs the steps of one perception, and their order matters. The clock comes first because the
// pose is stamped with the cycle; sightings are corrected before the agent is located with them;
// the ball is placed before distances to it are taken; team-mates and opponents are handled before
// the flags that combine them; and the nearest-player ranking precedes the pressure that reads it.
void WorldState::update() {
  Logger& log = Singleton<Logger>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  advanceClock();
  log.LogDrawClear(10);

  // Observations and self position.
  compensateCalibrationError();
  setMyPosition2();
  model.update();
  // The flat copy used by the direction queries is refreshed here, so between updates they answer
  // for the last perception.
  myPosition = me->position.to2d();

  placeSeenBall();
  updateBallEstimates();
  const Vector p = myPosition;
  const float o = me->orientation;
  updateDirectionsAndDistances(p, o);
  updateTeammates(p, o);
  updateOpponents(p, o);
  rankNearestToBall();
  rankFastestToBall();
  updateOpponentPressure();
  updateFlagsAndAlignment(o);
  drawWorld();
}

// Times and counters of this perception.
void WorldState::advanceClock() {
  ++gameState->cycle;
  gameTime = gameState->gameTime;
  clockTime = gameState->clockTime;
  cycle = gameState->cycle;
  // Zero stands for not set, so startTime takes the first clock time that is not zero.
  if (startTime == 0) startTime = clockTime;
  // Needs the previous time before the next line replaces it. On the first call that time is 0, so
  // deltaTime equals the whole clock time.
  deltaTime = clockTime - previousClockTime;
  previousClockTime = clockTime;
}

// The feet and the seen ball, placed only when we know where we are; an unseen ball loses confidence.
void WorldState::placeSeenBall() {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  // The stamp matches only if setMyPosition2() got a fresh pose in this cycle. Otherwise even a
  // seen ball is not placed, since its offset would be added to an outdated position.
  if (me->lastUpdateCycle == gameState->cycle) {
    const BodyPart* lfoot = model.getBodyPart(Types::LFOOT);
    const BodyPart* rfoot = model.getBodyPart(Types::RFOOT);
    if (lfoot && rfoot) {
      leftFootPosition = lfoot->getPosition();
      rightFootPosition = rfoot->getPosition();
      feetCenter = Vector3f::determineMidpoint(leftFootPosition, rightFootPosition).to2d();
    }
    if (ball->seen) {
      ball->confidence = me->confidence;
      ball->previousPosition = ball->position;
      const Vector3f g = relativeToAbsoluteCoordinates(ball->relativePosition);
      // The ballSeen values form a raw track of the ball, kept apart from the smoothed
      // ball->position so that their differences come from measurements alone.
      const Vector3f v = (g - ballSeenPosition) / kCycleSecondsFloat;
      ballSeenAcceleration = (v - ballSeenVelocity) / kCycleSecondsFloat;
      ballSeenVelocity = v;
      ballSeenPosition = g;
      const Vector3f a = headToField * ball->relativePosition;
      // At this point ball->position is still the last estimate and me->previousPosition the pose
      // before this one, so b is the last known offset from us to the ball.
      const Vector3f b = ball->position - me->previousPosition;
      // f lies midway between the offsets, so its distance from a is half their gap. With a = (3,
      // 0, 0) and b = (1.4, 0, 0), f is (2.2, 0, 0) and the value tested below is 0.8.
      const Vector3f f = (a + b) / 2;
      // Average the new offset with the last one unless the two disagree by a metre or more.
      if ((f - a).length() < 1.0f)
        ball->position = me->position + f;
      else
        ball->position = g;
      ballPosition = ball->position.to2d();
    } else {
      ball->confidence *= 0.95f;
    }
  } else {
    ball->confidence *= 0.95f;
  }
}

// Ball velocity and resting point from the estimators.
void WorldState::updateBallEstimates() {
  ballEstimator.update();
  newBallEstimator.update();
  ball->velocity = ballEstimator.estimatedVel(0);
  // A ball at 0.27 m/s or slower is taken to rest where it is. isOpponentShot() and
  // getShortestFallShotInterception() then find no path and give up early.
  ball->finalPosition =
      ball->velocity.length() > 0.27f ? ballEstimator.estimatedFinalPos() : ball->position;
  Singleton<Logger>::getInstance().LogDrawTextN(30, ball->position.x, ball->position.y + 0.4f, "ball %.2f", "Green",
                                                ball->confidence);
}

// Directions and distances from our position p facing o (degrees) to the ball and the goals,
// and the keeper's shot clock.
void WorldState::updateDirectionsAndDistances(Vector p, float o) {
  // ballPosition changes with a placed sighting or an accepted team message; in other cycles the
  // distance refers to the last known ball.
  distanceToBall = (ballPosition - p).length();
  me->distanceToBall = distanceToBall;
  directionToBall = normalized((ballPosition - p).getDirection());
  myOrientation = normalized(o);
  directionToOpponentGoal = normalized((opponentGoalCenter - p).getDirection());
  directionToOwnGoal = normalized((ownGoalCenter - p).getDirection());
  relativeDirectionToBall = normalized(directionToBall - o);
  relativeDirectionToOpponentGoal = normalized(directionToOpponentGoal - o);
  relativeDirectionToOwnGoal = normalized(directionToOwnGoal - o);

  {
    const Vector A = goalPosts[frontLeftId]->position.to2d();
    const Vector B = goalPosts[frontRightId]->position.to2d();
    // Distance to the goal mouth as a segment: beyond a post the distance to that post counts,
    // between them the distance to the line. With posts at (15, -1) and (15, 1), the point (12, 0)
    // gives a cross product of 6 over a length of 2, so 3 m, while (15, 3) lies beyond B and gives
    // 2 m.
    const Vector ab = B - A;
    if ((p - B).innerProduct(ab) > 0)
      distanceToOpponentGoal = (p - B).length();
    else if ((p - A).innerProduct(A - B) > 0)
      distanceToOpponentGoal = (p - A).length();
    else if (ab.length() > 0)
      distanceToOpponentGoal = std::fabs(ab.crossProduct(p - A)) / ab.length();
    else  // posts not placed yet: both at one point
      distanceToOpponentGoal = (p - A).length();
  }

  float shotTime = 0;
  // Only number 1 keeps this clock. It starts at 0.18 s when a shot is first noticed, grows by one
  // cycle while the shot is still recognised and drops to 0 as soon as it is not.
  if (me->unum == 1 && isOpponentShot(&shotTime))
    opponentShotTime = opponentShotTime == 0 ? 0.18f : opponentShotTime + kCycleSecondsFloat;
  else
    opponentShotTime = 0;
}

// A player's direction seen from p facing o (degrees) and its distance to the ball, stored in
// its record; returns the distance.
float WorldState::relateToBall(Player* player, Vector p, float o) {
  const Vector at = player->position.to2d();
  const float d = (at - ballPosition).length();
  const float e = normalized((at - p).getDirection());
  player->direction = e;
  player->distanceToBall = d;
  player->relativeDirection = normalized(e - o);
  return d;
}

// Team-mates' directions and distances to the ball; whether we are nearer to it than all of them.
void WorldState::updateTeammates(Vector p, float o) {
  // Holds until a team-mate is strictly nearer, so a tie counts for us and an empty team leaves it
  // true.
  nearerThanTeammates = true;
  for (PlayerMap::value_type& entry : teammates) {
    Player* t = entry.second;
    if (!t) continue;
    // Our own entry must not reach updatePlayerData(), which would replace the localised pose with
    // one from seen body parts.
    if (entry.first == me->unum) {
      updateMySeenBodyParts();
      continue;
    }
    updatePlayerData(t, 0);
    if (nearerThanTeammates && distanceToBall > relateToBall(t, p, o)) nearerThanTeammates = false;
  }
}

// Opponents: confidence decay, drift of the lost ones, directions and distances to the ball.
void WorldState::updateOpponents(Vector p, float o) {
  Logger& log = Singleton<Logger>::getInstance();
  nearerThanOpponents = true;
  for (PlayerMap::value_type& entry : opponents) {
    Player* q = entry.second;
    if (!q) continue;
    // Once an opponent is below 0.2, the drift lifts its parts to 0.2 and updatePlayerData() ages
    // the unseen ones to 0.19. A lost opponent thus stays at about 0.19 and drifts on in each
    // cycle.
    if (!q->seen) q->confidence *= 0.95f;
    // An opponent lost from sight drifts slowly toward a point off the pitch.
    if (q->confidence < 0.2f)
      updatePlayerGlobalPosition(q, (q->position * 999 + Vector3f(1, -12, 0)) / 1000, 0.2f);
    updatePlayerData(q, 1);
    q->confidence = getMaxConfAmongstBodyParts(q);
    if (q->confidence >= 0.3f)
      log.LogDrawTextN(40, q->position.x, q->position.y - 0.3f, "%d", "Red", q->unum);
    if (nearerThanOpponents && distanceToBall > relateToBall(q, p, o)) nearerThanOpponents = false;
  }
}

// The two players of each team nearest to the ball.
void WorldState::rankNearestToBall() {
  const int n = playerCount();
  // The defaults also act as limits: a player takes first place only within 20 m of the ball.
  // Where nobody qualifies, the numbers 2 and 3 remain.
  closestToBall[0] = closestToBall[1] = 2;
  closestToBallDistance[0] = closestToBallDistance[1] = 20;
  secondClosestToBall[0] = secondClosestToBall[1] = 3;
  secondClosestToBallDistance[0] = secondClosestToBallDistance[1] = 30;
  for (int i = 1; i <= n; ++i) {
    for (int team = 0; team < 2; ++team) {
      const Player* pl = getPlayer(team, i);
      if (!pl) continue;
      const float d = (pl->position.to2d() - ballPosition).length();
      // A new nearest player pushes the former one into second place. Distances 5, 3 and 4 for
      // players 1 to 3 lead from 1 to 2 before 1 and then to 2 before 3. The tests are strict, so
      // on a tie the lower number keeps its place.
      if (closestToBallDistance[team] > d) {
        secondClosestToBall[team] = closestToBall[team];
        secondClosestToBallDistance[team] = closestToBallDistance[team];
        closestToBall[team] = i;
        closestToBallDistance[team] = d;
      } else if (secondClosestToBallDistance[team] > d) {
        secondClosestToBall[team] = i;
        secondClosestToBallDistance[team] = d;
      }
    }
  }
}

// The two team-mates fastest to the ball, which is assumed to roll toward our goal at 0.5 m/s.
void WorldState::rankFastestToBall() {
  const int n = playerCount();
  fastestToBall[0] = 2;
  fastestToBall[1] = 3;
  fastestToBallTime[0] = 20;
  fastestToBallTime[1] = 30;
  // In the opponents' half the ball rolls away from the centre of their goal, in ours toward the
  // centre of our own, so both cases point back to our side.
  Vector roll = ballPosition.x > 0 ? ballPosition - getFrontCenterGoal().to2d()
                                   : getBackCenterGoal().to2d() - ballPosition;
  roll.normalize();
  roll = roll * 0.5f;
  for (int i = 1; i <= n; ++i) {
    const Player* t = getTovariansPlayer(i);
    if (!t) continue;
    const Vector q = t->position.to2d();
    Vector c = ballPosition;
    float K = 0;
    // Steps of 0.2 s in which the ball moves 0.1 m and the player's reach, starting at 0.2 m,
    // grows by 0.16 m. If the ball rolls straight at a player 1 m away, the gap is 0.6 m at K =
    // 0.6, the reach 0.68 m, and K = 0.6 is the time.
    while (true) {
      c = c + roll * 0.2f;
      if (0.8f * K + 0.2f > (c - q).length()) break;
      K += 0.2f;
      // The search ends at about 5 s. Adding the remaining gap keeps distant players in order and
      // ensures that the loop terminates.
      if (!(K < 5)) {
        K = 5 + (c - q).length();
        break;
      }
    }
    // Same insertion as in rankNearestToBall(), with 20 and 30 s as the starting limits.
    if (fastestToBallTime[0] > K) {
      fastestToBall[1] = fastestToBall[0];
      fastestToBallTime[1] = fastestToBallTime[0];
      fastestToBall[0] = i;
      fastestToBallTime[0] = K;
    } else if (fastestToBallTime[1] > K) {
      fastestToBall[1] = i;
      fastestToBallTime[1] = K;
    }
  }
}

// Pressure: how much nearer the opponents are to the ball than we are, smoothed over cycles.
void WorldState::updateOpponentPressure() {
  // O and T are the distances of the nearest opponent and the nearest player of our team,
  // ourselves included. The less lead we have, the larger k: with O = 3 and T = 2 the first test
  // to hold is O - 0.8 > T, so k is 0.2.
  const double O = closestToBallDistance[1];
  const double T = closestToBallDistance[0];
  double k;
  if (O - 2.5 > T)
    k = 0;
  else if (O - 1.3 > T)
    k = 0.1;
  else if (O - 0.8 > T)
    k = 0.2;
  else if (O - 0.4 > T)
    k = 0.1 + 0.2;  // the steps as summed in doubles, 0.30000000000000004
  else if (O - 0.1 > T)
    k = 0.4;
  else if (O + 0.3 > T)
    k = 0.2 + 0.4;  // 0.6000000000000001
  else
    k = 1.0;
  // With a constant k the value tends to 10k, so k = 0.2 settles at 2, while 0.6 and 1 run into
  // the cap of 5. From 0 with k = 1 the cap is reached in the seventh cycle; with k = 0 a tenth is
  // lost per cycle.
  const double next = 0.9 * opponentPressure + k;
  opponentPressure = static_cast<float>(next > 5.0 ? 5.0 : next);
}

// Who is nearest to the ball, which goal we face, and where the ball lies from our feet.
void WorldState::updateFlagsAndAlignment(float o) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  nearestToBall = nearerThanTeammates && nearerThanOpponents;
  {
    const Vector mp = me->position.to2d();
    const float a = normalized((goalPosts[frontLeftId]->position.to2d() - mp).getDirection());
    const float b = normalized((goalPosts[frontRightId]->position.to2d() - mp).getDirection());
    // The left post has the smaller angle because y is negative on our left. From the centre of
    // the pitch the posts lie at about -4 and 4 degrees, and an orientation between them faces the
    // goal.
    facingOpponentGoal = myOrientation > a && b > myOrientation;
    const float c = normalized((goalPosts[backLeftId]->position.to2d() - mp).getDirection());
    const float d = normalized((goalPosts[backRightId]->position.to2d() - mp).getDirection());
    // Our own goal lies across the jump at 180 degrees, so the test is an "or": from the centre
    // the posts are at about -176 and 176, and facing the goal means at most -176 or at least 176.
    facingOwnGoal = c >= myOrientation || myOrientation >= d;
  }
  {
    const BodyPart* lfoot = model.getBodyPart(Types::LFOOT);
    const Vector foot = lfoot ? lfoot->getPosition().to2d() : Vector(0, 0, CARTESIAN);
    footDirectionToBall = normalized((ballPosition - foot).getDirection());
  }
  relativeFootDirectionToBall = normalized(footDirectionToBall - o);
  // The sine turns the angle into a sideways offset: at 2 m a ball 3 degrees off is 0.10 m aside
  // and in line, one 5 degrees off is 0.17 m aside and is not. A ball straight behind us also
  // counts.
  ballInLine = std::fabs(std::sin(Deg2Rad(relativeDirectionToBall)) * distanceToBall) < 0.12f;
  ballAheadOfFoot = std::fabs(relativeFootDirectionToBall) < 10;
  // Side positions are windows of 10 degrees around -90 and 90, limits excluded.
  ballAtRight = relativeDirectionToBall > -95 && relativeDirectionToBall < -85;
  ballAtLeft = relativeDirectionToBall > 85 && relativeDirectionToBall < 95;
  ballAtSide = ballAtRight || ballAtLeft;
  feetCenterDirectionToBall = normalized((ballPosition - feetCenter).getDirection());
  relativeFeetDirectionToBall = normalized(footDirectionToBall - o);
}

// The visualiser drawings of the cycle.
void WorldState::drawWorld() {
  Logger& log = Singleton<Logger>::getInstance();
  log.LogDrawTextN(20, -6, -6.5f, "ctime %4.2f gtime %4.2f", "White", clockTime, gameTime);
  const Vector3f& bp = ball->position;
  log.LogDrawCircle(40, bp.x, bp.y, 0.1f, "Yellow");
  log.LogDrawCircle(40, bp.x, bp.y, 0.2f, "Yellow");
  log.LogDrawCircle(40, bp.x, bp.y, 0.15f, "Blue");
  for (PlayerMap::value_type& entry : teammates) {
    const Player* t = entry.second;
    // Our own figure has already been drawn by setMyPosition2().
    if (!t || t == me) continue;
    const char* colour = t->confidence > 0.7f ? "White" : t->confidence > 0.4f ? "Grey" : "Black";
    const Vector3f& x = t->position;
    log.LogDrawTextN(40, x.x, x.y, "%d", colour, t->unum);
    log.LogDrawCircle(40, x.x, x.y, 0.3f, colour);
    log.LogDrawCircle(40, t->leftLowerArm.position.x, t->leftLowerArm.position.y, 0.1f, colour);
    log.LogDrawCircle(40, t->rightLowerArm.position.x, t->rightLowerArm.position.y, 0.1f, colour);
    log.LogDrawCircle(40, t->leftFoot.position.x, t->leftFoot.position.y, 0.2f, colour);
    log.LogDrawCircle(40, t->rightFoot.position.x, t->rightFoot.position.y, 0.2f, colour);
  }
}

// ---------------------------------------------------------------------------------------------
// Team say messages

void WorldState::updateWorldStateWithComm(AgentMessage* message) {
  if (!message) return;
  Logger& log = Singleton<Logger>::getInstance();
  const AgentMessage& m = *message;
  // Messages count players from 0, our maps from 1; the same shift applies to the entries of
  // playersInfo below.
  const int sender = m.selfId + 1;

  // A message confidence c stands for (c + 3) / 10.
  const float ballConfidence = (m.ballConfidence + 3) / 10.0f;
  // The reported ball replaces ours only with a higher confidence and only if it lies more than
  // 0.7 m from us. A message value of 5 stands for 0.8 and so beats a ball that has decayed to
  // 0.7.
  if (ballConfidence > ball->confidence && me->position.dist(m.ballPosition) > 0.7f) {
    ball->confidence = ballConfidence;
    ball->previousPosition = ball->position;
    ball->position = m.ballPosition;
    // Keeps the head-relative offset in step with the new field position. Distances and directions
    // to the ball follow at the next update().
    ball->relativePosition = fieldToHead * (ball->position - me->position);
    ballPosition = ball->position.to2d();
    log.LogDrawTextN(30, ball->position.x, ball->position.y, "up ball (%1.1f, %1.1f (%d)", "Green",
                     ball->position.x, ball->position.y, sender);
  }

  Player* s = getTovariansPlayer(sender);
  // The sender's own report is trusted at 0.8, so it is skipped while we hold at least that
  // confidence ourselves. Its orientation is taken over only together with the position.
  if (s && s->confidence < 0.8f) {
    updatePlayerGlobalPosition(s, m.selfPosition, 0.8f);
    s->orientation = m.selfOrientation;
    log.LogDrawTextN(30, s->position.x, s->position.y, "uppos %d (%1.1f, %1.1f)", "Orange", sender,
                     s->position.x, s->position.y);
  } else {
    log.LogDrawTextN(30, m.selfPosition.x, m.selfPosition.y, "player %d was not updated!", "Orange", sender);
  }

  for (const PlayerInfo& entry : m.playersInfo) {
    if (entry.team != 0 && entry.team != 1) continue;
    Player* p = getPlayer(entry.team, entry.id + 1);
    if (!p) continue;
    const float c = (entry.confidence + 3) / 10.0f;
    // Strictly greater, so among equally confident reports the one we already hold stays. The
    // shift in updatePlayerGlobalPosition() carries the body parts along.
    if (c > p->confidence) {
      updatePlayerGlobalPosition(p, entry.position, c);
      log.LogDrawTextN(30, p->position.x + 0.2f, p->position.y - 0.4f, "UP POS %d", "Yellow", entry.id + 1);
    }
  }

  // A pass announcement is forgotten after 50 messages that do not repeat it.
  if (++countPass > 50) passPlayer = 0;
  // Comes after the count, so an announcement in the very message that exceeds the limit still
  // takes effect and restarts the count.
  if (m.passPlayer > 0) {
    passPlayer = m.passPlayer;
    passPosition = m.passPosition;
    countPass = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Shot, interception and goal-covering queries

namespace {

// Two horizontal lines whose slopes are zeros of opposite sign are not seen as parallel by the
// line type and meet at a non-finite point; such a crossing is as far as any parallel one.
Vector crossing(const Line& a, const Line& b) {
  const Vector p = a.getIntersection(b);
  // Callers compare and subtract the result, and a NaN would make those comparisons false without
  // notice. The large finite point behaves as very far away instead.
  if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
  return Vector(1000000, 1000000, CARTESIAN);
}

}  // namespace

float WorldState::getDistanceToGoal(Vector a, Vector b, Vector p) const {
  // Callers name the posts left and right, which puts the larger y first at
  // our own goal; the end test needs the smaller y first.
  if (a.y > b.y) std::swap(a, b);
  const Line line(a, b);
  // Distance to a goal mouth whose line runs along y, so comparing y values tells whether the foot
  // of the perpendicular is between the posts. For posts at (-15, -1) and (-15, 1), the point
  // (-13, 0) is 2 m away; (-13, 3) lies beyond b and gives the distance to that post, about 2.83
  // m.
  const Vector c = line.getPointOnLineClosestTo(p);
  if (a.y > c.y) return (p - a).length();
  if (c.y > b.y) return (p - b).length();
  return line.getDistanceWithPoint(p);
}

// Returns 10000 and leaves nearest untouched if there is no opponent record. Opponents out of
// sight take part with their remembered positions.
double WorldState::distToOpp(Vector3f p, Vector3f& nearest) const {
  double best = 10000;
  for (const PlayerMap::value_type& entry : opponents) {
    if (!entry.second) continue;
    const double d = p.dist(entry.second->position);
    if (d < best) {
      best = d;
      nearest = entry.second->position;
    }
  }
  return best;
}

// Earliest time at which something moving at constant velocity comes within reach of target, the
// reach starting at 0.2 m and growing by 0.8 m/s. The position is advanced before the test, so t
// is the start of the successful step. From 1 m away at 0.5 m/s straight toward the target the
// answer is about 0.6; past 5 s the remaining distance is added.
float WorldState::timeToIntersect(Vector target, Vector position, Vector velocity) const {
  for (float t = 0; t < 5; t += 0.2f) {
    position = position + velocity * 0.2f;
    if (0.2 + 0.8 * t > (position - target).length()) return t;
  }
  return 5 + (position - target).length();
}

// Tells whether the ball rolls into our goal or close past it; who kicked it is not tested. *time
// is written only when the answer is true. updateBallEstimates() must have run before, as the path
// leads from the ball to finalPosition.
bool WorldState::isOpponentShot(float* time) {
  const Vector3f bl = goalPosts[backLeftId]->position;
  const Vector3f br = goalPosts[backRightId]->position;
  const float s = ball->position.x > 1.0f - bl.x ? 0.2f : 0.0f;
  const Line goalLine(Vector(bl.x + s, bl.y, CARTESIAN), Vector(br.x + s, br.y, CARTESIAN));
  if (ball->finalPosition.dist(ball->position) <= 0.1f) return false;
  // A path estimated across a jump of the ball (placed by the referee or a trainer) is no path yet.
  if (ballEstimator.unsettled()) return false;

  const Vector b = ball->position.to2d();
  const Vector f = ball->finalPosition.to2d();
  const Line path(b, f);
  const Vector x = crossing(path, goalLine);
  // The margin covers more than the goal itself: with a goal 2 m wide, crossings up to 2.4 m from
  // its centre count. Written as a negation, the test also rejects a NaN.
  if (!(std::fabs(x.y) < 1.2f * gameConditions->goalWidth)) return false;
  // The ball must be expected to get as far as the goal line; a path whose extension alone would
  // reach it is no shot.
  if (!path.isInBetween(x, b, f)) return false;
  const float d = (x - b).length();
  *time = ballEstimator.estimatedTime(d - std::fabs(gameConditions->length / 2 + me->position.x - s));
  return true;
}

int WorldState::getShortestFallShotInterception(float* distance) {
  *distance = 100000;
  if (ball->finalPosition.dist(ball->position) <= 0.1f) return -1;

  Vector f;
  // An older estimate is used if its time is set and the shot has lasted at least about as long as
  // clockTime minus that time, which puts the estimate within the present shot. With clockTime
  // 100, t5 = 99.7 and a shot lasting 0.38 s, 0.39 > 0.3 selects the fifth. The 0.01 absorbs
  // rounding.
  const float t5 = ballEstimator.olderTime5;
  const float t4 = ballEstimator.olderTime4;
  if (t5 > 0 && opponentShotTime + 0.01f > clockTime - t5)
    f = ballEstimator.estimatedFinalPos5().to2d();
  else if (t4 > 0 && opponentShotTime + 0.01f > clockTime - t4)
    f = ballEstimator.estimatedFinalPos4().to2d();
  else
    f = ball->finalPosition.to2d();

  const Line path(ball->position.to2d(), f);
  const Vector m = me->position.to2d();
  const float o = me->orientation;
  // p1 is where the ball's path crosses the line through us along our heading, p2 where it crosses
  // the line at right angles to it.
  const Vector p1 = crossing(path, Line(m, o));
  const float d1 = (p1 - m).length();
  *distance = d1;
  const float a1 = (p1 - m).getDirection();
  const Vector p2 = crossing(path, Line(m, o + 90));
  const float d2 = (p2 - m).length();

  int code;
  // The nearer crossing decides. With us at (-14, 0) facing 0 degrees and the ball going from (0,
  // 0) to (-15, 1), the heading line is met 14 m away and the side line at (-14, 0.93), so the
  // distance is 0.93 and the code 3.
  if (d1 > d2) {
    *distance = d2;
    // p2 lies on the side line, so its direction is either close to o + 90 or opposite to it; the
    // 20 degrees merely absorb rounding. Code 3 is the o + 90 side and 2 the other, as 0 and 1 are
    // ahead and behind.
    code = std::fabs(GetNormalizeAngleDeg((p2 - m).getDirection() - (o + 90))) < 20 ? 3 : 2;
  } else {
    // Normalised, so that headings either side of +/-180 compare as the near angles they are.
    code = std::fabs(GetNormalizeAngleDeg(a1 - o)) < 20 ? 0 : 1;
  }
  // A path passing within 0.15 m on the side line overrides the direction. The distance reported
  // stays that of the nearer crossing.
  if (d2 < 0.15f) code = 4;
  return code;
}

// Tells whether our body blocks a shot by the opponent nearest to the ball. The low body parts are
// reduced to the segment between their outermost points as seen along the line from ball to
// opponent, and a shot line must cross both that segment and the goal mouth. It uses the ranking
// of the last update() and answers false when opponent or ball is too far off.
bool WorldState::coveringGoal() const {
  if (closestToBallDistance[1] > 3 || distanceToBall > 2) return false;
  const Player* opponent = getOpponentPlayer(closestToBall[1]);
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const BodyPart* parts[5] = {model.getBodyPart(Types::LFOOT), model.getBodyPart(Types::RFOOT),
                              model.getBodyPart(Types::LLOWERARM), model.getBodyPart(Types::RLOWERARM),
                              model.getBodyPart(Types::HEAD)};
  if (!opponent) return false;
  // The loop over points needs all five parts, so one that is absent ends the query.
  for (const BodyPart* p : parts)
    if (!p) return false;

  Vector3f points[5];
  points[0] = parts[0]->getPosition();
  points[1] = parts[1]->getPosition();
  // The arm points lie 0.1 m out along the part's own x axis and are turned from head-relative
  // into field coordinates here, while the positions of feet and head are used as they come.
  points[2] = relativeToAbsoluteCoordinates(parts[2]->pose * Vector3f(0.1f, 0, 0));
  points[3] = relativeToAbsoluteCoordinates(parts[3]->pose * Vector3f(0.1f, 0, 0));
  points[4] = parts[4]->getPosition();

  float lowest = points[0].z;
  for (const Vector3f& p : points) lowest = std::min(lowest, p.z);
  // Only parts within 0.2 m of the lowest one count as blocking. For a standing robot that leaves
  // out the head, while a lying one is covered along its whole length.
  const double threshold = lowest + 0.2;

  const Vector ball2d = ball->position.to2d();
  const Line r(ball2d, opponent->position.to2d());
  bool first = true;
  float minDist = 0, maxDist = 0;
  Vector pmin, pmax;
  for (const Vector3f& p : points) {
    if (!(p.z < threshold)) continue;
    const Vector q = p.to2d();
    // The sign tells the side of the shot line, so the smallest and largest values belong to the
    // outermost points. Values of -0.3, 0.1 and 0.4 make the first and the last the ends of the
    // segment.
    const float signedDist = r.getDistanceWithPoint(q) * r.getSidePoint(q);
    if (first) {
      minDist = maxDist = signedDist;
      pmin = pmax = q;
      first = false;
    } else if (signedDist > maxDist) {
      maxDist = signedDist;
      pmax = q;
    } else if (signedDist < minDist) {
      minDist = signedDist;
      pmin = q;
    }
  }
  // No low part, or a single point, gives no segment a ball could be stopped by.
  if (first || pmin == pmax) return false;

  const Line y(pmin, pmax);
  const Vector bl = getBackLeftGoal().to2d();
  const Vector br = getBackRightGoal().to2d();
  const Line goalLine(bl, br);
  // The opponent may strike from its centre or with either foot, so three lines through the ball
  // are tried and one blocked line is enough.
  const Line shots[3] = {r, Line(ball2d, opponent->leftFoot.position.to2d()),
                         Line(ball2d, opponent->rightFoot.position.to2d())};
  for (const Line& shot : shots) {
    if (y.isInBetween(crossing(shot, y), pmin, pmax) && goalLine.isInBetween(crossing(shot, goalLine), bl, br))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Older localisation

bool WorldState::use_old_localizers(Vector3f& position) {
  // Runs the whole list and adopts the most confident valid result. On success both rotations are
  // replaced and the position is handed to the caller, leaving me->position alone; on failure
  // nothing but the localisers' own state has changed.
  if (localizers.empty()) return false;
  Localizer* best = nullptr;
  float bestConfidence = -1e10f;
  for (Localizer* l : localizers) {
    l->run();
    if (!l->valid) continue;
    // A NaN confidence compares false and can never be adopted.
    const float c = l->confidence();
    if (c > bestConfidence) {
      bestConfidence = c;
      best = l;
    }
  }
  if (!best) return false;
  headToField = best->headToFieldTransf();
  // For a rotation the transpose is the inverse, so the two matrices stay consistent.
  fieldToHead = headToField.transpose();
  position = best->estimatedPos();
  return true;
}

namespace {

// Height of the ball's centre when it lies on the ground, which gives the two methods below a
// known z.
const float kBallRadius = 0.042f;

// Rotation (row by row: the field axes in head coordinates) and head position from two
// landmarks and the ball; false when the sighting is degenerate.
bool unitOrFail(Vector3f& v) {
  const float l = v.length();
  // Written as a negation so that a NaN length fails as well. On failure v keeps its value and the
  // callers give up.
  if (!(l > 1e-6f)) return false;
  v = v / l;
  return true;
}

}  // namespace

void WorldState::localizeUsing2FlagsBall() const {
  const LandMark* l1 = nullptr;
  const LandMark* l2 = nullptr;
  for (const LandMark* l : landmarks) {
    if (!l || !l->seen) continue;
    if (!l1) {
      l1 = l;
    } else if (!(l1->name == "G1R" && l->name == "G2R")) {
      l2 = l;
      break;
    }
  }
  if (!l1 || !l2 || !ball->seen) return;

  const Vector3f c1 = l1->relativePosition.toCartesian();
  const Vector3f c2 = l2->relativePosition.toCartesian();
  const Vector3f cb = ball->relativePosition;
  // Triangle landmark 1, landmark 2, ball: its sides in the field (landmarks) and as seen.
  const double a = l1->position.dist(l2->position);
  const double b = c1.dist(cb);
  const double c = c2.dist(cb);
  const double s = (a + b + c) / 2;
  // Heron's formula. Measured sides that cannot form a triangle make the radicand negative, and
  // the next line stops there as it does for a NaN.
  const double radicand = s * (s - a) * (s - b) * (s - c);
  if (!(radicand >= 0) || !(a > 1e-6)) return;
  // Twice the area over the base is the height. Sides a = 5, b = 3 and c = 4 give s = 6, a
  // radicand of 36, an area of 6 and h = 2.4.
  const double h = 2 * std::sqrt(radicand) / a;  // ball's distance from the landmark line
  // Pythagoras gives the way along the base, 1.8 in that example. The max() guards against a tiny
  // negative difference from rounding.
  const double along = std::sqrt(std::max(0.0, b * b - h * h));

  // Ball on the field: on the ground, `along` from landmark 1 toward landmark 2, h aside.
  Vector3f u = l2->position - l1->position;
  u.z = 0;
  if (!unitOrFail(u)) return;
  const Vector3f side(-u.y, u.x, 0);
  const Vector3f ballField = Vector3f(l1->position.x, l1->position.y, kBallRadius) +
                             u * static_cast<float>(along) + side * static_cast<float>(h);

  // The same two directions seen from the head and in the field give the rotation.
  Vector3f hx = c2 - c1, hb = cb - c1;
  Vector3f fx = l2->position - l1->position, fb = ballField - l1->position;
  // The normals of the two triangles complete the frames. If the three points lie on a line the
  // normal vanishes and unitOrFail() ends the attempt.
  Vector3f hn = hx.crossProduct(hb), fn = fx.crossProduct(fb);
  if (!unitOrFail(hx) || !unitOrFail(fx) || !unitOrFail(hn) || !unitOrFail(fn)) return;
  const Vector3f hy = hn.crossProduct(hx), fy = fn.crossProduct(fx);
  Matrix4D headToFieldLocal;
  for (int i = 0; i < 3; ++i) {
    // The rotation is the sum of products of matching axes, field component i times head component
    // j, so it takes hx to fx, hy to fy and hn to fn.
    const float fxi = fx[i], fyi = fy[i], fni = fn[i];
    for (int j = 0; j < 3; ++j) headToFieldLocal.set(i * 4 + j, fxi * hx[j] + fyi * hy[j] + fni * hn[j]);
  }
  // Landmark 1 is known in the field, and c1 turned into field axes leads from the head to it, so
  // subtracting gives the head.
  const Vector3f head = l1->position - headToFieldLocal * c1;
  (void)head;  // kept local: nothing reads this estimate
}

void WorldState::localizeUsingXXBall() const {
  const LandMark* low = nullptr;
  const LandMark* high = nullptr;
  // The inner break leaves only the loop over j; the condition on low ends the outer one, so the
  // first fitting pair is used.
  for (int i = 0; i < 8 && !low; ++i) {
    const LandMark* a = landmarks[i];
    if (!a || !a->seen) continue;
    for (int j = i + 1; j < 8; ++j) {
      const LandMark* b = landmarks[j];
      if (!b || !b->seen) continue;
      // Such a pair spans a line along the field's x axis, F2R and F2L for example. Comparing
      // floats exactly works because setSide() gives both the same expressions for y and z.
      if (a->position.y == b->position.y && a->position.z == b->position.z && a->position.x != b->position.x) {
        // Ordering the pair by x makes the vector from low to high point toward positive x, as the
        // rotation's first row requires.
        low = a->position.x < b->position.x ? a : b;
        high = a->position.x < b->position.x ? b : a;
        break;
      }
    }
  }
  if (!low || !ball->seen) return;

  const Vector3f cl = low->relativePosition.toCartesian();
  const Vector3f ch = high->relativePosition.toCartesian();
  const Vector3f cb = ball->relativePosition;
  Vector3f xx = ch - cl;
  const float lineLength = xx.length();
  Vector3f normal = xx.crossProduct(cb - cl);
  // The cross product is base times height, so dividing by the base leaves the ball's distance
  // from the line: 150 over 30 m is 5 m. It has to be taken before unitOrFail() scales both
  // vectors.
  const float ballFromLine = lineLength > 0 ? normal.length() / lineLength : 0;
  if (!unitOrFail(xx) || !unitOrFail(normal) || !(ballFromLine > 1e-6f)) return;

  // The ball lies lower than the landmarks, so the plane through line and ball is tilted, and this
  // ratio is the sine of the tilt. A landmark at 0.8 m and a ball 5 m from the line give 0.758 /
  // 5, about 8.7 degrees. A ratio outside -1 to 1 has no arcsine and is replaced by 85 degrees.
  const float ratio = (low->position.z - kBallRadius) / ballFromLine;
  float angle = (ratio >= -1 && ratio <= 1) ? ASin(ratio) : 85.0f;
  if (low->position.y > 0) angle = -angle;
  // Turn the normal about the x axis by that angle.
  const float c = Cos(angle), s = Sin(angle);
  // Rodrigues' rotation formula about xx. The last term is zero up to rounding, because normal is
  // perpendicular to xx.
  const Vector3f zz = normal * c + xx.crossProduct(normal) * s + xx * (xx.innerProduct(normal) * (1 - c));
  const Vector3f yy = zz.crossProduct(xx);
  Matrix4D headToFieldLocal;
  // The rows are the field axes in head coordinates, so multiplying a head vector by this matrix
  // yields its components along x, y and z of the field.
  for (int j = 0; j < 3; ++j) {
    headToFieldLocal.set(j, xx[j]);
    headToFieldLocal.set(4 + j, yy[j]);
    headToFieldLocal.set(8 + j, zz[j]);
  }
  for (const LandMark* l : landmarks) {
    if (!l || !l->seen) continue;
    const Vector3f head = l->position - headToFieldLocal * l->relativePosition.toCartesian();
    (void)head;  // kept local: nothing reads these estimates
  }
}
