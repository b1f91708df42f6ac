#ifndef AGENT_ACTIONS_H
#define AGENT_ACTIONS_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/ServerComm.h"
#include "geometry/Vector3f.h"

// Builds the effector message of the current cycle and sends it once per cycle,
// closed by "(syn)"; also sends trainer commands over the server's monitor port.
// One per process (Singleton<Actions>).
class Actions {
 public:
  static constexpr int kNumJoints = 24;

  Actions();
  ~Actions();
  Actions(const Actions&) = delete;
  Actions& operator=(const Actions&) = delete;

  // The body model's scene file and effector names (indexed by joint id).
  void setRobot(const std::string& sceneFile, const std::vector<std::string>& effectorNames);

  // Commands appended to the cycle message.
  void InitAgent(const std::string& teamName, int unum);
  void Beam(float x, float y, float rotation);
  void BeamIn(float x, float y, float rotation);
  void BeamIn(const Vector3f& p);
  void Catch(float x, float y, float z);
  void Catch(const Vector3f& p);
  void Say(const std::string& text);
  void PassCommand();
  void moveJoint(int jointId, float speed);
  // Speeds that bring every joint halfway to its target angle (degrees) in one
  // cycle; true when every joint is already within tolerance.
  bool moveJointsToTargets(const std::vector<float>& targets);

  // Sends the scene message that creates the robot, on its own.
  void setup();
  // Closes the cycle message with "(syn)" and sends it.
  void Send();

  // Trainer commands, sent at once over the monitor link. The link is opened by
  // the first of them, so a player that sends none never touches that port.
  void Beam(const Vector3f& position, float rotation);
  void MoveBall(const Vector3f& position, const Vector3f& velocity);
  void Kill();
  void close();
  void closeMonitorServerConnection();
  void reconnectToMonitorServer();

  // The text assembled since the last send.
  const std::string& message() const { return cycleMessage; }
  bool monitorLinkOpen() const { return monitorComm != nullptr; }

  std::vector<float> jointSpeeds;
  std::unique_ptr<ServerComm> monitorComm;
  std::string cycleMessage;

 private:
  void appendNumber(std::string& out, float value);
  // Three numbers, blank-separated.
  void appendNumbers(std::string& out, float a, float b, float c);
  ServerComm* monitorLink();
  void sendToMonitor(const std::string& text);

  std::string sceneFile;
  std::vector<std::string> effectorNames;
  bool monitorReleased = false;  // after Kill/close until reconnect
  bool reportedBadJoint = false;
  bool reportedBadSay = false;
  bool reportedLongMessage = false;
};

#endif
