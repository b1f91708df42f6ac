// The team say message and the agent's own head-direction choosers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "agent/AgentComm.h"
#include "agent/AgentMessage.h"
#include "agent/TovAgentH.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointId.h"
#include "world/Ball.h"
#include "world/LandMark.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

namespace {

// A pass target taken from a team-mate's message is passed on only when it
// names a player of a team.
bool validReceiver(int n) { return n >= 1 && n <= 11; }

}  // namespace

// A message goes out whenever speaking is allowed, with or without a pass. Receiver 0 fails the
// range test in the builder and so marks a message without a pass.
void TovAgentH::communicationStep() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  if (!ws.canCommunicate()) return;
  if (validReceiver(ws.passPlayer))
    BuildAndSendMessageToOtherAgents(ws.passPlayer, ws.passPosition);
  else
    BuildAndSendMessageToOtherAgents(0, Vector(0, 0));
}

// Fills one message with the ball, the sender and up to two well-seen opponents, then encodes and
// says it. A pass takes the place of one opponent.
void TovAgentH::BuildAndSendMessageToOtherAgents(int passPlayer, Vector passPosition) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const bool withPass = validReceiver(passPlayer);
  const Player* me = ws.getMe();

  // Reused from cycle to cycle so that the entry lists keep their storage.
  static AgentMessage message(0);
  // The message object survives from the last call, so the pass fields and the player list must be
  // reset here, or an old pass would be sent again.
  message.setMsgType(withPass ? 1 : 0);
  message.playersInfo.clear();
  message.setPassPlayer(-1);
  message.passPosition = Vector(0, 0);
  message.setBallVelocity(Vector3f(0, 0, 0));

  const float ballConfidence = ws.ball->confidence;
  // Scales the confidence to a whole number from 0 to 3: 0.3 gives 1.895 and so 1, 0.5 gives 3.
  // The cap is needed because 0.7 would already give 4.
  message.setBallConfidence(ballConfidence > 0.6f ? 3 : static_cast<int>(ballConfidence * 6.3175));
  message.setBallPosition(ws.ball->position);
  // Shirt numbers start at 1, the ids in the message at 0.
  message.setSelfId(ws.unum - 1);
  message.setSelfPosition(me->position);
  message.setSelfOrientation(me->orientation);

  // Opponents by decreasing confidence; equal ones keep the world map's order.
  struct Candidate {
    int unum;
    const Player* player;
  };
  static std::vector<Candidate> candidates;
  candidates.clear();
  for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it) {
    if (it->second == nullptr) continue;
    const Candidate next{it->first, it->second};
    auto at = candidates.end();
    while (at != candidates.begin() && (at - 1)->player->confidence < next.player->confidence) --at;
    candidates.insert(at, next);
  }
  // The list is sorted, so counting can stop at the first opponent below 0.6; the first k entries
  // are the ones fit to send.
  int k = 0;
  while (k < static_cast<int>(candidates.size()) && candidates[static_cast<std::size_t>(k)].player->confidence >= 0.6f)
    ++k;

  // With five good opponents two are sent, or one beside a pass. With none and a pass the
  // subtraction gives -1, which is raised to 0.
  int entries = std::min(k, 2);
  if (withPass) {
    message.setPassPlayer(passPlayer);
    message.setPassPosition(passPosition);
    entries = std::max(entries - 1, 0);
  }

  int drawn[2] = {-1, -1};
  for (int e = 0; e < entries; ++e) {
    // Drawing at random lets different opponents be reported over time. The number of entries
    // never exceeds k, so k is at least 1 here and an index not yet drawn is left, which ends the
    // redraw loop.
    int i = std::rand() % k;
    while (std::find(drawn, drawn + e, i) != drawn + e) i = std::rand() % k;
    drawn[e] = i;
    const Candidate& c = candidates[static_cast<std::size_t>(i)];
    PlayerInfo info;
    info.id = c.unum - 1;
    info.team = 1;
    // The factors make 6.3175, the same scale as for the ball: a confidence of 1 is sent as 6 and
    // 0.6 as 3.
    info.confidence = static_cast<int>(c.player->confidence * 0.95 * 0.95 * 7);
    info.position = c.player->position;
    message.addPlayerInfo(info);
  }

  Singleton<Actions>::getInstance().Say(Singleton<AgentComm>::getInstance().encode(message));
}

// Turns the pan at a steady 15 degrees per second of game time: after 12 seconds it reaches 180
// and wraps.
void TovAgentH::DecideLookingDirectionTest() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.headPan = GetNormalizeAngleDeg(ws.gameTime / 3 * 45);
  ws.headTilt = -20;
}

