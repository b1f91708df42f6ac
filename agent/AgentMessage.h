/*
 * Holds the values that the codec turns into a say text and back, with plain accessors over public
 * fields. Only the pass position is altered when set; other values are stored as given, and the
 * codec limits them when it encodes.
 */
#ifndef AGENT_AGENTMESSAGE_H
#define AGENT_AGENTMESSAGE_H

#include <vector>

#include "agent/PlayerInfo.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

// Contents of one team say message. Type 1 announces a pass.
class AgentMessage {
 public:
  explicit AgentMessage(int type);

  int getMsgType() const { return msgType; }
  void setMsgType(int t) { msgType = t; }
  int getSelfId() const { return selfId; }
  void setSelfId(int id) { selfId = id; }
  Vector3f getSelfPosition() const { return selfPosition; }
  void setSelfPosition(const Vector3f& p) { selfPosition = p; }
  float getSelfOrientation() const { return selfOrientation; }
  void setSelfOrientation(float o) { selfOrientation = o; }
  Vector3f getBallPosition() const { return ballPosition; }
  void setBallPosition(const Vector3f& p) { ballPosition = p; }
  Vector3f getBallVelocity() const { return ballVelocity; }
  void setBallVelocity(const Vector3f& v) { ballVelocity = v; }
  int getBallConfidence() const { return ballConfidence; }
  void setBallConfidence(int c) { ballConfidence = c; }
  // Returns a copy, so changing the result leaves the message as it was; use addPlayerInfo to
  // extend it.
  std::vector<PlayerInfo> getPlayersInfo() const { return playersInfo; }
  void setPlayersInfo(const std::vector<PlayerInfo>& p) { playersInfo = p; }
  void addPlayerInfo(const PlayerInfo& p) { playersInfo.push_back(p); }
  int getPassPlayer() const { return passPlayer; }
  void setPassPlayer(int p) { passPlayer = p; }
  Vector getPassPosition() const { return passPosition; }
  // Clamped to the pitch less 0.1 m on every side (the world state's pitch at the call).
  void setPassPosition(Vector p);

  int msgType;
  // The codec sends four bits, so only 0 to 15 arrive unchanged.
  int selfId = 0;
  Vector3f selfPosition;
  // In degrees.
  float selfOrientation = 0;
  Vector3f ballPosition;
  Vector3f ballVelocity;
  // Sent in three bits: values above 7 arrive as 7.
  int ballConfidence = 0;
  // The codec sends the first two entries at most, and just the first in a pass message, so the
  // order matters.
  std::vector<PlayerInfo> playersInfo;
  int passPlayer;
  Vector passPosition;
};

#endif
