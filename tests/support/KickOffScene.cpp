/*
 * Runs a team of agents as forked child processes against a scripted server held by the test
 * process. Each cycle, perception text goes out over the sockets, then a reply comes back on the
 * same socket and a fixed-size state record on a pipe per child. Replies change only the bodies'
 * head pan and, in some play modes, their place; everything else moves when the test moves it. The
 * children overwrite their own pose and the ball with the truth sent in each view before they
 * decide. The start-up exchange has to succeed before any cycle is run.
 */
#include "support/KickOffScene.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/Behavior.h"
#include "skills/IKPose.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/NeuralSprintRot.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "support/FakeServer.h"
#include "support/SyntheticScene.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

using ms = std::chrono::milliseconds;
// Radians in one degree: multiply by it to get radians, divide by it to get degrees.
constexpr double kDeg = M_PI / 180;
constexpr float kHeadZ = 0.55f;
// The camera looks down this much; the tilt joint reads the matching angle so
// that the torso comes out upright.
constexpr float kCameraPitch = 25;
constexpr float kTiltJoint = -25;
// Milliseconds, used both for a cycle's reply and for each wait on a report pipe.
constexpr int kWait = 20000;
// Eleven players forked at once start up slowly under the sanitizers on a busy
// machine: a reply of the start-up handshake may take longer than a cycle's.
constexpr int kStartWait = 90000;

// ---------------------------------------------------------------------------
// The player side, in the child process.

class SceneAgent : public agent::TovAgentH {
 public:
  using TovAgentH::TovAgentH;

  // The ground truth of the last view stands for the player's own pose and the
  // ball: the scripted server has no physics for the localiser to be tested on.
  void think() override {
    WorldState& ws = Singleton<WorldState>::getInstance();
    Player* me = ws.getMe();
    // An all-zero vector counts as no truth received yet, and the agent's own estimate then stays.
    // The same test guards the ball below.
    if (!(ws.myTruePosition == Vector3f(0, 0, 0))) {
      // Only x and y are replaced; the height stays as the agent worked it out.
      me->position.x = ws.myTruePosition.x;
      me->position.y = ws.myTruePosition.y;
      me->orientation = ws.myTrueOrientation;
      ws.myPosition = me->position.to2d();
    }
    if (!(ws.ballTruePosition == Vector3f(0, 0, 0))) {
      ws.ball->position = ws.ballTruePosition;
      ws.ballPosition = ws.ballTruePosition.to2d();
    }
    // The overwriting has to come first, so that the decisions made in here already use the true
    // pose and ball.
    TovAgentH::think();
  }

  // Builds the list in which report() looks up the current behaviour. The search takes the first
  // match, so entries put in front later win: the keyframe members, then the members in `others`,
  // then the bare file names.
  void nameBehaviours() {
    for (const KeyframeFile& k : keyframeFiles) {
      std::string n = k.pattern;
      // A pattern "dir/kick.txt" becomes "kick". Without a slash rfind gives npos, and npos + 1 is
      // 0, so the whole text is kept.
      n = n.substr(n.rfind('/') + 1);
      n = n.substr(0, n.find('.'));
      names.emplace_back(this->*(k.member), n);
    }
    const std::pair<Behavior*, const char*> others[] = {
        {omniWalkZMP_(), "omniWalkZMP"},         {ikPose_(), "ikPose"},
        {omniWalkPrevCtrl_(), "omniWalkPrevCtrl"}, {neuralSprintRot_(), "neuralSprintRot"},
        {neuralSprint_(), "neuralSprint"},       {neuralRun_(), "neuralRun"}};
    // Members named by the agent win over the file names of the same object.
    std::vector<std::pair<Behavior*, std::string>> first;
    for (const auto& o : others) first.emplace_back(o.first, o.second);
    names.insert(names.begin(), first.begin(), first.end());
    // zeroZMPWalk and the like: the agent's member names for keyframe files.
    const std::pair<Behavior*, const char*> keyframeMembers[] = {{zeroZMPWalk, "zeroZMPWalk"},
                                                                 {zeroPosition, "zeroPosition"},
                                                                 {oKick20RightRPF8Ver2, "oKick20RightRPF8Ver2"}};
    for (const auto& k : keyframeMembers) names.insert(names.begin(), {k.first, k.second});
  }

