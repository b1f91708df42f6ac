/*
 * Builds the player's behaviours, walks, kicks and set plays once, so that later decisions can
 * switch between them by pointer. A table pairs each behaviour file with the member that receives
 * the parsed result; the constructor walks it in two passes around three skill objects, then
 * creates the remaining motions and links those that hand over to one another. readBehaviour turns
 * a table pattern into a file name and parses it from the built-in data or from behaviourFiles.
 * The order is binding: calibration needs a behaviour from the table, and the hand-over links need
 * their partners to exist.
 */
#include "agent/TovAgentH.h"

#include "agent/SharedObjects.h"
#include "agent/omniMidLevelSkill.h"
#include "debug/LoggerMatlab.h"
#include "geometry/LinearFunctionApproximator.h"
#include "geometry/Singleton.h"
#include "skills/BeamBehavior.h"
#include "skills/CalibrationBehaviorV2.h"
#include "skills/Dovik.h"
#include "skills/ForwardKick.h"
#include "skills/IKPose.h"
#include "skills/MDLParser.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniDirectionalKick.h"
#include "skills/OmniDirectionalWalk.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/RunningZMP.h"
#include "skills/SHMUKick.h"
#include "skills/SlotStop.h"
#include "skills/TFSWalk.h"
#include "skills/Walk.h"
#include "skills/WalkEngine.h"
#include "skills/WalkTo.h"
#include "skills/goalieSave.h"
#include "skills/kickToTarget.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "world/IMU.h"
#include "world/WorldState.h"

