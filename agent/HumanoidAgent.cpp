/*
 * Joins a player to the server and then repeats one cycle: receive, parse, think, send. The
 * constructor prepares the world state, strategy and robot model before it connects, because the
 * first message sent needs the model's scene file. run performs the start-up exchange once and
 * then loops without end. Thinking updates the ball and self filters and picks a head direction,
 * which passes through the world state to the joint control. Sending also applies the debug
 * window's pacing, pause and single step.
 */
#include "agent/HumanoidAgent.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "agent/Actions.h"
#include "agent/MessageParser.h"
#include "agent/ServerComm.h"
#include "agent/SharedObjects.h"
#include "debug/Logger.h"
#include "debug/StatusWindow.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "physics/JointId.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/LandMark.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// A steady clock does not jump when the system time is set, so differences between two readings
// are real durations.
int64_t steadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

HumanoidAgent::HumanoidAgent(const std::string& modelFileName, const unsigned& robotType, const std::string& team,
                             const unsigned& uniformNumber, const std::string& host, int port,
                             Vector3f* beamPosition)
    : unum(uniformNumber == 0 ? 1 : uniformNumber),
      teamName(team),
      comm(&Singleton<ServerComm>::getInstance()),
      strategy(nullptr),
      modelFile(modelFileName),
      cycleStart(0) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.setTeam(team);
  // The world state gets the number as given, 0 included, while this object uses 1 in place of 0.
  ws.setUnum(static_cast<int>(uniformNumber));

  strategy = new Strategy();
  ws.setStrategy(strategy);

  // A beam position from the caller wins over one from the set play. If neither applies,
  // startupExchange picks a kick-off place.
  if (beamPosition != nullptr) {
    ws.beamPosition = beamPosition;
  } else if (strategy->selectedSetPlay != 0) {
    if (static_cast<int>(unum) == strategy->passerNumber)
      ws.beamPosition = new Vector3f(strategy->passerBeam[0], strategy->passerBeam[1], strategy->passerBeam[2]);
    else if (static_cast<int>(unum) == strategy->kickerNumber)
      ws.beamPosition = new Vector3f(strategy->kickerBeam[0], strategy->kickerBeam[1], strategy->kickerBeam[2]);
  }

  AgentModel& model = Singleton<AgentModel>::getInstance();
  model.initialize(modelFile, robotType);
  std::vector<std::string> effectors;
  for (int i = 0; i < model.getNumberOfJoints() && i < Actions::kNumJoints; ++i) {
    const Joint* joint = model.getJoint(i);
    // A missing joint still gets an entry, an empty name, so that positions in the list stay equal
    // to joint ids; moveJoint refuses such a joint.
    effectors.push_back(joint != nullptr ? joint->getEffector() : std::string());
  }
  Actions& actions = Singleton<Actions>::getInstance();
  // Must come before setup below, which sends the scene file stored here.
  actions.setRobot(model.getRSG(), effectors);

  Singleton<Logger>::getInstance().initialize("logs/" + teamName + std::to_string(unum) + ".log");

  comm->initialize(host, port);
  actions.setup();
  // Only the outcome is kept here; startupExchange parses the message.
  firstMessage = comm->receive();
}

HumanoidAgent::~HumanoidAgent() = default;

void HumanoidAgent::init() {}

void HumanoidAgent::parseCurrentMessage() {
  if (!parser) parser = std::make_unique<MessageParser>();
  // The parser works on this object's own copy of the text rather than on the connection's.
  messageText.assign(comm->message());
  parser->parseMessage(messageText);
}

void HumanoidAgent::run() {
  startupExchange();
  for (;;) runOneCycle();
}

void HumanoidAgent::startupExchange() {
  if (!parser) parser = std::make_unique<MessageParser>();
  // Everything that arrived while the robot was being created is parsed in order.
  if (firstMessage) parseCurrentMessage();
  while (comm->TestInput())
    if (comm->receive()) parseCurrentMessage();

  Actions& actions = Singleton<Actions>::getInstance();
  // The init command goes out in a message of its own, ahead of the beam.
  actions.InitAgent(teamName, static_cast<int>(unum));
  sendCycleMessage();

  WorldState& ws = Singleton<WorldState>::getInstance();
  // No beam was chosen, so the strategy is run once for our kick-off and this player's place is
  // taken from it. A number beyond the list leaves the default-constructed place.
  if (ws.beamPosition == nullptr) {
    strategy->situation = Strategy::OUR_KICKOFF_SITUATION;
    strategy->CallStrategy();
    Vector place;
    if (unum < strategy->strategicPos.size()) place = strategy->strategicPos[unum];
    ws.beamPosition = new Vector3f(place.getX(), place.getY(), 0);
  }
  // Three floats select the overload that adds to the player's own message; the one taking a
  // Vector3f would go over the monitor link.
  actions.Beam(ws.beamPosition->x, ws.beamPosition->y, ws.beamPosition->z);
  sendCycleMessage();
}

