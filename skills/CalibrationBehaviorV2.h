#ifndef SKILLS_CALIBRATIONBEHAVIORV2_H
#define SKILLS_CALIBRATIONBEHAVIORV2_H

#include <string>

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

class MobileObject;

// The agent's first behaviour: holds a known pose (the sub-behaviour) and
// compares where the camera sees the own feet and lower arms with where they
// must appear; the clamped mean difference becomes the world state's
// calibrationError.
class CalibrationBehaviorV2 : public Behavior {
 public:
  static const int SAMPLES_PER_GROUP = 50;

  // The sub-behaviour is not owned.
  CalibrationBehaviorV2(const std::string& name, Behavior* sub);

  void init() override;
  void execute() override;
  bool finished() override;

  void addSample(MobileObject& part, int& count, Vector3f& sum, Vector3f reference);

  int getSampleCount(int group) const { return sampleCount[group]; }
  Vector3f getSampleSum(int group) const { return sampleSum[group]; }

 private:
  Behavior* subBehavior;
  bool started = false;
  int sampleCount[4] = {0, 0, 0, 0};  // left foot, right foot, left lower arm, right lower arm
  Vector3f sampleSum[4];
  Vector3f reference[20];  // group * 5 + robot type
};

#endif
