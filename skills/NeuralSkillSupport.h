#ifndef SKILLS_NEURALSKILLSUPPORT_H
#define SKILLS_NEURALSKILLSUPPORT_H

#include <string>

class NeuralNet;
class OmniWalkZMP;

// Pieces shared by the learned locomotion skills (sprint and run): reading the
// body, sending joint speeds, the start-posture test and the check of a network
// before a skill relies on it.
class NeuralSkillSupport {
 public:
  // A sparse polynomial of degree two: c0 + sum a_k u_k + sum b_kl u_k u_l,
  // evaluated in double precision.
  struct LinearTerm {
    int k;
    double a;
  };
  struct QuadraticTerm {
    int k, l;
    double b;
  };
  struct Polynomial {
    double c0;
    const LinearTerm* linear;
    int linearCount;
    const QuadraticTerm* quadratic;
    int quadraticCount;
  };
  static float evaluate(const Polynomial& p, const float* u);

  static float jointAngle(int joint);
  // Sends speeds[i] to joints 2 .. 2 + count - 1, ascending.
  static void sendSpeeds(const float* speeds, int count);
  // Sends -gain * (angle - posture) to joints 2 to 21.
  static void driveToPosture(const float* posture, float gain);
  // Every joint 2 to 21 within 10 degrees of the posture, gyro length at most 3
  // and the accelerometer's x and y at most 3 (signed). NaN passes.
  static bool postureReached(const float* posture);

  // Samples the foot contact points and forces (left, then right) into
  // feetData; a foot whose six values are unchanged since last passed on reads
  // as zeros. `reset` forgets what was passed on.
  static void sampleFeet(float* feetData, float* lastFeetData, bool reset);

  // One cycle of the head sweep while the ball's bearing has not changed: after
  // two stale cycles the neck turns left to its end, then right; reaching the
  // right end sets `gaveUp`.
  static void sweepHead(int& staleCycles, bool& turningLeft, bool& gaveUp);

  // One cycle of the run's lead-in: the walk commanded to step in place.
  static void stepInPlace(OmniWalkZMP& walk);
  // The walk planned a step within its last period (it is what moves the legs).
  static bool stillStepping(const OmniWalkZMP& walk, double now);
  // Cycles a skill steps on in place on the player's walk before its start
  // posture: taken from mid-stride, the posture throws the robot over.
  static constexpr int kLeadInCycles = 40;
  // The first state of a skill started now: -kLeadInCycles while `walk` (may be
  // null) still steps, else 0 (the posture).
  static int leadInStart(const OmniWalkZMP* walk, double now);

  // Turns a relative bearing into (-180, 180] the way both skills need it.
  static float wrapBearing(float a);

  // A network is usable when it exists, has `inputs` inputs and at least 20
  // outputs. Otherwise appends its key to `missing`.
  static bool usable(const NeuralNet* net, int inputs, const std::string& key, std::string& missing);
  static void reportRefusal(const char* skill, const std::string& missing);
  static unsigned robotType();

  // Speeds for joints 2 to 21 from 20 network outputs around the posture;
  // `zeroed` takes every output as 0.
  static void computeSpeeds(const float* out, bool zeroed, const float* scale, const float* posture, float* speeds);
};

#endif