void HumanoidAgent::runOneCycle() {
  // Taken before the receive, so the measured cycle time includes the wait for the server.
  cycleStart = steadyNowNs();
  if (comm->receive()) parseCurrentMessage();
  // A further message already waiting means the agent is behind: catch up first. The read
  // that brought this message took everything that had arrived, so its leftover answers
  // without a poll of the socket each cycle (a system call that costs more than the test).
  if (!comm->hasBufferedInput()) think();
  // Runs even when thinking was skipped, so each pass still answers with a "(syn)".
  sendCycleMessage();
}

void HumanoidAgent::sendCycleMessage() {
  StatusWindow& window = Singleton<StatusWindow>::getInstance();
  // A single step lets this one message out and then holds the player in the loop at the end,
  // since the pause is set before that loop tests it.
  if (window.stepRequested) {
    window.paused = true;
    window.stepRequested = false;
  }
  const float cycleTime = window.cycleTimeMs;
  // 0 switches the pacing off. With 20 ms asked for and 7 ms used, the player sleeps 13 ms; a
  // cycle that is already late does not sleep.
  if (cycleTime != 0) {
    shownSyncCycleTime = cycleTime;
    window.showVariable("syncCycleTime", cycleTime);
    shownCurrCycleDurMs = static_cast<long>((steadyNowNs() - cycleStart) / 1000000);
    window.showVariable("currCycleDurMs", static_cast<float>(shownCurrCycleDurMs));
    shownDiffMs = cycleTime - static_cast<float>(shownCurrCycleDurMs);
    window.showVariable("diffMs", shownDiffMs);
    const long sleepMs = static_cast<long>(shownDiffMs);
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  }
  // Comes before the pause loop, so a paused player has already sent its commands for this cycle.
  Singleton<Actions>::getInstance().Send();
  while (window.paused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HumanoidAgent::think() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // Both filters run first because the choice of head direction reads the positions and
  // confidences of the ball and the player.
  ws.ball->updateKalmanFilter();
  ws.me->updateKalmanFilter();
  DecideLookingDirection2();
  commitPanTilt();
}

void HumanoidAgent::DecideLookingDirection2() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  // A null current behaviour matches none of the (possibly unset) members.
  if (currentBehavior != nullptr) {
    if (currentBehavior == zeroPosition || currentBehavior == zeroPositionFast) {
      ws.headPan = 0;
      ws.headTilt = 0;
      return;
    }
    // The head targets stay as they were, and commitPanTilt sends them again.
    if (currentBehavior == getupFront) return;
    if (currentBehavior == calibration) {
      ws.headPan = 0;
      ws.headTilt = -40;
      return;
    }
  }

  const Joint* yaw = model.getJoint(HEAD1);
  const Joint* pitch = model.getJoint(HEAD2);
  // A missing head joint counts as standing at 0 degrees.
  const float yawAngle = yaw != nullptr ? yaw->angle : 0.0f;
  const float pitchAngle = pitch != nullptr ? pitch->angle : 0.0f;

  // With an own position from this cycle, landmarks and ball can be placed in each possible view,
  // and the best head turn is computed. Otherwise the head sweeps, further down.
  if (ws.me->lastUpdateCycle == ws.cycle) {
    // The ball's elevation is relative to the head, so the current pitch is added: a ball at -30
    // with the head at -20 asks for -50, which is limited to -40.
    const float tilt =
        std::clamp(GetNormalizeAngleDeg(ws.ball->relativePosition.toPolar().z + pitchAngle), -40.0f, 45.0f);
    float bestPan = 0;
    // Below the lowest possible score, so the first pan is always taken. Later ones must be
    // strictly better, and ties keep the earlier pan.
    float bestScore = -1;
    for (int pan = -120; pan <= 120; pan += 20) {
      // One head turn for all the points: the same transform every point's own call would build.
      const Matrix4D view = ws.panTiltTransform(static_cast<float>(pan), tilt);
      // Has room for eight angles, so no more than eight landmarks may be present in the world
      // state.
      float seen[8];
      int count = 0;
      for (LandMark* landmark : ws.landmarks) {
        if (landmark == nullptr) continue;
        // toPolar's angles, each only when needed: most pans leave a landmark outside the side limit.
        const Vector3f v = view * (landmark->position - ws.me->position);
        const float side = std::fabs(ATan2(v.y, v.x));
        // A landmark counts when it is less than 59 degrees off the view's centre both sideways
        // and in height.
        if (side < 59 && std::fabs(ATan2(v.z, std::sqrt(v.x * v.x + v.y * v.y))) < 59) seen[count++] = side;
      }
      // Few values: a plain insertion sort, ascending.
      for (int a = 1; a < count; ++a)
        for (int k = a; k > 0 && seen[k - 1] > seen[k]; --k) std::swap(seen[k - 1], seen[k]);
      const Vector3f ballInView = view * (ws.ball->position - ws.me->position);
      const float b = std::fabs(ATan2(ballInView.y, ballInView.x));
      float score;
      if (b < 59) {
        // The second smallest angle shows how well two landmarks fit in view beside the ball. With
        // the ball at 10 degrees and that landmark at 35, the score is 60 - 35 = 25.
        const float m = count >= 2 ? std::max(b, seen[1]) : 0;
        // Ball and two landmarks score above 1. The ball without them scores at most 60 / 150 =
        // 0.4.
        score = (count >= 2 && m < 60) ? 60 - m : (60 - b) / 150;
      } else {
        // Without the ball, three landmarks are needed and score up to 2, so a good view of them
        // can beat the ball alone: a third angle of 30 gives 1.
        score = (count >= 3 && seen[2] < 60) ? (60 - seen[2]) / 30 : 0;
      }
      if (score > bestScore) {
        bestScore = score;
        bestPan = static_cast<float>(pan);
      }
    }
    ws.headPan = bestPan;
    ws.headTilt = tilt;
    return;
  }

  const float t = ws.clockTime;
  // The head sweeps when the player's own position or the ball is poorly known. Otherwise it
  // sweeps only once the last target is reached, within 2 degrees on both axes, at a time that
  // brought vision; until then the target is kept.
  bool scan = ws.me->confidence < 0.1f || ws.ball->confidence < 0.1f;
  if (!scan)
    scan = t == ws.lastVisionTime && std::fabs(GetNormalizeAngleDeg(ws.headTilt - pitchAngle)) < 2 &&
           std::fabs(GetNormalizeAngleDeg(ws.headPan - yawAngle)) < 2;
  if (scan) {
    // Pan repeats about every 1.26 units of t and tilt about every 5.1, so successive sideways
    // sweeps pass at different heights.
    ws.headPan = 120 * std::sin(5 * t);
    ws.headTilt = static_cast<float>(45 * std::sin(1.23 * static_cast<double>(t)));
  }
}

