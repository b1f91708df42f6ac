#ifndef SKILLS_OMNIDIRECTIONALWALK_H
#define SKILLS_OMNIDIRECTIONALWALK_H

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

// A walk whose leg angles are closed-form functions of a gait phase: each
// leg is shortened and loaded, swung, and the hips sway sideways, with
// amplitudes from the commanded velocity. No balance feedback; targets go to
// the shared joint controller. finished() after one gait cycle of 2 pi.
class OmniDirectionalWalk : public Behavior {
 public:
  enum LegSide { LEFT = -1, RIGHT = 1 };

  OmniDirectionalWalk();

  // command: swing amplitudes in radians, x sideways, y forward, z turning.
  void setOdwParameters(Vector3f command, float phaseStep, bool armsFree);
  void setVShort(float v) { vShort = v; }
  void setOShort(float v) { oShort = v; }
  void setVLoad(float v) { vLoad = v; }
  void setVSwing(float v) { vSwing = v; }
  void setOSwing(float v) { oSwing = v; }
  void setNuMin(float v) { nuMin = v; }

  void init() override;
  void execute() override;
  bool finished() override;

  // Hip yaw-pitch, hip roll, hip pitch, knee, ankle pitch, ankle roll of one
  // leg in degrees.
  void getLegCurrentAngles(LegSide side, float* out);
  // The swing profile: a sine up to its peak, then a straight fall.
  static float swing(float aW, float k);

  bool armsFree;
  Vector3f command;
  float phaseStep;
  float startPhase;
  float gaitPhase;
  float vShort, oShort, vLoad, vSwing, oSwing, nuMin;
};

float norm(Vector v);
float norm(float x);
// Turns by -a radians.
Vector rotate(Vector v, float a);
// Turns by +a radians.
Vector invrotate(Vector v, float a);

#endif
