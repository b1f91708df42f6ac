#ifndef TESTS_SUPPORT_KICKOFFSCENE_H
#define TESTS_SUPPORT_KICKOFFSCENE_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class FakeServer;
namespace agent {
class TovAgentH;
}

// A whole team of players, each a real agent in a child process of its own, on the
// scripted server on loopback. The scene is the server's world without physics: the
// test places bodies, ball, play mode and score between cycles; the scene turns them
// into every player's perception (landmarks, field lines, ball, other players' body
// parts, head joints, and the ground-truth pose and ball lists, which each player
// takes as its own pose and ball so that kick windows hold exactly), honours beams
// and head turns from the replies, and collects each player's report of its state.
//
// Everything in the scene is in the server's frame (y to the left of a team
// attacking +x, yaw counter-clockwise); a player's own frame mirrors y, see
// toAgent()/fromAgent(). Build scenes only in a test process that holds no agent of
// its own (the players are forked from it).
//
// A kick-off: start(); about 160 cycles of "BeforeKickOff" with vision every cycle
// let the players calibrate and beam to their set-play places; then set playMode
// to "KickOff_Left" and, cycle by cycle, step(), read report(u) and move player(u)
// and ball as the script wants (tests/agent/KickOffSceneTest.cpp).
class KickOffScene {
 public:
  static constexpr int kPlayers = 11;

  struct Body {
    float x = 0, y = 0, yaw = 0;  // server frame, degrees
    float pan = 0;                // head yaw joint, degrees; follows the player's commands
    float rightFootZ = 0.02f;     // height of the right foot; lifted for a kick
  };

  // What a player says about itself after each cycle.
  struct Report {
    int unum = 0;
    int playMode = -1;
    int ourScore = 0, theirScore = 0;
    int selectedSetplay = 0;  // 1-based index into the agent's list, 0 when none
    int setplayRunning = 0;
    float setplayTime = 0;
    int passerStage = 0, kickerStage = 0, receiverStage = 0, secondReceiverStage = 0, supportStage = 0;
    // Filled by the test's annotate hook (own frame): the running set play's
    // pass target, and where this player's role turns and runs to.
    float passTargetX = 0, passTargetY = 0;
    float aimX = 0, aimY = 0;
    float x = 0, y = 0, orientation = 0;     // own frame
    float ballSeenX = 0, ballSeenY = 0;      // own frame
    int fallen = 0;
    int kickerFootSeen = 0;  // team-mate 6's right foot in this cycle's view
    float kickerFootZ = 0;
    char behaviour[48] = {};  // the agent member holding the current behaviour, else its name
  };

  explicit KickOffScene(std::vector<unsigned> robotTypes = std::vector<unsigned>(kPlayers, 4),
                        std::string team = "Tovarians");
  ~KickOffScene();
  KickOffScene(const KickOffScene&) = delete;
  KickOffScene& operator=(const KickOffScene&) = delete;

  // Starts the players and runs the start-up exchange (scene, init, first beam).
  // False with the reason in error().
  bool start();
  // One cycle for every player: perception out, reply and report in. False with
  // the reason in error() when a player did not answer.
  bool step();
  bool steps(int n);

  Body& player(int unum) { return bodies_.at(static_cast<std::size_t>(unum)); }
  const Report& report(int unum) const { return reports_.at(static_cast<std::size_t>(unum)); }
  const std::string& reply(int unum) const { return replies_.at(static_cast<std::size_t>(unum)); }
  int cycle() const { return cycle_; }
  const std::string& error() const { return error_; }

  // Frame changes between the scene and a player's own view.
  static Vector toAgent(float x, float y) { return Vector(x, -y); }
  static Vector fromAgent(Vector p) { return Vector(p.x, -p.y); }

  // Puts a type 0 or 4 player at the stance of its medium pass toward `target`
  // (own frame) with the ball where it lies: the ball 0.205 m ahead of the kicking
  // foot and on its line, facing the kick direction.
  void placeForMediumPass(int unum, Vector target);

  Vector3f ball{0, 0, 0.042f};  // server frame
  std::string playMode = "BeforeKickOff";
  int goalsLeft = 0, goalsRight = 0;
  float gameTime = 0;
  // Runs in each player's process after each cycle, before the report goes out,
  // to add what the test reads of set plays the harness does not know (the
  // penalty test binary links other ones). Set it before start().
  void (*annotate)(agent::TovAgentH& player, Report& report) = nullptr;
  // Vision comes every this many cycles, as the server sends it every third.
  int visionEvery = 3;
  // Other team's players standing still, server frame; seen as team "Opponents".
  std::vector<Vector> opponents;

 private:
  std::string perception(int unum, bool vision) const;
  std::string see(int unum) const;
  void applyReply(int unum, const std::string& text);
  void stopPlayers();

  std::vector<unsigned> types_;
  std::string team_;
  std::unique_ptr<FakeServer> server_;
  std::vector<pid_t> pids_;
  std::vector<int> reportFds_;      // by unum
  std::vector<int> clients_;        // by unum
  std::vector<Body> bodies_;        // by unum, 0 unused
  std::vector<Report> reports_;     // by unum
  std::vector<std::string> replies_;
  int cycle_ = 0;
  float clock_ = 100;
  std::string error_;
};

#endif
