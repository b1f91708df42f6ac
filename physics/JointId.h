#ifndef PHYSICS_JOINTID_H
#define PHYSICS_JOINTID_H

// Joint ids of the body model: the element order of the robot model files, named after
// their joints (as the motion generator names them). 22 and 23 are the toes of type 4.
enum JointId : int {
  HEAD1 = 0,  // head yaw
  HEAD2 = 1,  // head pitch
  LLEG1 = 2,  // hip yaw-pitch
  RLEG1 = 3,
  LLEG2 = 4,  // hip roll
  RLEG2 = 5,
  LLEG3 = 6,  // hip pitch
  RLEG3 = 7,
  LLEG4 = 8,  // knee
  RLEG4 = 9,
  LLEG5 = 10,  // ankle pitch
  RLEG5 = 11,
  LLEG6 = 12,  // ankle roll
  RLEG6 = 13,
  LARM1 = 14,  // shoulder pitch
  RARM1 = 15,
  LARM2 = 16,  // shoulder roll
  RARM2 = 17,
  LARM3 = 18,  // elbow yaw
  RARM3 = 19,
  LARM4 = 20,  // elbow roll
  RARM4 = 21,
  LLEG7 = 22,  // toe (type 4)
  RLEG7 = 23
};

#endif
