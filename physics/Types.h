#ifndef PHYSICS_TYPES_H
#define PHYSICS_TYPES_H

namespace Types {

// Index of the per-side sensor arrays (feet, toes).
enum Side { LEFT = 0, RIGHT = 1 };

// Body part ids: the order of the body parts in the robot model files.
enum BodyParts {
  HEAD = 0,
  NECK = 1,
  TORSO = 2,
  LSHOULDER = 3,
  RSHOULDER = 4,
  LUPPERARM = 5,
  RUPPERARM = 6,
  LELBOW = 7,
  RELBOW = 8,
  LLOWERARM = 9,
  RLOWERARM = 10,
  LHIP1 = 11,
  RHIP1 = 12,
  LHIP2 = 13,
  RHIP2 = 14,
  LTHIGH = 15,
  RTHIGH = 16,
  LSHANK = 17,
  RSHANK = 18,
  LANKLE = 19,
  RANKLE = 20,
  LFOOT = 21,
  RFOOT = 22,
  LTOE = 23,  // robot type 4 only
  RTOE = 24   // robot type 4 only
};

}  // namespace Types

#endif
