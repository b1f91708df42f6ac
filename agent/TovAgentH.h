#ifndef AGENT_TOVAGENTH_H
#define AGENT_TOVAGENTH_H

#include <array>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "agent/HumanoidAgent.h"
#include "agent/KickParameters.h"
#include "agent/OptimisationGlobals.h"
#include "agent/RestartTakerBar.h"
#include "geometry/Circle.h"
#include "geometry/Resources.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class Behavior;
class CalibrationBehaviorV2;
class IMU;
class LinearFunctionApproximator;
class Player;
class goalieSave;
class OmniWalkPrevCtrl;
class OmniDirectionalKick;
class SHMUKick;
class IKPose;
class omniMidLevelSkill;
class SlotStop;
class ForwardKick;
class OmniWalkZMP;
class kickToTarget;
class RunningZMP;
class BeamBehavior;
class TFSWalk;
class Walk;
class Dovik;
class WalkTo;
class OmniDirectionalWalk;
class NeuralSprint;
class NeuralRun;
class NeuralSprintRot;

namespace agent {

class Setplay;

// The decision-making player. One object per process; the constructor builds
// every behaviour, walk, skill and set play once, and the per-cycle decision
// only chooses among them and steers them. Members are public: the set plays
// and the decision operations use them directly, and behaviours are switched
// by pointer identity.
class TovAgentH : public HumanoidAgent {
 public:
  TovAgentH(const std::string& modelFile, unsigned robotType, const std::string& teamName,
            const unsigned& uniformNumber, const std::string& host, int port, Vector3f* beamPosition, bool optimise,
            std::string optName, std::string optType);
  ~TovAgentH() override;
  TovAgentH(const TovAgentH&) = delete;
  TovAgentH& operator=(const TovAgentH&) = delete;

  // Where the behaviour files are read from; null means the program's own
  // data map. Tests point it at a map of their own before building an agent.
  static const ResourceMap* behaviourFiles;

  // The keyframe behaviours in the order the constructor reads them; "%d" in
  // a file name stands for the robot type.
  struct KeyframeFile {
    const char* pattern;
    bool flag;
    Behavior* TovAgentH::*member;
  };
  static const std::array<KeyframeFile, 96> keyframeFiles;

  // --- Per-cycle thinking ------------------------------------------------------
  void think() override;
  void FillInWSforStrategy();
  // The play-mode step of think(); the penalty build links its own.
  void decideByPlayMode();
  enum class PlayModeHandler { PlayOn, PlayOff, BeforeKickOff };
  static PlayModeHandler handlerForPlayMode(int mode);

  // --- Play-mode handlers ------------------------------------------------------
  void BehavePlayOn();
  void BehavePlayOff();
  void BehaveBeforeKickOff();
  void BehaveTestPlayer();
  // Whether the strategy gives this player the goalkeeper's decision.
  bool isGoalkeeper();
  // The beam to the formation point during and right after a goal; true when
  // it took the cycle. The play-off form beams set-play participants to their
  // set-play place.
  bool repositionAfterGoal(bool playOff);

  // --- Falls and getting up ----------------------------------------------------
  void falling();
  void Getup();
  bool busyDoingBehavior();
  // The field player's reaction to a fall: waits for a busy behaviour, gets
  // up or braces; true when it took the cycle.
  bool fallReaction();

  // --- Head direction and team messages ----------------------------------------
  void communicationStep();
  void BuildAndSendMessageToOtherAgents(int passPlayer, Vector passPosition);
  void DecideLookingDirection();
  void DecideLookingDirectionTest();

  // --- Penalty behaviour -------------------------------------------------------
  void behavePenalty();

  // --- Field player ------------------------------------------------------------
  void BehaveNormalPlayer();
  void dovik(Vector target, float maxAngle);

  // --- Walking to a target -----------------------------------------------------
  void goToTarget(Vector target, float finalAngle, float approachFraction, float speed, bool faceNext,
                  float angleOffset, float heading, bool ballIsObstacle, bool teammatesAreObstacles,
                  bool opponentsAreObstacles, Circle extraObstacle);
  void goToTargetChallenge(Vector target, float finalAngle, float approachFraction, float speed, bool faceNext,
                           float angleOffset, float heading, bool ballIsObstacle, bool teammatesAreObstacles,
                           bool opponentsAreObstacles, Circle extraObstacle);
  void pathController(Vector target, float finalAngle, Vector nextPoint, float speed, bool faceNext,
                      float angleOffset, float heading);
  void ZMPWalkOmniCall(double forwardSpeed, double sideSpeed, double turnRate, double reserved, double swingHeight,
                       double stepPeriod);
  Vector thetaToSpeed(float maxForward, float maxBackward, float maxLeft, float maxRight, float theta);

