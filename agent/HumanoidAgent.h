#ifndef AGENT_HUMANOIDAGENT_H
#define AGENT_HUMANOIDAGENT_H

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/MatrixMxN.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class Behavior;
class WalkEngine;
class ServerComm;
class Strategy;
class MessageParser;

namespace agent {

// The agent object's base: connects, creates the robot, runs the start-up
// exchange and then the perceive-think-act loop, one effector message per
// received message. The decision layer derives from it and fills the
// behaviour members.
class HumanoidAgent {
 public:
  // Registers the player, loads the body model, connects to host:port, sends
  // the scene message and waits for the server's first message.
  HumanoidAgent(const std::string& modelFile, const unsigned& robotType, const std::string& teamName,
                const unsigned& uniformNumber, const std::string& host, int port, Vector3f* beamPosition);
  virtual ~HumanoidAgent();
  HumanoidAgent(const HumanoidAgent&) = delete;
  HumanoidAgent& operator=(const HumanoidAgent&) = delete;

  virtual void think();
  virtual void init();

  // The start-up exchange, then the cycle loop; never returns.
  [[noreturn]] void run();
  // Parses what has arrived, sends the init command, then the beam.
  void startupExchange();
  // One receive, parse, think (unless another message already waits) and send.
  void runOneCycle();

  void sendCycleMessage();
  void DecideLookingDirection2();
  void commitPanTilt();
  Vector convertBallFromHeadToTorso();
  // The pattern with its "%d" replaced by the body model's robot type.
  std::string getRobotTypeBehavior(const std::string& pattern) const;
  void reconnect();

  Behavior* currentBehavior = nullptr;
  Behavior* previousBehavior = nullptr;
  Behavior* getupFront = nullptr;
  Behavior* superGetUpBack2 = nullptr;
  Behavior* getUpSideLeft = nullptr;
  Behavior* getUpSideRight = nullptr;
  Behavior* zeroPosition = nullptr;
  Behavior* zeroPositionFast = nullptr;
  WalkEngine* walkEngine = nullptr;
  Behavior* calibration = nullptr;
  unsigned int unum;
  std::string teamName;
  ServerComm* comm;
  Strategy* strategy;
  std::string modelFile;
  int64_t cycleStart = 0;  // steady-clock nanoseconds

  // The throttle values last shown in the status window.
  float shownSyncCycleTime = 0;
  long shownCurrCycleDurMs = 0;
  float shownDiffMs = 0;

 protected:
  // Parses the link's current text into the world state and body model.
  void parseCurrentMessage();

 private:
  std::unique_ptr<MessageParser> parser;
  bool firstMessage = false;
  std::string messageText;  // reused, so parsing allocates nothing once warm
  MatrixMxN ballRow{1, 3};
  MatrixMxN headRotation{3, 3};
  MatrixMxN torsoRow{1, 3};
};

}  // namespace agent

#endif
