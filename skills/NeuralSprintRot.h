#ifndef SKILLS_NEURALSPRINTROT_H
#define SKILLS_NEURALSPRINTROT_H

#include "geometry/Vector.h"
#include "geometry/Vector3f.h"
#include "skills/Behavior.h"
#include "skills/SYM_MLZ5_R4_C.h"

class OmniWalkZMP;

// Learned sprint-and-kick of the body with toes (robot type 4): start posture
// and warm-up on the gait policy, then sprint and turn toward the target in
// "x" and "y", and a 20-cycle kick once the ball is near and ahead. Phases:
// -40..-1 stepping on in place (started while the walk stepped), 0 posture, 1
// warm-up, 2 sprint and turn, 3 kick, 4 done. "lockhead" is 1 while the skill
// wants the head left alone.
class NeuralSprintRot : public Behavior {
 public:
  typedef float* (*Network)(const float* input);  // 80 in, 22 out

  // Null networks stand for the compiled-in ones.
  NeuralSprintRot(Network sprint = nullptr, Network kick = nullptr, SYM_MLZ5_R4_C::GaitNetwork gaitNet = nullptr,
                  SYM_MLZ5_R4_C::AuxNetwork auxNet = nullptr);

  void init() override;
  void execute() override;
  bool finished() override { return phase == 4; }

  // The walk the player walks with: a start while it steps first steps on in
  // place on it, as the sprint and the run do (the posture taken mid-stride
  // throws the robot over).
  void setHandoverWalk(OmniWalkZMP* walking) { handover = walking; }

  void compute_behavior_obs();
  int execute_sprint_rotate();
  void execute_kick();
  float get_sym_dev();
  void update_pos_history();

  int phase;
  int gaitCount;
  Vector posHistory[6];
  int posIndex;
  Vector sync_target;
  SYM_MLZ5_R4_C gait;
  bool waitSwitch;
  Vector3f prevBall, lastBall;
  int kickStep;

 private:
  void sendSpeeds();
  OmniWalkZMP* handover = nullptr;
  Network sprintNet;
  Network kickNet;
};

#endif