  // --- Strategic positioning and running ---------------------------------------
  void goToStrategicPoint(Vector target, float finalAngle, bool ballIsObstacle, bool teammatesAreObstacles,
                          bool opponentsAreObstacles, Circle extraObstacle);
  void goToTargetUsingSprintRun(Vector target);
  bool decideToRun(Vector firstPoint, Vector target);

  // --- Sprinting ---------------------------------------------------------------
  bool checkIfWeShouldStartSprinting(Vector target);
  bool checkIfWeShouldStopSprinting(Vector target);
  bool checkIfWeShouldStopSprinting();
  void sprintToTarget(Vector target);
  void sprint_and_kick(bool restart, float behind);
  Player* fastestOpponentRelBall();
  float computeTheCurve();

  // --- Who plays the ball and which kick ---------------------------------------
  bool doActiveBehavior3(int number);
  // Whether this player took our last restart and must leave the ball to another player.
  RestartTakerBar restartTaker;
  void updateRestartTaker();
  bool decideIfRequestPass();
  bool decideUseSlowKick(Vector target);
  bool decideUseFastKick(Vector target);
  bool decideUseSprintKick(float& heading, Vector& runPoint, bool& leftSide, Vector ball, float behind);
  Vector decideWhichBallTarget();
  void goToShootPointChallenge(Vector target, Vector offset, float behind, bool teammatesAreObstacles,
                               bool opponentsAreObstacles);
  Vector calculateBestApproachPosition();
  bool checkVectorIntersection(Vector& p, Vector& r, Vector& q, Vector& s);
  void checkFoul();

  // --- Goalkeeper --------------------------------------------------------------
  // A penalty shoot-out ("-shootout"): the keeper must not leave its penalty area.
  bool shootout = false;
  void BehaveGoalie();
  Vector GoalieSBSPPos(Vector ball);
  void GoalieGotoSBSPPoint2(Vector P);
  // The world state's shot queries as the keeper asks them; virtual so that
  // tests can script a shot.
  virtual bool opponentShot(float* t);
  virtual int shotInterception(float* q);
  virtual bool goalCovered();
  // Defined by the penalty build only; nothing calls it.
  Vector GoalieIdealPosition(Vector ball, float a, float b);

  // --- Older goalkeeper operations ---------------------------------------------
  void GoalieGotoSBSPPoint(Vector P);
  bool ShouldBehaveAsGoalie();
  void goalieGoToBall();
  void Accel();
  void Brake();
  void PrepareKickGoalie(Vector T, bool mayCircle);
  void DoKickGoalie(Vector T, int foot);

  // --- Walk-integrated kicks ---------------------------------------------------
  void slowLongKick(Vector target);
  void passMediumKick(Vector target);
  void passMediumKick_type2(Vector target);
  void passMediumKick_type0_4(Vector aim);
  void zelmo_kick(Vector target);
  void kickSetplay();
  void kickToTargetChallenge(Vector target, float headingTol);
  void kickToTargetChallenge2018(Vector target, float headingTol, float ballDirTol);
  void kickToGoalGermanOpenChallenge(Vector aim);
  void kickToGoalGermanOpenChallenge(Vector aim, const KickParameters& k);
  void kickToGoalChallenge(Vector target);
  void superKickWithDirection(Vector target);
  void superKickWithDirection(Vector target, const KickParameters& k);

  // --- Fast kicks --------------------------------------------------------------
  void fastKickWithDirection(Vector target);
  void fastKickToTarget(Vector target, float headingTol);
  // Walk-to-kick footstep period: at least 0.32 s, an even number of hundredths.
  static float fastKickPeriod(float q4);
  // The planned footstep's turn, kept within [-pi/4, pi/2] radians.
  static float clampFastKickTurn(float q3);

