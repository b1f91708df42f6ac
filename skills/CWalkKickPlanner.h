#ifndef SKILLS_CWALKKICKPLANNER_H
#define SKILLS_CWALKKICKPLANNER_H

#include "geometry/Vector.h"
#include "skills/CFootstepPlanner.h"
#include "skills/KickStepParams.h"

// Walks the player to the ball for a kick: from the ball and the kick target
// it finds a kick point beside and behind the ball and plans the footsteps
// that bring the kick's support foot onto it. Re-planned at every step end.
class CWalkKickPlanner : public CFootstepPlanner {
 public:
  enum eKick : int { KICK_0 = 0, KICK_1 = 1, KICK_2 = 2, KICK_3 = 3 };

  explicit CWalkKickPlanner(OmniWalkPrevCtrl* walk);
  ~CWalkKickPlanner() override = default;

  void Update() override;
  Vector3f GetZMP(float t, int i) override { return GetFootstepT(t, i).position; }
  bool Finished() override { return finished; }
  Vector3f GetLastSwing(float t) override;
  Vector3f GetSwingPosition(float t) override { return swingCurve(t, 0.05f); }
  float GetPeriod() override { return kickParams.period; }

  void SetKick(eKick k);
  void SetTarget(float x, float y) { target = Vector(x, y); }
  // The approach has become pointless: the ball moved away or the kick would
  // go far off the approach direction.
  bool Aborted();
  // Feet, target and ball relative to the midpoint of footsteps 0 and 1, in
  // the walk frame.
  void ComputeRelativePosition(Vector& left, Vector& right, Vector& target, Vector& ball);
  int GetBestFoot2Kick();
  int GetBestFoot2Kick7mKick() const { return 0; }

  KickStepParams kickParams;
  KickStepParams kickPresets[4];
  int kickType;
  int kickFoot;  // 0 right, 1 left, -1 undecided
  Vector target;
  Vector ballAtStart;
  bool firstUpdate;
};

#endif
