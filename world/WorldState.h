#ifndef WORLD_WORLDSTATE_H
#define WORLD_WORLDSTATE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Matrix4D.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "physics/Types.h"
#include "world/Ball.h"
#include "world/BallEstimator.h"
#include "world/GameConditions.h"
#include "world/GameState.h"
#include "world/HighLevelPlayerInfo.h"
#include "world/LandMark.h"
#include "world/Localizer.h"
#include "world/Localizer2FlBall.h"
#include "world/LocalizerHeight.h"
#include "world/LocalizerLines3.h"
#include "world/LocalizerXXBall.h"
#include "world/LocalizerXXHeight.h"
#include "world/LocalizerXXYY.h"
#include "world/LocalizerYYBall.h"
#include "world/LocalizerYYOther.h"
#include "world/NewBallEstimator.h"
#include "world/OptimizationData.h"
#include "world/Player.h"

class AgentMessage;
class Strategy;

// The agent's model of the match, one per process (Singleton<WorldState>). Field frame of the
// own team: own goal at x = -length/2, opponent goal at +length/2; metres, degrees, seconds.
// Members are public: the parser writes them through the setters, every other module reads
// them directly.
class WorldState {
 public:
  struct lineVector3f {
    Vector3f start;
    Vector3f end;
  };

  typedef std::map<int, Player*> PlayerMap;

  WorldState();
  ~WorldState();
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  // Players and teams.
  void setUnum(int number);
  Player* getTovariansPlayer(int number) const;
  Player* getOpponentPlayer(int number) const;
  Player* getPlayer(int team, int number) const;
  Player* getMe() const { return me; }
  PlayerMap::const_iterator beginPlayers() const { return teammates.begin(); }
  PlayerMap::const_iterator endPlayers() const { return teammates.end(); }
  PlayerMap::const_iterator beginOpponents() const { return opponents.begin(); }
  PlayerMap::const_iterator endOpponents() const { return opponents.end(); }
  void setStrategy(Strategy* s) { strategy = s; }
  void setTeam(const std::string& name) { teamName = name; }
  void setOpponentName(const std::string& name) { opponentName = name; }

  // Side and goals.
  void setSide(const std::string& side);
  std::string getSide() const;
  Vector3f getFrontLeftGoal() const;
  Vector3f getFrontRightGoal() const;
  Vector3f getBackLeftGoal() const;
  Vector3f getBackRightGoal() const;
  Vector3f getFrontCenterGoal() const;
  Vector3f getBackCenterGoal() const;

  bool canCommunicate() const;
  void print() const;

  // Game-state setters.
  void setClockTime(float t);
  void setGameTime(float t);
  void setPlaymode(const std::string& mode);
  void setTrueBallPos(float x, float y, float z);
  void setLastVisionCTime(float t);

  // Perception setters: observations in the head (camera) frame, polar where received.
  void clearRelativeLine();
  void resetSeenFlags();
  void setFlagRelativePosition(const std::string& name, float d, float h, float e);
  void setGoalRelativePosition(const std::string& name, float d, float h, float e);
  void setBallRelativePosition(float d, float h, float e);
  void setObjectPosition(MobileObject& object, Vector3f* polar);
  // parts: head, left foot, right foot, left lower arm, right lower arm (polar or null).
  void setPlayerData(int number, int team, Vector3f** parts);
  void setRelativeLine(float d1, float h1, float e1, float d2, float h2, float e2);
  void setMyPosFromMessage(float x, float y, float z);
  void setBallPosFromMessage(float x, float y, float z);
  void setMyOriFromMessage(float o);

  // Once per perception, after the setters.
  void update();

