#ifndef SKILLS_SHMUKICK_H
#define SKILLS_SHMUKICK_H

#include <memory>
#include <vector>

#include "geometry/Bezier.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "physics/PID.h"
#include "skills/Behavior.h"

// A strong kick with either foot for a player standing close behind the ball
// in line with the target: both feet move through five key poses along
// Bezier paths by inverse kinematics (0.4 s hold, four stages to 1.9 s), then
// a keyframe kick closes it. computeParameters must succeed before init().
class SHMUKick : public Behavior {
 public:
  static constexpr int kJoints = 22;

  SHMUKick();
  ~SHMUKick() override;
  SHMUKick(const SHMUKick&) = delete;
  SHMUKick& operator=(const SHMUKick&) = delete;

  // 0, or the negative code of the foot choice.
  int computeParameters(Vector target);
  void init() override;
  void execute() override;
  bool finished() override { return finishedFlag; }

  // 0 right foot, 1 left foot; -1 ball nearer than 0.15 m, -2 farther than
  // 0.3 m, -3 player not behind the ball, -4 ball not straight in front.
  int chooseFoot(Vector target);
  std::vector<float> legIK(int leg, Vector3f pos, Vector3f ori);
  void updatePose();
  double predictEffector(int joint, double angle, double target);
  void copyPoseFromAgent(float* out);
  static float linearInterpolation(float a, float b, float t, float T);
  static bool isBetween(float x, float low, float high) { return low < x && x <= high; }

  bool finishedFlag;
  float targetAngle[kJoints];
  PID pid[kJoints];
  float lastAngle[kJoints];
  float lastSpeed[kJoints];
  Behavior* kickLeft;
  Behavior* kickRight;
  Behavior* finalKick;  // one of the two above
  int kickFoot;
  Vector kickPoint;
  float kickAngle;
  Vector3f leftPos[5], leftOri[5], rightPos[5], rightOri[5];
  Bezier leftPath1, rightPath1, leftPath2, rightPath2, leftPath3, rightPath3, leftPath4, rightPath4;
  InverseKinematics ik;
  float stage1Start, stage2Start, stage3Start, stage4Start, endTime;
  // 0 waiting, 1-4 the stages, 5 the keyframe kick, 6 done.
  int phase;
  // A successful computeParameters has set the poses and paths.
  bool planned;

 private:
  std::unique_ptr<Behavior> ownedLeft;
  std::unique_ptr<Behavior> ownedRight;
};

#endif