  // Fills one record from the child's world state and writes its raw bytes to the pipe. The parent
  // reads them straight into its own Report, which works because both processes run the same
  // program and the struct holds plain numbers and a character array, no pointers.
  void report(int fd, void (*annotate)(agent::TovAgentH&, KickOffScene::Report&)) {
    WorldState& ws = Singleton<WorldState>::getInstance();
    KickOffScene::Report r;
    r.unum = ws.unum;
    r.playMode = ws.gameState->playMode;
    r.ourScore = ws.gameState->ourScore;
    r.theirScore = ws.gameState->theirScore;
    r.selectedSetplay = strategy->selectedSetPlay;
    r.setplayRunning = ws.setplayRunning ? 1 : 0;
    r.setplayTime = ws.setplayTime;
    const int s = strategy->selectedSetPlay;
    // The selection counts from 1, so 3 reads setplays[2]. With 0 or a number past the list the
    // stages keep their default of 0.
    if (s >= 1 && s <= static_cast<int>(setplays.size())) {
      agent::Setplay* sp = setplays[static_cast<std::size_t>(s) - 1];
      r.passerStage = sp->passerStage;
      r.kickerStage = sp->kickerStage;
      r.receiverStage = sp->receiverStage;
      r.secondReceiverStage = sp->secondReceiverStage;
      r.supportStage = sp->supportStage;
    }
    const Player* me = ws.getMe();
    r.x = me->position.x;
    r.y = me->position.y;
    r.orientation = me->orientation;
    r.ballSeenX = ws.ballSeenPosition.x;
    r.ballSeenY = ws.ballSeenPosition.y;
    r.fallen = Singleton<AgentModel>::getInstance().fallen ? 1 : 0;
    if (const Player* kicker = ws.getTovariansPlayer(6)) {
      r.kickerFootSeen = kicker->rightFoot.seen ? 1 : 0;
      r.kickerFootZ = kicker->rightFoot.position.z;
    }
    std::string name = "none";
    if (currentBehavior != nullptr) {
      // A behaviour that is not in the list is reported under its own name.
      name = currentBehavior->getName();
      for (const auto& n : names)
        if (n.first == currentBehavior) {
          name = n.second;
          break;
        }
    }
    // Cuts the name to 47 characters and a terminating zero, so the field is always a valid
    // string.
    std::snprintf(r.behaviour, sizeof r.behaviour, "%s", name.c_str());
    // The hook runs after the fields are filled, so it can read them and also replace them.
    if (annotate != nullptr) annotate(*this, r);
    const char* p = reinterpret_cast<const char*>(&r);
    std::size_t left = sizeof r;
    while (left > 0) {
      // A pipe may take only part of the record, so the loop goes on from where the last write
      // stopped.
      const ssize_t n = ::write(fd, p, left);
      if (n <= 0) _exit(3);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

 private:
  // These casts bring the members to one pointer type, so that they fit in one list and can be
  // compared with currentBehavior.
  Behavior* omniWalkZMP_() { return static_cast<Behavior*>(omniWalkZMP); }
  Behavior* ikPose_() { return static_cast<Behavior*>(ikPose); }
  Behavior* omniWalkPrevCtrl_() { return static_cast<Behavior*>(omniWalkPrevCtrl); }
  Behavior* neuralSprintRot_() { return static_cast<Behavior*>(neuralSprintRot); }
  Behavior* neuralSprint_() { return static_cast<Behavior*>(neuralSprint); }
  Behavior* neuralRun_() { return static_cast<Behavior*>(neuralRun); }

  std::vector<std::pair<Behavior*, std::string>> names;
};

// The whole life of a child process. It must not return, or the child would go on with the
// parent's test code; _exit also skips the exit handlers and static destructors copied from the
// parent.
[[noreturn]] void runPlayer(int unum, unsigned type, const std::string& team, int port, int fd,
                            void (*annotate)(agent::TovAgentH&, KickOffScene::Report&)) {
  try {
    auto* a = new SceneAgent("nao" + std::to_string(type) + ".xml", type, team, static_cast<unsigned>(unum),
                             "127.0.0.1", port, nullptr, false, "", "default");
    a->nameBehaviours();
    a->startupExchange();
    for (;;) {
      a->runOneCycle();
      // One record per cycle, since step() reads exactly one from each player.
      a->report(fd, annotate);
    }
  } catch (...) {
  }
  _exit(2);
}

// ---------------------------------------------------------------------------
// The server side.

bool visible(const Vector3f& head) {
  // The point must be more than 1 cm away and within 60 degrees of the view axis, both sideways
  // and up or down.
  const Vector3f p = head.toPolar();
  return p.x > 0.01f && std::fabs(p.y) <= 60 && std::fabs(p.z) <= 60;
}

std::string polar(const Vector3f& h) {
  const double x = h.x, y = h.y, z = h.z;
  char buf[96];
  std::snprintf(buf, sizeof buf, "(pol %.2f %.2f %.2f)", std::sqrt(x * x + y * y + z * z), std::atan2(y, x) / kDeg,
                std::atan2(z, std::sqrt(x * x + y * y)) / kDeg);
  return buf;
}

// Turns an offset in the body's own axes by its yaw and adds its place. A body at (1, 2) with yaw
// 90 has the point 0.05 forward and 0.1 left at (0.9, 2.05).
Vector3f onBody(const KickOffScene::Body& b, float forward, float left, float z) {
  const double a = b.yaw * kDeg;
  return Vector3f(b.x + static_cast<float>(forward * std::cos(a) - left * std::sin(a)),
                  b.y + static_cast<float>(forward * std::sin(a) + left * std::cos(a)), z);
}

// The parts of a standing player that a camera can see.
std::string bodyParts(const HeadPose& camera, const KickOffScene::Body& b) {
  // Just the right foot's height follows the body, which is how a lifted kicking foot shows to the
  // others.
  const std::pair<const char*, Vector3f> parts[] = {
      {"head", onBody(b, 0, 0, kHeadZ)},          {"rlowerarm", onBody(b, 0.05f, -0.1f, 0.3f)},
      {"llowerarm", onBody(b, 0.05f, 0.1f, 0.3f)}, {"lfoot", onBody(b, 0, 0.055f, 0.02f)},
      {"rfoot", onBody(b, 0, -0.055f, b.rightFootZ)}};
  // Stays empty when no part is in view; see() then leaves the whole player out.
  std::string out;
  for (const auto& p : parts) {
    const Vector3f h = SyntheticScene::toHead(camera, p.second);
    if (visible(h)) out += std::string(" (") + p.first + " " + polar(h) + ")";
  }
  return out;
}

}  // namespace

// The lists have one slot more than there are players so that a uniform number is the index. The
// robot types are the exception: player 1 has entry 0.
KickOffScene::KickOffScene(std::vector<unsigned> robotTypes, std::string team)
    : types_(std::move(robotTypes)),
      team_(std::move(team)),
      reportFds_(kPlayers + 1, -1),
      clients_(kPlayers + 1, -1),
      bodies_(kPlayers + 1),
      reports_(kPlayers + 1),
      replies_(kPlayers + 1) {
  // A short list is filled up with type 4 and a long one is cut to eleven.
  types_.resize(kPlayers, 4);
}

KickOffScene::~KickOffScene() { stopPlayers(); }

void KickOffScene::stopPlayers() {
  if (server_)
    for (int c : clients_)
      if (c >= 0) server_->closeClient(c);
  // Players end when the server closes; any that does not is ended by its id.
  const auto deadline = std::chrono::steady_clock::now() + ms(3000);
  // The deadline is shared: all the children together get about three seconds, after which each
  // one still running is killed.
  for (pid_t pid : pids_) {
    int status = 0;
    // Zero means the child is still running; its own id or an error ends the wait.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(ms(5));
    }
  }
  pids_.clear();
  for (int& fd : reportFds_)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

bool KickOffScene::start() {
  // The server has to exist before the forks, because each child is given its port.
  server_ = std::make_unique<FakeServer>();
  // Text still in the stdio buffers would be copied into every child and could be printed again
  // there.
  std::fflush(nullptr);
  for (int unum = 1; unum <= kPlayers; ++unum) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "no pipe";
      return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      error_ = "no fork";
      return false;
    }
    if (pid == 0) {
      ::close(fds[0]);
      // Does not return, so a child never reaches the next round of this loop and forks no players
      // itself.
      runPlayer(unum, types_[static_cast<std::size_t>(unum) - 1], team_, server_->port(), fds[1], annotate);
    }
    ::close(fds[1]);
    // The parent has closed its write end before the next fork, so this child alone holds one.
    // When it dies, the read in step() sees end of file instead of waiting out the time limit.
    pids_.push_back(pid);
    reportFds_[static_cast<std::size_t>(unum)] = fds[0];
  }

  std::vector<int> accepted;
  // Players connect in any order, so a connection's place in this list says nothing about its
  // uniform number.
  for (int i = 0; i < kPlayers; ++i) {
    const int c = server_->acceptClient(ms(kStartWait));
    if (c < 0) {
      error_ = "only " + std::to_string(i) + " players connected";
      return false;
    }
    if (!server_->receiveMessage(c, ms(kStartWait))) {
      error_ = "no scene message";
      return false;
    }
    accepted.push_back(c);
  }
  // The first message names the side; the init reply names the player.
  for (int c : accepted) {
    // Number 0 stands for no player yet: no vision, and a head pan of 0.
    std::string first = perception(0, false);
    first.replace(first.find("(GS "), 4, "(GS (team left) ");
    server_->sendMessage(c, first);
  }
  for (int c : accepted) {
    const auto init = server_->receiveMessage(c, ms(kStartWait));
    int unum = 0;
    // Besides a missing or unreadable reply, this refuses a number outside 1 to 11 and one that
    // another connection has already claimed.
    if (!init || std::sscanf(init->c_str(), "(init (unum %d)", &unum) != 1 || unum < 1 || unum > kPlayers ||
        clients_[static_cast<std::size_t>(unum)] >= 0) {
      error_ = "bad init: " + init.value_or("(none)");
      return false;
    }
    clients_[static_cast<std::size_t>(unum)] = c;
    const auto beam = server_->receiveMessage(c, ms(kStartWait));
    if (!beam) {
      error_ = "no beam from " + std::to_string(unum);
      return false;
    }
    applyReply(unum, *beam);
  }
  return true;
}

