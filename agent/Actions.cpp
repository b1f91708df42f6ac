/*
 * Collects the commands of one cycle in a single text buffer, which Send closes, hands to the
 * shared server connection and empties. setRobot has to run before setup and moveJoint, because
 * they read the scene file and effector names it stores. Trainer commands bypass the buffer: each
 * builds its own text and goes out at once over a second connection, which opens on first use and
 * stays shut after a close until a reconnect.
 */
#include "agent/Actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "world/WorldState.h"

namespace {

// Parentheses delimit the commands of a message, so one inside the text would break the nesting of
// the say command.
bool isSayText(const std::string& text) {
  if (text.empty() || text.size() > 20) return false;
  for (unsigned char c : text)
    if (c <= ' ' || c >= 127 || c == '(' || c == ')') return false;
  return true;
}

}  // namespace

Actions::Actions() : jointSpeeds(kNumJoints, 0.0f) { cycleMessage.reserve(4096); }

Actions::~Actions() = default;

void Actions::setRobot(const std::string& scene, const std::vector<std::string>& names) {
  sceneFile = scene;
  effectorNames = names;
}

// Numbers read like a C++ stream's defaults (6 significant digits, "-0" kept)
// but never depend on a locale, and allocate nothing.
void Actions::appendNumber(std::string& out, float value) {
  // NaN and infinity would be written as words rather than digits, so 0 goes out in their place.
  const double v = std::isfinite(value) ? static_cast<double>(value) : 0.0;
  // Six significant digits need far fewer than 32 characters (the form "-1.17549e-38" takes 12),
  // so the conversion cannot run out of room.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  out.append(buf, r.ptr);
}

void Actions::InitAgent(const std::string& teamName, int unum) {
  cycleMessage += "(init (unum ";
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, unum);
  cycleMessage.append(buf, r.ptr);
  cycleMessage += ") (teamname ";
  cycleMessage += teamName;
  cycleMessage += "))";
}

void Actions::appendNumbers(std::string& out, float a, float b, float c) {
  appendNumber(out, a);
  out += ' ';
  appendNumber(out, b);
  out += ' ';
  appendNumber(out, c);
}

void Actions::Beam(float x, float y, float rotation) { BeamIn(x, y, rotation); }

void Actions::BeamIn(float x, float y, float rotation) {
  cycleMessage += "(beam ";
  // The y axis is mirrored on the way out: Beam(-10, 2, 0) becomes "(beam -10 -2 0)".
  appendNumbers(cycleMessage, x, -y, rotation);
  cycleMessage += ')';
}

void Actions::BeamIn(const Vector3f& p) { BeamIn(p.x, p.y, p.z); }

void Actions::Catch(float x, float y, float z) {
  cycleMessage += "(catch ";
  appendNumbers(cycleMessage, x, y, z);
  cycleMessage += ')';
}

void Actions::Catch(const Vector3f& p) { Catch(p.x, p.y, p.z); }

void Actions::Say(const std::string& text) {
  if (!isSayText(text)) {
    if (!reportedBadSay)
      std::fprintf(stderr, "Actions: say text refused (1 to 20 printable characters, no blank or parenthesis)\n");
    reportedBadSay = true;
    return;
  }
  cycleMessage += "(say ";
  cycleMessage += text;
  cycleMessage += ')';
}

void Actions::PassCommand() { cycleMessage += "(pass)"; }

void Actions::moveJoint(int jointId, float speed) {
  // The bounds are tested before the name is looked up, so the index is valid by then. An empty
  // name marks a joint without an effector.
  if (jointId < 0 || jointId >= kNumJoints || static_cast<std::size_t>(jointId) >= effectorNames.size() ||
      effectorNames[static_cast<std::size_t>(jointId)].empty()) {
    if (!reportedBadJoint) std::fprintf(stderr, "Actions: no effector for joint %d; command dropped\n", jointId);
    reportedBadJoint = true;
    return;
  }
  // appendNumber would write 0 for such a speed anyway; replacing it here keeps jointSpeeds equal
  // to what is sent.
  if (!std::isfinite(speed)) speed = 0.0f;
  cycleMessage += '(';
  cycleMessage += effectorNames[static_cast<std::size_t>(jointId)];
  cycleMessage += ' ';
  appendNumber(cycleMessage, speed);
  cycleMessage += ')';
  jointSpeeds[static_cast<std::size_t>(jointId)] = speed;
}