void HumanoidAgent::commitPanTilt() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  JointControl& control = Singleton<JointControl>::getInstance();
  control.setJointTarget(HEAD1, ws.headPan, -1, -1, -1);
  control.setJointTarget(HEAD2, ws.headTilt, -1, -1, -1);
  // Follows both targets, so that pan and tilt are committed together.
  control.commitHead();
}

// Turns the ball's position by the head's yaw and pitch and drops the height. The sign of y is
// flipped in the result: with both angles 0, (2, 1) becomes (2, -1). The matrices are members that
// each call overwrites.
Vector HumanoidAgent::convertBallFromHeadToTorso() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Vector3f& v = Singleton<WorldState>::getInstance().ball->relativePosition;
  const Joint* yaw = model.getJoint(HEAD1);
  const Joint* pitch = model.getJoint(HEAD2);
  const double psi = Deg2Rad(yaw != nullptr ? yaw->angle : 0.0f);
  const double theta = Deg2Rad(pitch != nullptr ? pitch->angle : 0.0f);
  const float cp = static_cast<float>(std::cos(psi)), sp = static_cast<float>(std::sin(psi));
  const float ct = static_cast<float>(std::cos(theta)), st = static_cast<float>(std::sin(theta));
  const float rows[3][3] = {{cp * ct, ct * sp, st}, {-sp, cp, 0}, {-st * cp, -sp * st, ct}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) headRotation.Set(i, j, rows[i][j]);
  ballRow.Set(0, 0, v.x);
  ballRow.Set(0, 1, v.y);
  ballRow.Set(0, 2, v.z);
  MatrixMxN::multiplyInto(torsoRow, ballRow, headRotation);
  return Vector(torsoRow.Get(0, 0), -torsoRow.Get(0, 1));
}

std::string HumanoidAgent::getRobotTypeBehavior(const std::string& pattern) const {
  std::string name = pattern;
  // Only the first "%d" is replaced: for robot type 2, "walk%d" becomes "walk2". A name without
  // one is returned unchanged.
  const auto at = name.find("%d");
  if (at != std::string::npos)
    name.replace(at, 2, std::to_string(Singleton<AgentModel>::getInstance().robotType));
  return name;
}

// Restarts a local server in new terminal panes and joins it again. Nothing in
// the player calls it; the commands are fixed apart from the integer port.
void HumanoidAgent::reconnect() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (std::system("tmux split-window -d \"rcssserver3d\"") != 0) {
  }
  // Gives the server time to start before anything connects to it.
  sleep(1);
  const std::string monitor =
      "tmux split-window -d \"monitor_server_comm.py " + std::to_string(ws.monitorPort) + "\"";
  if (std::system(monitor.c_str()) != 0) {
  }
  sleep(1);

  Actions& actions = Singleton<Actions>::getInstance();
  // Also lifts the block that an earlier Kill puts on the monitor link.
  actions.reconnectToMonitorServer();
  comm->initialize("localhost", 3100);
  actions.setup();
  // setup sends the scene text without "(syn)", so this closes that cycle before the answer is
  // awaited.
  actions.Send();
  if (comm->receive()) parseCurrentMessage();
  actions.InitAgent(teamName, static_cast<int>(unum));
  actions.Send();
  if (comm->receive()) parseCurrentMessage();
  std::fprintf(textOutput(), "Agent is connected succefully\n");
  std::fflush(textOutput());
  // Stays in the cycle message and leaves with the next Send.
  actions.Beam(-10, 0, 0);
}

}  // namespace agent