std::string KickOffScene::perception(int unum, bool vision) const {
  char head[256];
  std::snprintf(head, sizeof head, "(time (now %.2f))(GS (sl %d) (sr %d) (t %.2f) (pm %s))", clock_, goalsLeft,
                goalsRight, gameTime, playMode.c_str());
  std::string m = head;
  // No rotation and gravity straight down the torso: the body reads as upright and at rest.
  m += "(GYR (n torso) (rt 0.00 0.00 0.00))(ACC (n torso) (a 0.00 0.00 9.81))";
  const float pan = unum > 0 ? bodies_[static_cast<std::size_t>(unum)].pan : 0;
  std::snprintf(head, sizeof head, "(HJ (n hj1) (ax %.2f))(HJ (n hj2) (ax %.2f))", pan, kTiltJoint);
  m += head;
  if (vision && unum > 0) m += see(unum);
  // Type 4 has a seventh joint in each leg; the other types are sent six.
  const bool toes = unum > 0 && types_[static_cast<std::size_t>(unum) - 1] == 4;
  // Body joints read zero and both feet carry the same load whatever the player commands, since
  // the scene moves only the head.
  for (const char* arm : {"raj", "laj"})
    for (int j = 1; j <= 4; ++j) m += std::string("(HJ (n ") + arm + std::to_string(j) + ") (ax 0.00))";
  for (const char* leg : {"rlj", "llj"})
    for (int j = 1; j <= (toes ? 7 : 6); ++j) m += std::string("(HJ (n ") + leg + std::to_string(j) + ") (ax 0.00))";
  m += "(FRP (n lf) (c 0.00 0.00 -0.01) (f 0.00 0.00 22.00))(FRP (n rf) (c 0.00 0.00 -0.01) (f 0.00 0.00 22.00))";
  return m;
}

