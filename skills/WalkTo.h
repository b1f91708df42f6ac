#ifndef SKILLS_WALKTO_H
#define SKILLS_WALKTO_H

#include <memory>
#include <string>

#include "geometry/Resources.h"
#include "skills/Behavior.h"

// Walks toward a target point by steering a pattern-generator walk: its
// amplitude brakes smoothly inside a braking distance and its steering angle
// points at the target. Variables read from this behaviour: "PosX", "PosY"
// (target on the field, default the ball), "BrakeDistance" (0.4012),
// "DivFactor" (1), "StartSpeed" (0.3), "TargetSpeed" (0).
class WalkTo : public Behavior {
 public:
  WalkTo();
  // The inner walk from another set of behaviour files.
  explicit WalkTo(const ResourceMap& files);
  ~WalkTo() override;

  void init() override;
  void execute() override;
  bool finished() override;

  std::unique_ptr<Behavior> walk;
  float brakeProgress;

 private:
  // A variable that is missing, not finite or (for a divisor) 0 reads as its
  // default.
  float var(const std::string& name, float fallback, bool divisor = false) const;
};

#endif
