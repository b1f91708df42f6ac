#ifndef STRATEGY_SETPLAY_H
#define STRATEGY_SETPLAY_H

#include <vector>

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

namespace agent {

class TovAgentH;

// A scripted team move for our kick-off: a fixed group of players (uniform
// numbers, in role order), a beam position for each before the kick-off, and
// an execute() that plays one cycle of the agent's role. The agent asks every
// set play for its priority each cycle and runs the one strictly highest.
class Setplay {
 public:
  Setplay() = default;
  Setplay(const Setplay&) = delete;
  Setplay& operator=(const Setplay&) = delete;

  virtual bool finished();
  virtual void reset();
  virtual float priority();
  virtual void updateBeamPos();
  virtual bool isParticipant(int unum);
  // Recomputes the beam positions first; (0, 0, 0) for a non-participant.
  virtual Vector3f getBeamPos(int unum);
  // One cycle of the agent's role; false stops the set play for this player.
  virtual bool execute(TovAgentH& agent);
  // Virtual so that deleting through a base pointer is sound.
  virtual ~Setplay();

  // Appends one new object of each set-play class, in selection-index order.
  static void push_all_setplays(std::vector<Setplay*>* setplays);

  std::vector<int> participants;
  // (x, y, body orientation in degrees) per participant, same order.
  std::vector<Vector3f> beamPositions;
  int passerStage = 0;
  int kickerStage = 0;
  int receiverStage = 0;
  int secondReceiverStage = 0;
  int supportStage = 0;

 protected:
  void addParticipant(int unum, float x, float y, float orientation);
  // Index of the number in `participants`, -1 when absent.
  int indexOf(int unum) const;
  // Lane choice before the kick-off: the agent playing the role at index 3
  // or 4 moves its own beam y to the lane least blocked by opponents on the
  // way to `ownTarget`. Other agents change nothing.
  void chooseLane(Vector ownTarget);

  // Pass-point search before the kick-off: moves the pass point a tenth of
  // the way toward the candidate farthest from the opponents in front of the
  // left wing, then places participant index 1 (the receiver) by it with the
  // spread `factor` and participant index 2 (the marker) by the nearest
  // opponent.
  void searchPassPoint(float& passX, float& passY, float factor);

  // The set-play time, the ball's x and the agent's own x and uniform number.
  static float setplayTime();
  static float ballX();
  static float ownX();
  static int ownNumber();
};

}  // namespace agent

#endif