std::string KickOffScene::see(int unum) const {
  const Body& me = bodies_[static_cast<std::size_t>(unum)];
  // The camera sits above the body's place and looks along body yaw plus head pan, so turning the
  // head changes what is in view.
  const HeadPose camera{Vector3f(me.x, me.y, kHeadZ), me.yaw + me.pan, kCameraPitch, 0};
  SyntheticScene lines;
  lines.withLandmarks = false;
  lines.lineSamples = 200;
  std::string out = lines.see(camera, false);
  // Takes off the list's closing bracket so that more entries can be added; the return puts it
  // back.
  out.pop_back();
  struct Mark {
    const char* name;
    Vector3f at;
  };
  // Corner flags of a 30 by 20 m field and the tops of the goal posts, in the server's frame.
  const Mark marks[] = {{"F1L", {-15, 10, 0}},    {"F2L", {-15, -10, 0}},   {"F1R", {15, 10, 0}},
                        {"F2R", {15, -10, 0}},    {"G1L", {-15, 1.05f, 0.8f}}, {"G2L", {-15, -1.05f, 0.8f}},
                        {"G1R", {15, 1.05f, 0.8f}}, {"G2R", {15, -1.05f, 0.8f}}};
  for (const Mark& m : marks) {
    const Vector3f h = SyntheticScene::toHead(camera, m.at);
    if (visible(h)) out += std::string(" (") + m.name + " " + polar(h) + ")";
  }
  const Vector3f b = SyntheticScene::toHead(camera, ball);
  if (visible(b)) out += " (B " + polar(b) + ")";
  // Its own feet and lower arms where an upright robot in the zero pose sees
  // them, which its start-up calibration waits for.
  const unsigned type = types_[static_cast<std::size_t>(unum) - 1];
  // Fixed points in the head's frame, sent without a visibility test and whatever the pan is. The
  // right side is the left with y negated.
  const Vector3f foot = type == 4 ? Vector3f(0.342944f, 0.055f, -0.402438f) : Vector3f(0.356548f, 0.055f, -0.391023f);
  const Vector3f arm(0.149673f, 0.098f, 0.0344273f);
  out += " (P (team " + team_ + ") (id " + std::to_string(unum) + ") (llowerarm " + polar(arm) + ") (rlowerarm " +
         polar(Vector3f(arm.x, -arm.y, arm.z)) + ") (lfoot " + polar(foot) + ") (rfoot " +
         polar(Vector3f(foot.x, -foot.y, foot.z)) + "))";
  for (int k = 1; k <= kPlayers; ++k) {
    if (k == unum) continue;
    const std::string parts = bodyParts(camera, bodies_[static_cast<std::size_t>(k)]);
    if (!parts.empty()) out += " (P (team " + team_ + ") (id " + std::to_string(k) + ")" + parts + ")";
  }
  for (std::size_t k = 0; k < opponents.size(); ++k) {
    Body o;
    o.x = opponents[k].x;
    o.y = opponents[k].y;
    // Opponents face the -x direction, with both feet on the ground as Body's defaults have it.
    o.yaw = 180;
    const std::string parts = bodyParts(camera, o);
    if (!parts.empty()) out += " (P (team Opponents) (id " + std::to_string(k + 1) + ")" + parts + ")";
  }
  char truth[200];
  // SceneAgent::think() takes its pose and ball from these entries.
  std::snprintf(truth, sizeof truth, " (mypos %.3f %.3f 0.35) (myorien %.3f) (ballpos %.3f %.3f %.3f)", me.x, me.y,
                me.yaw, ball.x, ball.y, ball.z);
  return out + truth + ")";
}