namespace agent {

// Static, so these two states are shared by the whole process, and constructing another agent does
// not reset them.
int TovAgentH::statePasser = 0;
int TovAgentH::stateKicker = 0;
// Looked at on each readBehaviour call and not cached, so changing it later leaves behaviours that
// are already parsed as they are.
const ResourceMap* TovAgentH::behaviourFiles = nullptr;

const std::array<TovAgentH::KeyframeFile, 96> TovAgentH::keyframeFiles = {{
    {"movs/type%d/getup/GetupFront.xml", true, &TovAgentH::getupFront},  // 1
    {"movs/type%d/getup/SuperGetUpBack2.xml", true, &TovAgentH::superGetUpBack2},  // 2
    {"movs/getup/GetUpSideLeft.xml", true, &TovAgentH::getUpSideLeft},  // 3
    {"movs/getup/GetUpSideRight.xml", true, &TovAgentH::getUpSideRight},  // 4
    {"movs/type%d/getup/GetupFront.xml", true, &TovAgentH::getupFront2},  // 5
    {"movs/type%d/getup/GetupFront.xml", true, &TovAgentH::getupFront3},  // 6
    {"movs/getup/GetUpFromHockey.xml", true, &TovAgentH::getUpFromHockey},  // 7
    {"movs/zelmo_10m_kick_type2.xml", true, &TovAgentH::zelmo10mKickType2},  // 8
    {"movs/kick/Kick7m.xml", true, &TovAgentH::kick7m},  // 9
    {"movs/kick/SuperKickLeft64.xml", true, &TovAgentH::superKickLeft64},  // 10
    {"movs/kick/New5mKickRight2ZMP.xml", true, &TovAgentH::new5mKickRight2ZMP},  // 11
    {"movs/type%d/kick/fastKickContext.xml", false, &TovAgentH::fastKickContext},  // 12
    {"movs/type%d/kick/fastKickContext_left.xml", false, &TovAgentH::fastKickContextLeft},  // 13
    {"movs/type%d/kick/fastKickContextDist3-8.xml", false, &TovAgentH::fastKickContextDist3to8},  // 14
    {"movs/type%d/kick/fastKickContextDist.xml", false, &TovAgentH::fastKickContextDist},  // 15
    {"movs/type%d/kick/fastKickContextDist3-8_left.xml", false, &TovAgentH::fastKickContextDist3to8Left},  // 16
    {"movs/type%d/kick/fastKickContextDist_left.xml", false, &TovAgentH::fastKickContextDistLeft},  // 17
    {"movs/type%d/kick/fastKickRBF.xml", false, &TovAgentH::fastKickRBF},  // 18
    {"movs/kick/Kick20LeftRPF.xml", false, &TovAgentH::kick20LeftRPF},  // 19
    {"movs/type%d/kick/oKick20RightRPF.xml", false, &TovAgentH::oKick20RightRPF},  // 20
    {"movs/type4/kick/oKick20RightRPF8Ver2.xml", false, &TovAgentH::oKick20RightRPF8Ver2},  // 21
    {"movs/kick/Kick20RightComplete.xml", false, &TovAgentH::kick20RightComplete},  // 22
    {"movs/kick/New5mKickRightHighQMD.xml", false, &TovAgentH::new5mKickRightHighQMD},  // 23
    {"movs/kick/New5mKickRightHighQMD_mid.xml", false, &TovAgentH::new5mKickRightHighQMDMid},  // 24
    {"movs/kick/Kick2.xml", false, &TovAgentH::kick2},  // 25
    {"movs/kick/PrepKick20m.xml", false, &TovAgentH::prepKick20m2},  // 26
    {"movs/kick/ForwardKickKungFuLeft5.xml", false, &TovAgentH::forwardKickKungFuLeft5},  // 27
    {"movs/kick/ForwardKickKungFuRight5.xml", false, &TovAgentH::forwardKickKungFuRight5},  // 28
    {"movs/kick/ForwardKickKungFuRight1.xml", false, &TovAgentH::forwardKickKungFuRight1},  // 29
    {"movs/kick/ThreeMeterKickLeft.xml", false, &TovAgentH::threeMeterKickLeft},  // 30
    {"movs/kick/ThreeMeterKickRight.xml", false, &TovAgentH::threeMeterKickRight},  // 31
    {"movs/kick/SideKick.xml", false, &TovAgentH::sideKick},  // 32
    {"movs/kick/BackKick.xml", false, &TovAgentH::backKick},  // 33
    {"movs/zero/ZeroPosition.xml", true, &TovAgentH::zeroPosition},  // 34
    {"movs/zero/ZeroPositionFast.xml", true, &TovAgentH::zeroPositionFast},  // 35
    {"movs/zero/ZeroJoints.xml", true, &TovAgentH::zeroJoints},  // 36
    {"movs/zero/ZeroOptPosition.xml", true, &TovAgentH::zeroOptPosition},  // 37
    {"movs/zero/ZeroTurnPosition.xml", true, &TovAgentH::zeroTurnPosition},  // 38
    {"movs/zero/ZeroTest.xml", true, &TovAgentH::zeroTest},  // 39
    {"movs/zero/ZeroWalkSide.xml", true, &TovAgentH::zeroWalkSide},  // 40
    {"movs/zero/ZeroWalkPosition.xml", true, &TovAgentH::zeroWalkPosition},  // 41
    {"movs/zero/ZeroWalkFastPosition.xml", true, &TovAgentH::zeroWalkFastPosition},  // 42
    {"movs/zero/ZeroZMPWalk.xml", true, &TovAgentH::zeroZMPWalk},  // 43
    {"movs/zero/ZeroZMPWalkFast.xml", true, &TovAgentH::zeroZMPWalkFast},  // 44
    {"movs/zero/ZeroKick2.xml", true, &TovAgentH::zeroKick2},  // 45
    {"movs/zero/ZeroKick.xml", true, &TovAgentH::zeroKick},  // 46
    {"movs/prepkick/SideLeftF.xml", true, &TovAgentH::sideLeftF},  // 47
    {"movs/prepkick/SideRightF.xml", true, &TovAgentH::sideRightF},  // 48
    {"movs/prepkick/SideLeft.xml", true, &TovAgentH::sideStepLeft},  // 49
    {"movs/prepkick/SideRight.xml", true, &TovAgentH::sideStepRight},  // 50
    {"movs/prepkick/SideLeftS.xml", true, &TovAgentH::sideLeftS},  // 51
    {"movs/prepkick/SideRightS.xml", true, &TovAgentH::sideRightS},  // 52
    {"movs/prepkick/BackWalkF.xml", true, &TovAgentH::backWalkF},  // 53
    {"movs/prepkick/BackWalkVF.xml", true, &TovAgentH::backWalkVF},  // 54
    {"movs/prepkick/FrontWalkF.xml", true, &TovAgentH::frontWalkF},  // 55
    {"movs/prepkick/FrontWalkVF.xml", true, &TovAgentH::frontWalkVF},  // 56
    {"movs/prepkick/BackWalk.xml", true, &TovAgentH::backWalk},  // 57
    {"movs/prepkick/FrontWalk.xml", true, &TovAgentH::frontWalk},  // 58
    {"movs/prepkick/BackWalkS.xml", true, &TovAgentH::backWalkS},  // 59
    {"movs/prepkick/FrontWalkS.xml", true, &TovAgentH::frontWalkS},  // 60
    {"movs/prepkick/RotAroundLeftF.xml", true, &TovAgentH::rotAroundLeftF},  // 61
    {"movs/prepkick/RotAroundRightF.xml", true, &TovAgentH::rotAroundRightF},  // 62
    {"movs/prepkick/RotAroundLeft.xml", true, &TovAgentH::rotAroundLeft},  // 63
    {"movs/prepkick/RotAroundRight.xml", true, &TovAgentH::rotAroundRight},  // 64
    {"movs/prepkick/RotAroundLeftS.xml", true, &TovAgentH::rotAroundLeftS},  // 65
    {"movs/prepkick/RotAroundRightS.xml", true, &TovAgentH::rotAroundRightS},  // 66
    {"movs/prepkick/RotateLeftF.xml", true, &TovAgentH::rotateLeftF},  // 67
    {"movs/prepkick/RotateRightF.xml", true, &TovAgentH::rotateRightF},  // 68
    {"movs/prepkick/RotateLeft.xml", true, &TovAgentH::rotateLeft},  // 69
    {"movs/prepkick/RotateRight.xml", true, &TovAgentH::rotateRight},  // 70
    {"movs/prepkick/RotateLeftS.xml", true, &TovAgentH::rotateLeftS},  // 71
    {"movs/prepkick/RotateRightS.xml", true, &TovAgentH::rotateRightS},  // 72
    {"movs/goalie/GoalieHockey.xml", true, &TovAgentH::goalieHockey},  // 73
    {"movs/goalie/GoalieHockeyGround.xml", true, &TovAgentH::goalieHockeyGround},  // 74
    {"movs/goalie/GoalieHockeyGetUp.xml", true, &TovAgentH::goalieHockeyGetUp},  // 75
    {"movs/goalie/GoalieHockeyRight.xml", true, &TovAgentH::goalieHockeyRight},  // 76
    {"movs/goalie/GoalieHockeyLeft.xml", true, &TovAgentH::goalieHockeyLeft},  // 77
    {"movs/goalie/GoalieHockeyStepRight.xml", true, &TovAgentH::goalieHockeyStepRight},  // 78
    {"movs/goalie/GoalieHockeyStepLeft.xml", true, &TovAgentH::goalieHockeyStepLeft},  // 79
    {"movs/goalie/GoalieHockeyRotateLeft.xml", true, &TovAgentH::goalieHockeyRotateLeft},  // 80
    {"movs/goalie/GoalieHockeyRotateRight.xml", true, &TovAgentH::goalieHockeyRotateRight},  // 81
    {"movs/goalie/GoalieHockeyDefend.xml", true, &TovAgentH::goalieHockeyDefend},  // 82
    {"movs/goalie/FallToLeft.xml", true, &TovAgentH::fallToLeft},  // 83
    {"movs/goalie/FallToLeft2.xml", true, &TovAgentH::fallToLeft2},  // 84
    {"movs/goalie/FallToRight.xml", true, &TovAgentH::fallToRight},  // 85
    {"movs/goalie/FallToRight2.xml", true, &TovAgentH::fallToRight2},  // 86
    {"movs/getup/FallBack.xml", true, &TovAgentH::fallBack},  // 87
    {"movs/getup/FallFront.xml", true, &TovAgentH::fallFront},  // 88
    {"movs/goalie/CatchLeft.xml", true, &TovAgentH::catchLeft},  // 89
    {"movs/goalie/CatchRight.xml", true, &TovAgentH::catchRight},  // 90
    {"movs/test/TurnLeft.xml", true, &TovAgentH::turnLeft},  // 91
    {"movs/test/TurnRightF.xml", true, &TovAgentH::turnRightF},  // 92
    {"movs/test/TurnLeftF.xml", true, &TovAgentH::turnLeftF},  // 93
    {"movs/test/TurnRight.xml", true, &TovAgentH::turnRight},  // 94
    {"movs/test/RotatePrepare.xml", true, &TovAgentH::rotatePrepare},  // 95
    {"movs/kick/PrepKick20m.xml", true, &TovAgentH::prepKick20m},  // 96
}};

namespace {
// Used as a zero-based index this is row 34, and as a count it is the 33 rows read in the first
// pass. Adding a row before the split means raising it by one, or the last row of the first group
// would slip behind the skills.
constexpr int kFirstAfterSkills = 33;  // behaviours 34 to 96 come after the learned kick and save
}

TovAgentH::TovAgentH(const std::string& modelFile, unsigned robotType, const std::string& teamName,
                     const unsigned& uniformNumber, const std::string& host, int port, Vector3f* beamPosition,
                     bool /*optimise*/, std::string optName, std::string optType)
    : HumanoidAgent(modelFile, robotType, teamName, uniformNumber, host, port, beamPosition),
      optName(std::move(optName)),
      optType(std::move(optType)) {
  // Fetched at the top but needed only at the end, for the game time that starts the IMU. In this
  // body a bare optName or optType means the constructor's parameter, already moved from by the
  // initialiser list; the stored text is reached through this->.
  WorldState& ws = Singleton<WorldState>::getInstance();

  omniMidLevel = new omniMidLevelSkill();

  // Each row's member pointer selects the field to fill: i = 0 parses the GetupFront file and
  // stores the result in getupFront, and i = 32 ends the pass with backKick.
  for (int i = 0; i < kFirstAfterSkills; ++i)
    this->*keyframeFiles[i].member = readBehaviour(keyframeFiles[i].pattern, keyframeFiles[i].flag);

  // These three are constructed between the two passes; the split in the table exists to keep this
  // place in the order.
  dovikKick = new Dovik();
  goalieSaveSkill = new goalieSave();
  kickApproximator = new LinearFunctionApproximator();

  // Resumes at index 33, zeroPosition, and runs to index 95, prepKick20m, so the two passes
  // together read each row exactly once.
  for (std::size_t i = kFirstAfterSkills; i < keyframeFiles.size(); ++i)
    this->*keyframeFiles[i].member = readBehaviour(keyframeFiles[i].pattern, keyframeFiles[i].flag);

  // zeroJoints is row 36 and so comes from the second pass; created any earlier, the calibration
  // would be given a null pointer.
  calibration = new CalibrationBehaviorV2("Calibration", zeroJoints);

  // The neural motions start without their hand-over partners, since omniWalkZMP does not exist
  // yet; the setHandover calls below supply them.
  neuralSprint = new NeuralSprint("skills/neuralEngine/");
  neuralSprintRot = new NeuralSprintRot();
  neuralRun = new NeuralRun("skills/neuralEngine/");

  Setplay::push_all_setplays(&setplays);
  // The set plays reach the process-wide strategy in their execute; building
  // it here keeps its file reading and triangulations out of a play cycle.
  Singleton<Strategy>::getInstance();

  beam = new BeamBehavior("BeamBehavior");
  walkTo = new WalkTo();
  omniDirectionalWalk = new OmniDirectionalWalk();
  tfsWalk = new TFSWalk();
  walk = new Walk();
  forwardKick = new ForwardKick();
  slotStop = new SlotStop(0.1f);

  // All three pointers start on the same behaviour, so none of them is null when the first cycle
  // looks at them. Assigning a pointer does not initialise what it points to, hence the explicit
  // init.
  currentBehavior = calibration;
  previousBehavior = calibration;
  stoppedBehavior = calibration;
  calibration->init();

  // Has to exist before the hand-over calls that follow, which would otherwise pass on null. The
  // three neural motions receive this same object, not walks of their own, so a switch to the walk
  // can be recognised by comparing with omniWalkZMP.
  omniWalkZMP = new OmniWalkZMP();
  neuralRun->setHandoverWalk(omniWalkZMP);
  neuralSprint->setHandoverWalk(omniWalkZMP);
  // The sprint gets a second partner, the run created above; the run and the rotating sprint get
  // only the walk.
  neuralSprint->setHandoverRun(neuralRun);
  neuralSprintRot->setHandoverWalk(omniWalkZMP);
  runningZMP = new RunningZMP();
  kickToTargetSkill = new kickToTarget();
  omniDirectionalKick = new OmniDirectionalKick();
  omniDirectionalKick->init();
  shmuKick = new SHMUKick();
  ikPose = new IKPose();

  // Rows 20, 21 and 19 of the table, filled in the first pass. They are the only keyframe
  // behaviours this constructor initialises, and the calls go straight through the pointers, so
  // these files must have given a behaviour. The middle one names type4 in its path and is
  // therefore loaded for whatever robot type is running.
  oKick20RightRPF->init();
  oKick20RightRPF8Ver2->init();
  kick20LeftRPF->init();

  omniWalkPrevCtrl = new OmniWalkPrevCtrl();
  omniWalkPrevCtrl->init();

  // The one motion here that is given the robot type directly; for the keyframe behaviours the
  // type acts through the file name.
  walkEngine = new WalkEngine(robotType);

  imu = new IMU();
  // The IMU and imuLastTime start from the same game time, so a step measured from imuLastTime
  // counts from construction: built at 12.50 and measured at 12.52, it is 0.02, where the default
  // of 0 would give 12.52. imuCreated is raised only after init, so it stands for an IMU that is
  // ready.
  imu->init(ws.gameTime);
  imuCreated = true;
  imuLastTime = ws.gameTime;
}

// Behaviours, skills and set plays live as long as the process; only the
// sample logger goes.
TovAgentH::~TovAgentH() {
  // Null when initGlobalVariables never ran, as in unit tests, or when an earlier agent's
  // destructor already deleted the logger.
  if (loggerM != nullptr) {
    // Cleared before the delete so that the class is not left holding a dangling pointer; if it
    // already refers to another logger, that one is kept.
    if (LoggerMatlab::uniqueInstance == loggerM) LoggerMatlab::uniqueInstance = nullptr;
    delete loggerM;
    // The pointer is shared by the process, so resetting it keeps a later agent's destructor from
    // deleting the same object twice.
    loggerM = nullptr;
  }
}

Behavior* TovAgentH::readBehaviour(const char* pattern, bool flag) {
  // The robot type is filled in before the source is chosen, so a map set by a test has to hold
  // finished names: for type 2, movs/type2/getup/GetupFront.xml and not the pattern with %d.
  const std::string file = getRobotTypeBehavior(pattern);
  // A map that is set replaces the built-in data entirely; this function does not go on to the
  // built-in data for a file the map lacks.
  if (behaviourFiles != nullptr) return MDLParser::parse(*behaviourFiles, file, flag);
  return MDLParser::parse(file, flag);
}

}  // namespace agent
