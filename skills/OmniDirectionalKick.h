#ifndef SKILLS_OMNIDIRECTIONALKICK_H
#define SKILLS_OMNIDIRECTIONALKICK_H

#include <string>
#include <vector>

#include "geometry/Bezier.h"
#include "geometry/Vector3f.h"
#include "physics/InverseKinematics.h"
#include "physics/PID.h"
#include "skills/Behavior.h"
#include "skills/Params.h"

// Kicks the ball toward a point with either foot from a standing pose: the
// body shifts over the supporting foot, the kicking foot is lifted and swept
// along a cubic Bezier path past the ball (shape from one row of the
// parameter table), and the joints return through the recorded poses.
//
// Use: init(), then computeTrajectory(target) before the first execute();
// when it returns -1 the kick must not run. Phase times count from the server
// clock at init(). Positions are relative to the hip midpoint, y mirrored and
// turned by the heading: the leg solver's frame, left foot at positive y.
class OmniDirectionalKick : public Behavior {
 public:
  static constexpr int kJoints = 22;

  OmniDirectionalKick();

  void init() override;
  void execute() override;
  bool finished() override { return finishedFlag; }

  // 0, or -1 when no kick fits: no foot reaches the ball, the target is at the
  // ball, or the table has no row for the ball's zone and kick direction.
  int computeTrajectory(Vector3f target);
  void computeRelativePositions(const Vector3f& target);
  // -1 none, 0 right, 1 left, from the stored relative positions.
  int chooseFoot(Vector3f target);
  // The row for the ball's zone and kick direction; null when there is none.
  Params* paramFromBallZoneDir(int foot);
  // Path speed factor for a ball this far from the kicking ankle.
  static float speedFactor(float d);

  std::vector<float> legInvKin(int leg, Vector3f pos, Vector3f ori);
  void updatePose();
  void updatePose(float kp, float ki, float kd);
  void computeLegIKold(Vector3f pos, bool useFootAngle);
  double predictEffector(int joint, double angle, double target);
  void copyPoseFromAgent(float* out);
  static float linearInterpolation(float a, float b, float t, float T);
  static float linearInterpolation(float x, float x0, float x1, float y0, float y1);

  // Pieces of `text` between separators, empty ones dropped, nothing trimmed.
  static void splitString(std::string text, std::vector<std::string>& out, char sep);
  // Appends the rows of an embedded table file; an absent file ends the
  // program with status 1.
  void readParamsFromFile(std::string name);

  float targetAngle[kJoints];
  float startPose[kJoints];
  float stancePose[kJoints];
  float liftPose[kJoints];
  float kickPose[kJoints];
  bool finishedFlag;
  PID pid[kJoints];
  float lastAngle[kJoints];
  float lastSpeed[kJoints];
  Vector3f footStart;
  Vector3f ctrlPoint0, ctrlPoint1, ctrlPoint2, ctrlPoint3;
  int kickFoot;
  float initTime;
  float footAngle;
  Params* param;  // into paramTable; void after the next init()
  float stanceDuration, liftDuration, kickDuration, retractDuration, returnDuration, recoverDuration, endTime;
  float stanceStart, liftStart, kickStart, retractStart, returnStart, recoverStart;
  Bezier kickPath;
  Bezier liftPath;
  Vector3f hipMid, leftAnkle, rightAnkle, ballRel, targetRel;
  float heading;  // radians, negated
  std::vector<Params> paramTable;
  InverseKinematics ik;
  // The row of the current plan with its heights scaled; the table itself
  // keeps the file's values.
  Params plannedRow;
  // A successful computeTrajectory since the last init().
  bool planned;

 private:
  void copyAngles(float* out);
  void setLeg(int foot, const std::vector<float>& angles);
  void sendLegSamples(int firstJoint);
};

#endif
