#ifndef TOOLS_RUNNER_DOVIKTABLE_H
#define TOOLS_RUNNER_DOVIKTABLE_H

#include <string>

// A joint speed table for type 4's kick, played in place of its compiled
// network so that a candidate kick runs without a rebuild. The file is the
// CSV that tools/nets/make_dovik_kick.py turns into the network, and this
// plays it as that network computes it: one row
// "joint,name,early,late[,early_target,early_gain,late_target,late_gain]"
// per joint 2..23, speeds as fractions of the joint speed limit, early for
// steps 0-2 and late for steps 3-6, a gain (per degree) pulling the joint
// toward the target angle; optionally "switch,A,B,DEGREES[,LATE]" and a second
// block of rows, played while joint A's angle less joint B's is DEGREES (LATE
// in the late steps, when given) or less (the first block from a degree more
// on, the two blended in between); a second
// switch and a third block likewise split what the first switch leaves: the
// first block whose switch holds plays, the last when none does. A line
// "pitch,RATE" stands where a switch may and tests the torso: the block before
// it plays while the torso pitches forward at RATE + 1 degrees per second or
// faster (the gyro's x rate negated). A line "ball,JOINT,EARLY,LATE,FROM[,TO]"
// after a block's rows moves that block's targets of JOINT by EARLY and LATE
// degrees per centimetre that the ball lies right of FROM metres, counting no
// farther than TO.
class DovikTable {
 public:
  static constexpr int kJoints = 22;
  static constexpr int kMaxBlocks = 3;

  // False with a reason when the file is missing or malformed.
  bool load(const std::string& path, std::string& error);

  // The speeds for one network input (its last value is the step times 0.02).
  const float* speeds(const float* input);

  // The network of the loaded process-wide table, for Dovik's constructor.
  static float* network(const float* input);
  static DovikTable& instance();

 private:
  struct Block {
    float speed[2][kJoints] = {};   // early, late
    float target[2][kJoints] = {};
    float gain[2][kJoints] = {};
    float steer[2][kJoints] = {};    // degrees of target per cm that the ball lies right of steerFrom
    float steerFrom[kJoints] = {};  // metres, the ball's sideways place (right positive)
    float steerTo[kJoints] = {};    // counted no farther than this (past the input's clip: no cap)
  };
  struct Switch {
    int a = 0, b = 0;  // joints; a = b = 0: the forward pitch rate
    float degrees = 0;
    float late = 0;  // the angle in the late steps: the early one unless the line gives its own
  };
  Block blocks_[kMaxBlocks];
  Switch switches_[kMaxBlocks - 1];
  int blockCount_ = 1;
  float out_[kJoints] = {};
};

#endif