void Actions::setup() {
  cycleMessage += "(scene rsg/agent/";
  cycleMessage += sceneFile;
  cycleMessage += ')';
  Singleton<ServerComm>::getInstance().send(cycleMessage);
  cycleMessage.clear();
}

void Actions::Send() {
  cycleMessage += "(syn)";
  ServerComm& comm = Singleton<ServerComm>::getInstance();
  // An oversized message is dropped whole, with all its commands, but a bare "(syn)" still closes
  // the cycle.
  if (cycleMessage.size() > ServerComm::kMaxTextLength) {
    if (!reportedLongMessage)
      std::fprintf(stderr, "Actions: cycle message of %zu characters is too long; only (syn) sent\n",
                   cycleMessage.size());
    reportedLongMessage = true;
    comm.send("(syn)");
  } else {
    comm.send(cycleMessage);
  }
  // Cleared on both paths, so commands that were dropped do not reappear in the next cycle.
  cycleMessage.clear();
  for (float& s : jointSpeeds) s = 0.0f;
}

ServerComm* Actions::monitorLink() {
  // The flag tells a link not opened yet from one closed on purpose. Without it, a trainer command
  // after Kill would open a new connection.
  if (!monitorComm && !monitorReleased) {
    const WorldState& ws = Singleton<WorldState>::getInstance();
    monitorComm = std::make_unique<ServerComm>();
    monitorComm->initialize(ws.host, ws.monitorPort);
  }
  return monitorComm.get();
}

void Actions::sendToMonitor(const std::string& text) {
  if (ServerComm* link = monitorLink()) link->send(text);
}

void Actions::Beam(const Vector3f& p, float rotation) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  std::string text = "(agent (unum ";
  text += std::to_string(ws.unum);
  text += ") (team ";
  text += ws.getSide();
  text += ") (move ";
  appendNumbers(text, p.x, -p.y, p.z);
  text += ' ';
  // Turns the angle into the monitor's convention: 0 becomes -90 and 90 becomes -180.
  appendNumber(text, -rotation - 90);
  text += "))";
  sendToMonitor(text);
}

void Actions::MoveBall(const Vector3f& p, const Vector3f& v) {
  std::string text = "(ball (pos ";
  appendNumbers(text, p.x, -p.y, p.z);
  text += ") (vel ";
  appendNumbers(text, v.x, -v.y, v.z);
  text += "))";
  sendToMonitor(text);
}

void Actions::Kill() {
  // Opens the link first if no trainer command has used it yet; after an earlier Kill the text is
  // dropped.
  sendToMonitor("(killsim)");
  closeMonitorServerConnection();
}

void Actions::close() {
  Kill();
  Singleton<ServerComm>::getInstance().closeConnection();
}

void Actions::closeMonitorServerConnection() {
  if (monitorComm) monitorComm->closeConnection();
  monitorComm.reset();
  monitorReleased = true;
}

void Actions::reconnectToMonitorServer() {
  closeMonitorServerConnection();
  // Has to be lifted before monitorLink, which otherwise returns null instead of connecting.
  monitorReleased = false;
  monitorLink();
}

bool Actions::moveJointsToTargets(const std::vector<float>& targets) {
  if (targets.empty()) return true;
  AgentModel& model = Singleton<AgentModel>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  bool settled = true;
  // A negative count would turn into a huge unsigned number, hence the floor of 0.
  const std::size_t joints = static_cast<std::size_t>(std::max(0, model.getNumberOfActualJoints()));
  for (std::size_t i = 0; i < joints && i < targets.size(); ++i) {
    const Joint* joint = model.getJoint(static_cast<int>(i));
    if (joint == nullptr) continue;
    const double difference = joint->validAngleClosestTo(targets[i]) - joint->angle;
    // Half of the speed that would reach the target within one 0.02 s cycle.
    const float speed = static_cast<float>(difference * kPi / 180.0 / kCycleSeconds * 0.5);
    // For a 0.02 s cycle, 10 degrees off is 0.175 rad and gives about 4.36 rad/s. The 0.01 limit
    // matches an error of about 0.023 degrees, below which the joint is told to stop.
    if (std::fabs(speed) < 0.01f) {
      actions.moveJoint(static_cast<int>(i), 0);
    } else {
      actions.moveJoint(static_cast<int>(i), speed);
      settled = false;
    }
  }
  return settled;
}
