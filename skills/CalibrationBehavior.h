#ifndef SKILLS_CALIBRATIONBEHAVIOR_H
#define SKILLS_CALIBRATIONBEHAVIOR_H

#include <string>

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

class MobileObject;

// The earlier camera calibration: keeps sample buffers of the own left foot
// and left lower arm and compares their means with the body model.
class CalibrationBehavior : public Behavior {
 public:
  static const int MAX_SAMPLES = 1000;

  // The sub-behaviour is not owned.
  CalibrationBehavior(const std::string& name, Behavior* sub);

  void init() override;
  void execute() override;
  bool finished() override;

  void statBodyPart(MobileObject& part, int& count, Vector3f& result, Vector3f* samples, int bodyPartId,
                    std::string label);
  Vector3f getAbsCalibrationError() const;

  int getFootCount() const { return footCount; }
  int getArmCount() const { return armCount; }
  Vector3f getFootError() const { return footError; }
  Vector3f getArmError() const { return armError; }
  void setErrors(Vector3f foot, Vector3f arm) {
    footError = foot;
    armError = arm;
  }

  // Process-wide: only the first finish of any instance stores its result.
  static bool firstFinish;

 private:
  Behavior* subBehavior;
  bool started = false;
  Vector3f footSamples[MAX_SAMPLES];
  int footCount = 0;
  Vector3f footError;
  Vector3f armSamples[MAX_SAMPLES];
  int armCount = 0;
  Vector3f armError;
};

#endif
