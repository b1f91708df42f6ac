#include "world/WorldState.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/HighLevelWorldState.h"

namespace {
const int kPlayersPerTeam = 11;
const int kFieldLines = 21;
}  // namespace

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
      lastGetupFrontOrSide(false) {
  ownedBall.reset(new Ball());
  ball = ownedBall.get();
  ownedGameState.reset(new GameState());
  gameState = ownedGameState.get();
  ownedGameConditions.reset(new GameConditions());
  gameConditions = ownedGameConditions.get();

  HighLevelWorldState& highLevel = Singleton<HighLevelWorldState>::getInstance();

  for (int k = 0; k < 4; ++k) {
    ownedLandmarks.emplace_back(new LandMark(k + 1));
    flags[k] = ownedLandmarks.back().get();
    ownedLandmarks.emplace_back(new LandMark(k + 1));
    goalPosts[k] = ownedLandmarks.back().get();
    landmarks[k] = flags[k];
    landmarks[k + 4] = goalPosts[k];
  }

  me = teammates[0] = newPlayer(0);
  teamName = "Tovarians";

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

  localizers.push_back(&localizerXXBall);
  localizers.push_back(&localizer2FlBall);
  localizers.push_back(&localizerXXYY);
  localizers.push_back(&localizerYYBall);
  localizers.push_back(&localizerYYOther);
  localizers.push_back(&localizerHeight);
  localizers.push_back(&localizerXXHeight);
  localizers.push_back(&localizerLines3);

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
    const double a0 = 36.0 * k * 3.141592653589793 / 180.0;
    const double a1 = 36.0 * ((k + 1) % 10) * 3.141592653589793 / 180.0;
    fieldLines[11 + k].start = Vector3f(static_cast<float>(2 * std::cos(a0)),
                                        static_cast<float>(2 * std::sin(a0)), 0);
    fieldLines[11 + k].end = Vector3f(static_cast<float>(2 * std::cos(a1)),
                                      static_cast<float>(2 * std::sin(a1)), 0);
  }
  static_assert(kFieldLines == 21, "pitch model has 21 lines");
}

WorldState::~WorldState() {}

Player* WorldState::newPlayer(int number) {
  ownedPlayers.emplace_back(new Player(number));
  return ownedPlayers.back().get();
}

void WorldState::setUnum(int number) {
  // Repeating the own number must not throw away the pose of the agent.
  if (me && number == unum && me->unum == number) {
    PlayerMap::iterator it = teammates.find(number);
    if (it != teammates.end() && it->second == me) return;
  }
  teammates.erase(unum);
  teammates.erase(number);
  me = teammates[number] = newPlayer(number);
  unum = number;
}

Player* WorldState::getTovariansPlayer(int number) const {
  PlayerMap::const_iterator it = teammates.find(number);
  return it == teammates.end() ? nullptr : it->second;
}

Player* WorldState::getOpponentPlayer(int number) const {
  PlayerMap::const_iterator it = opponents.find(number);
  return it == opponents.end() ? nullptr : it->second;
}

Player* WorldState::getPlayer(int team, int number) const {
  if (team == 0) return getTovariansPlayer(number);
  if (team == 1) return getOpponentPlayer(number);
  return nullptr;
}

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
  if (L == 0 || W == 0 || G == 0) return;

  flags[backLeftId]->position.set2dCoordinates(-L / 2, -W / 2);
  flags[backRightId]->position.set2dCoordinates(-L / 2, W / 2);
  flags[frontLeftId]->position.set2dCoordinates(L / 2, -W / 2);
  flags[frontRightId]->position.set2dCoordinates(L / 2, W / 2);
  goalPosts[backLeftId]->position = Vector3f(-L / 2, -G / 2, H);
  goalPosts[backRightId]->position = Vector3f(-L / 2, G / 2, H);
  goalPosts[frontLeftId]->position = Vector3f(L / 2, -G / 2, H);
  goalPosts[frontRightId]->position = Vector3f(L / 2, G / 2, H);

  opponentGoalCenter = Vector(L / 2, 0, CARTESIAN);
  ownGoalCenter = Vector(-L / 2, 0, CARTESIAN);
}

std::string WorldState::getSide() const { return gameState->side == 1 ? "Left" : "Right"; }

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

bool WorldState::canCommunicate() const {
  const float t = gameState->playMode == GameState::PLAY_ON ? gameTime : clockTime;
  const float hundredths = 100.0f * t;
  const int c = static_cast<int>(hundredths + 0.5);
  return ((c / 4) % 11) + 1 == unum;
}

void WorldState::print() const {
  for (PlayerMap::const_iterator it = beginPlayers(); it != endPlayers(); ++it) {
  }
  for (PlayerMap::const_iterator it = beginOpponents(); it != endOpponents(); ++it) {
  }
}

void WorldState::setClockTime(float t) { gameState->clockTime = t; }

void WorldState::setGameTime(float t) { gameState->gameTime = t; }

void WorldState::setTrueBallPos(float x, float y, float z) {
  gameState->trueBallPosition = Vector3f(x, y, z);
}

void WorldState::setLastVisionCTime(float t) { lastVisionTime = t; }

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
    if (previous == GameState::OUR_PASS) passRequestBlockedUntil = gameTime + passRequestBlockLength;
    return;
  }
  for (const Sided& s : sided) {
    const bool isLeft = mode == s.left;
    if (!isLeft && mode != s.right) continue;
    const bool ours = (isLeft && side == 1) || (!isLeft && side == 2);
    const int pm = ours ? s.ours : s.ours + 1;
    gameState->playMode = pm;
    // A goal mode is repeated in every message while it lasts: count it once.
    if (pm == GameState::OUR_GOAL && previous != GameState::OUR_GOAL) ++gameState->ourScore;
    if (pm == GameState::THEIR_GOAL && previous != GameState::THEIR_GOAL) ++gameState->theirScore;
    if (pm == GameState::OUR_PASS && previous != GameState::OUR_PASS) {
      passWindowEnd = gameTime + passWindowLength;
      passWindowShortEnd = gameTime + passWindowShortLength;
    }
    return;
  }
  gameState->playMode = GameState::UNKNOWN;
}

Vector3f WorldState::relativeToAbsoluteCoordinates(Vector3f v) const {
  return headToField * v + me->position;
}