  // Head (camera) frame and field frame.
  Vector3f visionTransform(Vector3f v) const;
  Vector3f fieldTransform(Vector3f v) const;
  Vector3f relativeToAbsoluteCoordinates(Vector3f v) const;
  Vector3f absoluteToRelativeCoordinates(Vector3f p) const;
  Vector3f absoluteTorelativeCoordinatesPanTilt(float pan, float tilt, Vector3f p) const;
  // Its transform, for many points seen with one head turn: apply it to p - me->position.
  Matrix4D panTiltTransform(float pan, float tilt) const;
  Vector getRelativeToMe(Vector p) const;
  Vector getRelativeToFoot(Vector p) const;
  float getGlobalDir(Vector p) const;
  float getRelDir(Vector p) const;
  float getRelDirToCFoot(Vector p) const;
  Vector getApproachPosition(Vector target, double maxBehind, double sideShift) const;
  float ForwardDeviationFromBallTo(Types::BodyParts part) const;

  // Self position, calibration compensation and tracking of the other players.
  void setMyPosition2();
  void compensateCalibrationError();
  void compensateCalibrationErrorPolarPos(Vector3f& v) const;
  void updateObjAbsPos(MobileObject& obj, bool);
  void updatePlayerData(Player* p, int team);
  void updatePlayerGlobalPosition(Player* p, Vector3f target, float conf);
  void updatePlayerPosSBSP(Player* p, int team);
  void updateMySeenBodyParts();
  void checkBodyPartsPosition(MobileObject& part, Vector3f p);
  float getMaxConfAmongstBodyParts(Player* p) const;

  // Merges a team-mate's decoded say message; nothing for null.
  void updateWorldStateWithComm(AgentMessage* message);

  // Goalkeeper and field-player queries; none changes the world state.
  float getDistanceToGoal(Vector a, Vector b, Vector p) const;
  double distToOpp(Vector3f p, Vector3f& nearest) const;
  float timeToIntersect(Vector target, Vector position, Vector velocity) const;
  bool isOpponentShot(float* time);
  int getShortestFallShotInterception(float* distance);
  bool coveringGoal() const;

  // Older localisation, kept beside the self-localiser.
  bool use_old_localizers(Vector3f& position);
  void localizeUsing2FlagsBall() const;
  void localizeUsingXXBall() const;