void KickOffScene::applyReply(int unum, const std::string& text) {
  Body& b = bodies_[static_cast<std::size_t>(unum)];
  const std::size_t beam = text.find("(beam ");
  // The rfind call tests for a prefix: "Goal_Left" lets a beam through, "KickOff_Left" does not,
  // so a beam sent during play is ignored.
  if (beam != std::string::npos && (playMode == "BeforeKickOff" || playMode.rfind("Goal", 0) == 0)) {
    float x = 0, y = 0, r = 0;
    // All three numbers must parse, or the body stays where it is.
    if (std::sscanf(text.c_str() + beam, "(beam %f %f %f)", &x, &y, &r) == 3) {
      b.x = x;
      b.y = y;
      b.yaw = r;
    }
  }
  const std::size_t he1 = text.find("(he1 ");
  float v = 0;
  if (he1 != std::string::npos && std::sscanf(text.c_str() + he1, "(he1 %f)", &v) == 1 && std::isfinite(v)) {
    // The command is a speed in radians per second held for one cycle of 0.02 s: a speed of 1
    // turns the head by about 1.15 degrees.
    b.pan += static_cast<float>(v * 0.02 / kDeg);
    if (b.pan > 119) b.pan = 119;
    if (b.pan < -119) b.pan = -119;
  }
}