  // --- Pushing the ball to a target --------------------------------------------
  void moveBalltoTarg(Vector target, float approachFraction, bool teammatesAreObstacles,
                      bool opponentsAreObstacles, float behind);

  // --- Parameter optimisation harness ------------------------------------------
  // Nothing in the program starts it: a run is OptConstruct() and then OptHC()
  // once per cycle. "simpopt.conf" is read from and "results.txt" written to
  // `directory` (empty: the working directory).
  void OptConstruct(const std::string& directory = std::string());
  void OptDefaultParametersValues();
  void OptLinkParameters();
  void OptInitParameters();
  void OptSubstParameters();
  void OptBeam();
  void OptInit();
  void OptEvalInit();
  double OptEval();
  bool OptFinished();
  void OptChangeParameters();
  std::ostream& OptResults(std::ostream& out, bool final);
  void OptHC();
  void OptBehaviour();
  void OptBehaviourKick();
  void OptBehaviourGetup();
  void OptBehaviourWalk();
  void OptFinish();
  void OptEvalPrint();

  // --- Older walking calls -----------------------------------------------------
  void TFSWalkCall(float speed, float turn);
  void TFSWalkOmniCall(float forward, float side, float turn);
  void TFSWalkCall(float speed, float turn, bool, bool, Vector from, Vector to);
  void ZMPWalkOmniCallQAX(double forward, double side, double turn, double, double, double);
  void ZMPWalkOmniCallHetro(double forward, double side, double turn, double, double swingHeight,
                            double stepPeriod);
  void TurnODWTo(float direction);
  void GotoPoint(Vector target, float direction, float directionTolerance, float speed, bool allowBackward);
  void GotoPointAvoidBall(Vector target, float);
  bool GotoBall(Vector ball, float direction, float tolerance, float speedCut);
  bool GotoBehind(Vector first, Vector second, float, float, float, bool);
  bool GotoBallDirect(Vector kickTarget, Vector ball, float, bool behind);
  bool GotoBallDirect2(Vector, Vector, float, bool);
  bool GotoBallFinalApproach(Vector, Vector, float, bool);
  void runWithBall();
  void runWithBallTarget(Vector target);

  // --- Older kick approach and dribbling ---------------------------------------
  bool doActiveBehavior(int n);
  bool decideDribbleToTarget(Vector target);
  void Dribble(Vector target, Vector ball, float angleTolerance);
  bool KickPossible(Vector);
  bool KickDirPossible(Vector);
  bool BallNear(Vector, Vector p);
  bool WellAligned(Vector a, Vector b, float tolerance);
  bool AnalyseApproach(Vector goal, Vector ball, float);
  bool withinTheTrajectory(Vector a, Vector b, Vector c);
  bool allyWithinTriangle(Vector a, Vector b);
  int whatregion(float angle);
  void KickLeft();
  void KickRight();
  void KickBall();
  void DoKick(Vector, int);
  void PrepareKick(Vector, float, float);
  void Getup2();
  void GetupForZMPWalk();

  // --- Older active and supporter behaviours -----------------------------------
  bool doActiveBehavior2(int n);
  Vector findSupportPoint();
  Vector findSupportPointGoalie();
  bool doSupporterBehavior(int);
  bool PlanExecute(int, float, float, float, float, float, float);
  bool goodTarget(int i);
  bool IntelligentStop(int keptMotion);
  void IntelligentRotate(int direction, float angle, float threshold);
  void IntelligentSide(int direction, float distance, float);
  void IntelligentWalk(int direction, float distance, float);
  int ConvertBehaviorToOperator(Behavior* behavior);
  Behavior* ConvertOperatorToBehavior(int op);
  void fallBehave();
  void FallBack();
  void FallFront();
  bool isFallingGettingUp();
  bool opponentsNearBall(int d);
  void sortourPlayersBasedonDistancetoMe();
  void sortTheirPlayersBasedonDistancetoMe();

  // --- Older kick preparation --------------------------------------------------
  void PreparePos2(Vector P, Vector F);
  void PrepareKick2(Vector T, bool mayCircle);
  void PrepareKick3(Vector T, bool mayCircle);
  void PrepareSuperKick(Vector T, bool mayCircle);

