#ifndef SKILLS_FORWARDKICK_H
#define SKILLS_FORWARDKICK_H

// STAND-IN, replaced by "Kicks by inverse kinematics and Bezier paths, path
// collision avoider, analytic walk". Only the parameter set by "-delta".
class ForwardKick {
 public:
  static float kickDelta;
};

#endif