// Sends to every player before reading any reply, so the children work at the same time and all
// see the same world; a head turn or beam shows in the next cycle. After a failure the cycle count
// and clocks have not moved, though some players' replies may already be applied.
bool KickOffScene::step() {
  // With 3, cycles 0, 3 and 6 carry vision. The value is a divisor and must not be 0.
  const bool vision = cycle_ % visionEvery == 0;
  for (int unum = 1; unum <= kPlayers; ++unum)
    if (!server_->sendMessage(clients_[static_cast<std::size_t>(unum)], perception(unum, vision))) {
      error_ = "send to " + std::to_string(unum) + " failed";
      return false;
    }
  for (int unum = 1; unum <= kPlayers; ++unum) {
    const auto reply = server_->receiveMessage(clients_[static_cast<std::size_t>(unum)], ms(kWait));
    if (!reply) {
      error_ = "no reply from " + std::to_string(unum) + " in cycle " + std::to_string(cycle_);
      return false;
    }
    replies_[static_cast<std::size_t>(unum)] = *reply;
    Report r;
    char* p = reinterpret_cast<char*>(&r);
    std::size_t got = 0;
    const int fd = reportFds_[static_cast<std::size_t>(unum)];
    // The record may arrive in pieces. A timeout, an error or end of file leaves it short, and the
    // check below turns that into a failure.
    while (got < sizeof r) {
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, kWait) != 1) break;
      const ssize_t n = ::read(fd, p + got, sizeof r - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != sizeof r) {
      error_ = "no report from " + std::to_string(unum);
      return false;
    }
    reports_[static_cast<std::size_t>(unum)] = r;
    applyReply(unum, *reply);
  }
  ++cycle_;
  clock_ += 0.02f;
  // The game clock stands still before kick-off, while the server clock above runs in every cycle.
  if (playMode != "BeforeKickOff") gameTime += 0.02f;
  return true;
}

// Stops at the first failed cycle, leaving its reason in error().
bool KickOffScene::steps(int n) {
  for (int i = 0; i < n; ++i)
    if (!step()) return false;
  return true;
}

void KickOffScene::placeForMediumPass(int unum, Vector target) {
  // Own frame: the foot 0.035 m left of the body centre, the ball 0.205 m
  // ahead of it and 0.001 m to its left, facing the kick direction. Long passes
  // aim 12 m ahead, so the facing depends on the place: settle it by iteration.
  const Vector ballAt = toAgent(ball.x, ball.y);
  // The first guess puts the body on the ball itself.
  Vector p = ballAt;
  float theta = 0;
  for (int i = 0; i < 20; ++i) {
    Vector d = target - p;
    Vector aim = target;
    const float len = d.length();
    // Keeps the aim point between 3 and 12 m from the body along the line to the target: one 20 m
    // away is replaced by the point at 12 m.
    if (len > 12) aim = p + d * (12 / len);
    if (len < 3) aim = p + d * (3 / len);
    theta = static_cast<float>(std::atan2(aim.y - ballAt.y, aim.x - ballAt.x) / kDeg);
    const double t = theta * kDeg;
    const float fx = 0.205f, fy = 0.001f + 0.035f;
    // Steps back from the ball by the offset turned to the facing. With the ball at (0, 0) and the
    // target at (5, 0), theta is 0 and the body comes to (-0.205, -0.036), where further rounds
    // leave it.
    p = Vector(ballAt.x - static_cast<float>(fx * std::cos(t) - fy * std::sin(t)),
               ballAt.y - static_cast<float>(fx * std::sin(t) + fy * std::cos(t)));
  }
  Body& b = player(unum);
  const Vector s = fromAgent(p);
  b.x = s.x;
  b.y = s.y;
  // Mirroring y reverses the sense of rotation, so 30 degrees in the own frame is -30 in the
  // server's.
  b.yaw = -theta;
}
