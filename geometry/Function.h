#ifndef GEOMETRY_FUNCTION_H
#define GEOMETRY_FUNCTION_H

// A function object evaluated at a point with a gain.
template <class Out, class In>
class Function {
 public:
  virtual Out operator()(const In& t, float gain) = 0;
  virtual ~Function() {}
};

#endif
