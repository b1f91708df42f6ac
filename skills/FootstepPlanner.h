#ifndef SKILLS_FOOTSTEPPLANNER_H
#define SKILLS_FOOTSTEPPLANNER_H

#include <vector>

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "skills/Footstep.h"

class WalkEngine;

// Base of the walk engine's footstep planners: the queue of planned
// footsteps and its lookups. Index 0 is the footstep before the previous one,
// 1 the previous, 2 the current (the phase being walked), 3 the next. The
// index accessors are bounds-checked and throw std::out_of_range.
class FootstepPlanner {
 public:
  static constexpr float INITIAL_STEP_POS = 2.0f;

  explicit FootstepPlanner(WalkEngine* engine);
  virtual ~FootstepPlanner();

  // Queues the first footsteps of a walk from rest.
  virtual bool Init(int foot) = 0;
  virtual bool Finished() = 0;
  // Called after the engine dropped footstep 0 at a step end.
  virtual void Update() = 0;
  virtual void ChangeVelocity(float period, float vx, float vy, float vturn) = 0;
  virtual void ChangeParams(std::vector<float>& params) = 0;
  // Takes over the start of the engine's current queue.
  virtual void ContinuePrevWalk() = 0;
  virtual int GetID() = 0;
  virtual Vector3f GetVelocity(Vector a, Vector b) = 0;
  // Where the body is supported t seconds after the start of footstep i.
  virtual Vector3f GetSupportPosition(float t, int i) = 0;
  // Where the swinging foot is t seconds into the current footstep.
  virtual Vector3f GetSwingPosition(float t) = 0;
  // Foot yaws in radians t seconds into the current footstep.
  virtual float GetSupportOrientation(float t, int i) = 0;
  virtual float GetSwingOrientation(float t) = 0;
  virtual float GetPeriod() = 0;

  void SetFinished(bool f) { finished = f; }
  void Clear() { steps.clear(); }
  void Add(const Footstep& f) { steps.push_back(f); }
  // Before index min(i, size).
  void Insert(const Footstep& f, unsigned int i);
  // Footstep 0; nothing on an empty queue.
  void Remove();
  // Footstep i; nothing when i is past the end.
  void Remove(unsigned int i);
  // Footsteps a to b inclusive; nothing when b < a; stops at the end.
  void Remove(unsigned int a, unsigned int b);

  unsigned int GetNumberOfSteps() const { return static_cast<unsigned int>(steps.size()); }
  bool IsEmpty() const { return steps.empty(); }
  Footstep& GetFootstep(unsigned int i) { return steps.at(i); }
  Footstep& GetPrevious() { return steps.at(1); }
  Footstep& GetCurrent() { return steps.at(2); }
  Footstep& GetNext() { return steps.at(3); }
  Footstep& GetLast();
  // Sum of the durations of footsteps i to the last; 0 from the end on.
  float GetTotalDuration(int i) const;
  // The footstep that time t (counted from the start of footstep i) falls in;
  // a time within 0.0001 s before a footstep's end already belongs to the
  // next one, a time past the queue to the last one.
  Footstep& GetFootstepT(float t, int i);
  int GetFootstepPosT(float t, int i) const;
  // Nearest footstep of that foot at or before index i; null when none.
  Footstep* GetPreviousLeft(int i);
  Footstep* GetPreviousRight(int i);
  void Print() const {}

  // Shared by the ball planners.
  // Feet relative to their midpoint and the ball relative to the hips, both
  // in the walk frame.
  void ComputeRelativePosition(Vector& left, Vector& right, Vector& spare, Vector& ball);
  // The support position sinking 0.022 m during the step and back.
  Vector3f GetDribbleSupportPosition(float t, int i);

  std::vector<Footstep> steps;
  bool finished;
  WalkEngine* engine;

 protected:
  // The four footsteps a walk from rest starts with: both feet placed, both
  // feet carrying for one period, then the foot on the side away from the
  // turn first (the right one unless the turn is negative).
  void addStartSteps(float turn, float period);
  // Replaces the own queue with copies of footsteps 0..3 of the engine's
  // current planner (copied first, so taking over from itself keeps them).
  void takeOverLead();
  // Quadratic swing from the previous to the next footstep over the current
  // one, its middle control point at `apex`.
  Vector3f swingCurve(float t, float apex);
  // The turn of a foot: the current footstep's orientation interpolated
  // toward b, mirrored for a negative walking turn, signed by which foot
  // supports; radians.
  float footYaw(float t, float a, float b, float turn, bool support);

  // The fixed sequence planners append after the last footstep: two plain
  // steps of `period` 0.2 m ahead each, alternating feet 0.11 m apart.
  void addPlainSteps(int count, float period);

 private:
  Footstep* previousOf(int i, int foot);
};

#endif