  // --- Older shooting and dribbling --------------------------------------------
  bool decideUseShoot(Vector B, Vector T);
  void goToShootPoint(Vector T, float behind, bool teammatesAreObstacles, bool opponentsAreObstacles);
  void kickToGoal();
  void kickToGoal2();
  void kicktoGoalBehaveTest();
  void dribbleTheBallToGoal();
  void dribbleBalltoTarget(Vector target, bool, bool);
  void dribbleToTargetOmni(Vector T);
  void gobehindtheballforkick(float r, float a);
  void gotoPointOmni(Vector P, float a);
  bool gotoPoint(Vector point, float, float, float speed, bool faceNext, float angleOffset, float heading, Vector,
                 float);
  bool BehavePassAndKickPlayer();

  // === Members, in declaration order ==========================================
  IMU* imu = nullptr;
  bool imuCreated = false;
  float imuLastTime = 0;
  float imuDt = 0;
  float imuRoll = 0, imuPitch = 0, imuYaw = 0;
  int imuFallCode = 0;
  std::vector<double> kickContext;
  float fastKickFactor = 1.0f;
  float kickStartTime = 0;
  goalieSave* goalieSaveSkill = nullptr;
  LinearFunctionApproximator* kickApproximator = nullptr;
  bool approachCheck = true;
  bool fastTurn = true;
  std::vector<Player*> ourPlayersByDistance;
  std::vector<Player*> theirPlayersByDistance;

  // Optimisation harness state.
  bool optFallen = false;
  int optFallCount = 0;
  int optFallenCycles = 0;
  Vector3f optBallPos;
  Vector3f optOwnPos;
  double optMaxBallHeight = 0;
  double optOwnOrientation = 0;
  double optTrialStart = 0;
  double optElapsed = 0;
  bool optBeamDone = false;
  bool optBallPlaced = false;
  bool optSetup = false;
  bool optSetupJustEnded = false;
  bool optEvalStarted = false;
  double optClock = 0;
  std::ofstream optLog;
  std::string optDirectory;
  int optIteration = 0;
  int optTrialIndex = 0;

  bool fastKickRunning = false;
  bool walkKickRunning = false;
  std::string optName;
  std::string optType;
  OmniWalkPrevCtrl* omniWalkPrevCtrl = nullptr;
  OmniDirectionalKick* omniDirectionalKick = nullptr;
  SHMUKick* shmuKick = nullptr;
  IKPose* ikPose = nullptr;
  omniMidLevelSkill* omniMidLevel = nullptr;

