#ifndef SKILLS_CFOOTSTEPPLANNER_H
#define SKILLS_CFOOTSTEPPLANNER_H

#include <vector>

#include "geometry/Vector3f.h"
#include "skills/CFootstep.h"

class OmniWalkPrevCtrl;
class WorldState;
class AgentModel;

// Base of the kick-approach walk's footstep planners: the queue of planned
// footsteps and its lookups. Index 0 is the footstep before the previous one,
// 1 the previous, 2 the current (the phase being walked), 3 the next.
// The footstep accessors clamp to the last footstep; on an empty queue they
// throw std::out_of_range.
class CFootstepPlanner {
 public:
  static constexpr float INITIALSTEPPOS = 2.0f;

  explicit CFootstepPlanner(OmniWalkPrevCtrl* walk);
  virtual ~CFootstepPlanner();

  // Appends planned footsteps behind the queue.
  virtual void Update() = 0;
  // The ZMP reference t seconds after the start of footstep i.
  virtual Vector3f GetZMP(float t, int i) = 0;
  virtual bool Finished() = 0;
  // Where the swinging foot is t seconds into the final footstep.
  virtual Vector3f GetLastSwing(float t);
  // Where the swinging foot is t seconds into an ordinary footstep.
  virtual Vector3f GetSwingPosition(float t) = 0;
  // Duration of new footsteps.
  virtual float GetPeriod() = 0;

  void SetFinished(bool f) { finished = f; }
  void Clear() { steps.clear(); }
  void Add(const CFootstep& f);
  // Before index min(i, size).
  void Insert(const CFootstep& f, unsigned int i);
  // Footstep 0; nothing on an empty queue.
  void Remove();
  // Footstep i; nothing when i is past the end.
  void Remove(unsigned int i);
  // Footsteps a to b inclusive; nothing when b < a; stops at the end.
  void Remove(unsigned int a, unsigned int b);

  unsigned int GetNumberOfSteps() const { return static_cast<unsigned int>(steps.size()); }
  bool IsEmpty() const { return steps.empty(); }
  CFootstep& GetFootstep(unsigned int i);
  CFootstep& GetPrevious();
  CFootstep& GetCurrent();
  CFootstep& GetNext();
  CFootstep& GetLast();
  // Sum of the durations of footsteps i to the last, in float; 0 for i = size.
  float GetTotalDuration(int i) const;
  // The footstep time t (counted from the start of footstep i) falls in.
  CFootstep& GetFootstepT(float t, int i);
  int GetFootstepPosT(float t, int i) const;
  // Nearest footstep of that foot at or before index i; null when none.
  CFootstep* GetPreviousLeft(int i);
  CFootstep* GetPreviousRight(int i);
  void Print() const {}

  std::vector<CFootstep> steps;
  bool finished;
  OmniWalkPrevCtrl* walk;

 protected:
  // Quadratic swing from the previous to the next footstep over the current
  // one, with its middle control point raised to `height`.
  Vector3f swingCurve(float t, float height);
  // The trailing foot in the final footstep: still for half the footstep,
  // then rising to `height` at 95 % of it.
  Vector3f trailingLift(float t, double height);
  // From half the current footstep to 95 % of it.
  float liftSpan();

  WorldState* worldState;
  AgentModel* model;

 private:
  CFootstep* previousOf(int i, int foot);
};

#endif