  OptimizationData optimization;
  int closestToBall[2];
  float closestToBallDistance[2];
  int secondClosestToBall[2];
  float secondClosestToBallDistance[2];
  int fastestToBall[2];
  float fastestToBallTime[2];
  float imuRoll, imuPitch, imuYaw;
  float imuRollOffset, imuPitchOffset;
  std::vector<lineVector3f> seenLines;  // polar end points, camera frame
  lineVector3f fieldLines[21];          // painted lines, cartesian
  Vector3f* beamPosition;
  Player* me;
  std::string teamName;
  int unum;
  Vector3f myTruePosition;
  Vector3f myTruePreviousPosition;
  Vector3f myTrueVelocity;
  Vector3f myTrueAcceleration;
  float myTrueOrientation;
  float myTrueAngularVelocity;
  float myTrueAngularAcceleration;
  Vector3f ballTruePosition;
  Vector3f ballTrueVelocity, ballTrueAcceleration;
  std::string opponentName;
  int monitorPort;
  int agentPort;
  std::string host;
  float passWindowEnd;
  float passWindowShortEnd;
  float passRequestBlockedUntil;
  float passWindowShortLength;
  float passWindowLength;
  float passRequestBlockLength;
  float passMaxBallSpeed;
  float passMaxOwnBallDistance;
  float passMinOpponentBallDistance;
  GameState* gameState;
  GameConditions* gameConditions;
  float passAndKickValue;
  Ball* ball;
  Vector3f ballSeenPosition;
  Vector3f ballSeenVelocity;
  Vector3f ballSeenAcceleration;
  BallEstimator ballEstimator;
  NewBallEstimator newBallEstimator;
  float sprintDistance, sprintHeading;
  Vector sprintStartPosition;
  int passPlayer;
  Vector passPosition;
  Vector opponentGoalCenter;
  Vector ownGoalCenter;
  Vector myPosition;
  Vector ballPosition;
  Vector3f torsoXAxis, torsoYAxis, torsoZAxis;
  float distanceToBall;
  float directionToBall;
  float myOrientation;
  float directionToOpponentGoal, directionToOwnGoal;
  float relativeDirectionToBall, relativeDirectionToOpponentGoal, relativeDirectionToOwnGoal;
  float footDirectionToBall;
  float relativeFootDirectionToBall;
  float opponentShotTime;
  float distanceToOpponentGoal;
  Vector3f leftFootPosition, rightFootPosition;
  Vector feetCenter;
  float feetCenterDirectionToBall;
  float relativeFeetDirectionToBall;
  float opponentPressure;
  PlayerMap teammates;
  PlayerMap opponents;
  std::map<int, LandMark*> flags;
  std::map<int, LandMark*> goalPosts;
  LandMark* landmarks[8];
  int frontLeftId, frontRightId, backLeftId, backRightId;
  // Tuning values of the oscillator walk (step period, reference half period,
  // side-step period and amplitudes ...); zero until the tuning harness
  // writes its defaults.
  double walkTuning[12] = {};
  float cpgStartTime;
  float slotStartTime;
  float gameTime;
  float clockTime;
  float startTime;
  float lastVisionTime;
  float lastSlotTime;
  bool runFlag;
  int cycle;
  float deltaTime;
  float lastGoalTime;
  Matrix4D headToField;
  Matrix4D fieldToHead;
  float headYawAtVision, headPitchAtVision;
  bool ballInLine;
  bool ballAheadOfFoot;
  bool nearestToBall;
  bool nearerThanOpponents;
  bool nearerThanTeammates;
  bool facingOwnGoal;
  bool facingOpponentGoal;
  bool ballAtRight, ballAtLeft, ballAtSide;
  std::map<int, int> opponentNumbers;  // server number -> internal number
  float headPan, headTilt;
  bool setplayRunning;
  float setplayTime;
  Vector3f firstCalibrationError;
  Vector3f calibrationError;
  float previousClockTime;
  LocalizerXXBall localizerXXBall;
  LocalizerYYBall localizerYYBall;
  LocalizerXXYY localizerXXYY;
  LocalizerYYOther localizerYYOther;
  LocalizerHeight localizerHeight;
  LocalizerXXHeight localizerXXHeight;
  Localizer2FlBall localizer2FlBall;
  LocalizerLines3 localizerLines3;
  std::vector<Localizer*> localizers;
  Strategy* strategy;
  // Written by the decision layer's get-up handling.
  float lastGetupEndTime;
  bool lastGetupFrontOrSide;
  // Merged team messages since the last one that named a pass.
  int countPass;

 private:
  // Every object created here lives until the world state goes, even when a map entry is
  // replaced: other modules may still hold the old pointer.
  std::vector<std::unique_ptr<Player>> ownedPlayers;
  std::vector<std::unique_ptr<LandMark>> ownedLandmarks;
  std::vector<std::unique_ptr<HighLevelPlayerInfo>> ownedHighLevelInfos;
  std::vector<std::unique_ptr<Ball>> ownedBalls;
  std::unique_ptr<GameState> ownedGameState;
  std::unique_ptr<GameConditions> ownedGameConditions;

  Player* newPlayer(int number);
  int playerCount() const;

  // The steps of update(), in order.
  void advanceClock();
  void placeSeenBall();
  void updateBallEstimates();
  void updateDirectionsAndDistances(Vector p, float o);
  float relateToBall(Player* player, Vector p, float o);
  void updateTeammates(Vector p, float o);
  void updateOpponents(Vector p, float o);
  void rankNearestToBall();
  void rankFastestToBall();
  void updateOpponentPressure();
  void updateFlagsAndAlignment(float o);
  void drawWorld();
};

#endif