  // Keyframe behaviours; getupFront, superGetUpBack2, getUpSideLeft,
  // getUpSideRight, zeroPosition and zeroPositionFast belong to the base.
  Behavior* getupFront2 = nullptr;
  Behavior* getupFront3 = nullptr;
  Behavior* getUpFromHockey = nullptr;
  Behavior* zelmo10mKickType2 = nullptr;
  Behavior* kick7m = nullptr;
  Behavior* superKickLeft64 = nullptr;
  Behavior* new5mKickRight2ZMP = nullptr;
  Behavior* fastKickContext = nullptr;
  Behavior* fastKickContextLeft = nullptr;
  Behavior* fastKickContextDist3to8 = nullptr;
  Behavior* fastKickContextDist = nullptr;
  Behavior* fastKickContextDist3to8Left = nullptr;
  Behavior* fastKickContextDistLeft = nullptr;
  Behavior* fastKickRBF = nullptr;
  Behavior* kick20LeftRPF = nullptr;
  Behavior* oKick20RightRPF = nullptr;
  Behavior* oKick20RightRPF8Ver2 = nullptr;
  Behavior* kick20RightComplete = nullptr;
  Behavior* new5mKickRightHighQMD = nullptr;
  Behavior* new5mKickRightHighQMDMid = nullptr;
  Behavior* kick2 = nullptr;
  Behavior* prepKick20m2 = nullptr;
  Behavior* forwardKickKungFuLeft5 = nullptr;
  Behavior* forwardKickKungFuRight5 = nullptr;
  Behavior* forwardKickKungFuRight1 = nullptr;
  Behavior* threeMeterKickLeft = nullptr;
  Behavior* threeMeterKickRight = nullptr;
  Behavior* sideKick = nullptr;
  Behavior* backKick = nullptr;
  Behavior* zeroJoints = nullptr;
  Behavior* zeroOptPosition = nullptr;
  Behavior* zeroTurnPosition = nullptr;
  Behavior* zeroTest = nullptr;
  Behavior* zeroWalkSide = nullptr;
  Behavior* zeroWalkPosition = nullptr;
  Behavior* zeroWalkFastPosition = nullptr;
  Behavior* zeroZMPWalk = nullptr;
  Behavior* zeroZMPWalkFast = nullptr;
  Behavior* zeroKick2 = nullptr;
  Behavior* zeroKick = nullptr;
  Behavior* sideLeftF = nullptr;
  Behavior* sideRightF = nullptr;
  Behavior* sideStepLeft = nullptr;
  Behavior* sideStepRight = nullptr;
  Behavior* sideLeftS = nullptr;
  Behavior* sideRightS = nullptr;
  Behavior* backWalkF = nullptr;
  Behavior* backWalkVF = nullptr;
  Behavior* frontWalkF = nullptr;
  Behavior* frontWalkVF = nullptr;
  Behavior* backWalk = nullptr;
  Behavior* frontWalk = nullptr;
  Behavior* backWalkS = nullptr;
  Behavior* frontWalkS = nullptr;
  Behavior* rotAroundLeftF = nullptr;
  Behavior* rotAroundRightF = nullptr;
  Behavior* rotAroundLeft = nullptr;
  Behavior* rotAroundRight = nullptr;
  Behavior* rotAroundLeftS = nullptr;
  Behavior* rotAroundRightS = nullptr;
  Behavior* rotateLeftF = nullptr;
  Behavior* rotateRightF = nullptr;
  Behavior* rotateLeft = nullptr;
  Behavior* rotateRight = nullptr;
  Behavior* rotateLeftS = nullptr;
  Behavior* rotateRightS = nullptr;
  Behavior* goalieHockey = nullptr;
  Behavior* goalieHockeyGround = nullptr;
  Behavior* goalieHockeyGetUp = nullptr;
  Behavior* goalieHockeyRight = nullptr;
  Behavior* goalieHockeyLeft = nullptr;
  Behavior* goalieHockeyStepRight = nullptr;
  Behavior* goalieHockeyStepLeft = nullptr;
  Behavior* goalieHockeyRotateLeft = nullptr;
  Behavior* goalieHockeyRotateRight = nullptr;
  Behavior* goalieHockeyDefend = nullptr;
  Behavior* fallToLeft = nullptr;
  Behavior* fallToLeft2 = nullptr;
  Behavior* fallToRight = nullptr;
  Behavior* fallToRight2 = nullptr;
  Behavior* fallBack = nullptr;
  Behavior* fallFront = nullptr;
  Behavior* catchLeft = nullptr;
  Behavior* catchRight = nullptr;
  Behavior* turnLeft = nullptr;
  Behavior* turnRightF = nullptr;
  Behavior* turnLeftF = nullptr;
  Behavior* turnRight = nullptr;
  Behavior* rotatePrepare = nullptr;
  Behavior* prepKick20m = nullptr;

  SlotStop* slotStop = nullptr;
  ForwardKick* forwardKick = nullptr;
  OmniWalkZMP* omniWalkZMP = nullptr;
  kickToTarget* kickToTargetSkill = nullptr;
  RunningZMP* runningZMP = nullptr;
  BeamBehavior* beam = nullptr;
  TFSWalk* tfsWalk = nullptr;
  Walk* walk = nullptr;
  Dovik* dovikKick = nullptr;
  WalkTo* walkTo = nullptr;
  OmniDirectionalWalk* omniDirectionalWalk = nullptr;
  NeuralSprint* neuralSprint = nullptr;
  NeuralRun* neuralRun = nullptr;
  NeuralSprintRot* neuralSprintRot = nullptr;
  Behavior* stoppedBehavior = nullptr;
  bool kickOffBeamDone = false;
  bool dribbleWalk = false;
  bool slowWalk = false;
  bool goalieInHockeyPose = false;
  std::vector<Setplay*> setplays;
  bool wasActive = false;

  // Passer and kicker state of the older pass-and-kick behaviour.
  static int statePasser;
  static int stateKicker;

 private:
  // One keyframe behaviour from its file ("%d" filled with the robot type).
  Behavior* readBehaviour(const char* pattern, bool flag);
};

}  // namespace agent

#endif