// Aims the head so that the ball and nearby landmarks can be seen together. The last angles are
// kept in static variables and repeated in cycles without a new position of the player.
void TovAgentH::DecideLookingDirection() {
  static float panAngle = 0;
  static float tiltAngle = 0;
  WorldState& ws = Singleton<WorldState>::getInstance();
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  const Player* me = ws.getMe();
  // Swings between -120 and 120 about every 1.3 seconds; used while the player's own position is
  // as good as unknown.
  const float sweep = 120 * std::sin(5 * ws.clockTime);

  if (me->lastUpdateCycle != ws.cycle) {
    if (me->confidence < 0.1f) panAngle = sweep;
    ws.headPan = panAngle;
    ws.headTilt = tiltAngle;
    return;
  }

  const Joint* yaw = model.getJoint(HEAD1);
  const Joint* pitch = model.getJoint(HEAD2);
  const float h = yaw != nullptr ? yaw->angle : 0.0f;
  const float v = pitch != nullptr ? pitch->angle : 0.0f;
  // Directions are relative to the head as it is now, so the joint angles h and v are added below
  // to turn them into pan and tilt.
  const Vector3f ballPolar = ws.ball->relativePosition.toPolar();
  const float a = ballPolar.y;

  // The three landmarks seen nearest to the ball's direction, nearest first.
  float diff[3] = {1000, 1000, 1000};
  float dir[3] = {0, 0, 0};
  for (const LandMark* l : ws.landmarks) {
    if (l == nullptr) continue;
    const float d = ws.absoluteToRelativeCoordinates(l->position).toPolar().y;
    const float D = GetNormalizeAngleDeg(d - a);
    // Written as a negated comparison so that a NaN direction is skipped too.
    if (!(std::fabs(D) < std::fabs(diff[2]))) continue;
    int at = 2;
    while (at > 0 && std::fabs(D) < std::fabs(diff[at - 1])) {
      diff[at] = diff[at - 1];
      dir[at] = dir[at - 1];
      --at;
    }
    diff[at] = D;
    dir[at] = d;
  }
  panAngle = GetNormalizeAngleDeg(h + a);

  // With a single landmark diff[1] is still 1000, so this gap is far above 120 and no pair is
  // used.
  const float t = std::fabs(diff[1] - diff[0]);
  bool candidate = true;
  float p = 0;
  if ((std::fabs(diff[2]) + 30 > t || std::fabs(diff[2]) < 100) && t < 120) {
    // Opposite signs mean the ball lies between the two landmarks, so their middle is taken: with
    // the ball at 10 and landmarks at -10 and 40 the head goes to 15. On the same side, the middle
    // of the ball and the farther landmark covers the nearer one as well.
    if (diff[0] * diff[1] < 0) {
      p = h + (dir[0] + dir[1]) / 2;
    } else {
      // The plain mean of two directions either side of +/-180 points backwards.
      float m = (dir[1] + a) / 2;
      // For directions 170 and -170 the mean is 0, which is 170 away from the ball; adding 180
      // gives the true middle.
      if (std::fabs(GetNormalizeAngleDeg(m - a)) > 90) m += 180;
      p = h + m;
    }
  } else if (std::fabs(diff[2]) < 120 && (diff[2] * diff[0] > 0 || diff[2] * diff[1] > 0)) {
    p = h + (dir[2] + a) / 2;
  } else {
    candidate = false;
  }
  p = GetNormalizeAngleDeg(p);
  if (candidate && std::fabs(p) < 120) {
    panAngle = p;
  } else {
    const float o = me->orientation;
    if (me->position.x <= 0)
      panAngle = o;
    else
      panAngle = o > 0 ? o - 180 : o + 180;
  }

  if (me->confidence < 0.1f) panAngle = sweep;
  // A NaN would pass through the clamp below unchanged and, kept in the static variable, be
  // repeated in later cycles.
  if (!std::isfinite(panAngle)) panAngle = 0;
  panAngle = std::min(std::max(panAngle, -120.0f), 120.0f);
  ws.headPan = panAngle;

  tiltAngle = GetNormalizeAngleDeg(v + ballPolar.z);
  if (!std::isfinite(tiltAngle)) tiltAngle = 0;
  tiltAngle = std::min(std::max(tiltAngle, -40.0f), 45.0f);
  ws.headTilt = tiltAngle;
}

}  // namespace agent
