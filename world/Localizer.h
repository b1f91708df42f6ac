#ifndef WORLD_LOCALIZER_H
#define WORLD_LOCALIZER_H

#include <string>

#include "geometry/Matrix4D.h"
#include "geometry/Vector3f.h"

class LandMark;

// Base of the older self-localisers. A subclass finds the axes of the mirrored field frame
// (the world state's field frame with y reversed) in head coordinates, XX, YY, ZZ, and may name
// reference landmarks; run() turns that into a rotation-only head-to-field transform, its
// transpose and a head position.
class Localizer {
 public:
  Localizer();
  virtual ~Localizer();

  virtual float confidence() = 0;
  virtual bool determineRefXXYYZZ() = 0;

  void run();
  Vector3f estimatedPos() const { return position; }
  Matrix4D headToFieldTransf() const { return headToField; }
  Matrix4D fieldToHeadTransf() const { return fieldToHead; }
  float errorInSeenFlags(Vector3f pos, bool flag);
  float errorDistInSeenFlags(Vector3f pos);

  Vector3f position;
  Matrix4D fieldToHead;
  Matrix4D headToField;
  bool valid;
  float error;
  float confidenceValue;
  std::string name;
  LandMark* refLandmark1;
  LandMark* refLandmark2;
  Vector3f XX;
  Vector3f YY;
  Vector3f ZZ;

 protected:
  // Seen offset (head frame, cartesian) and stored position with y negated.
  static Vector3f seenOffset(const LandMark* l);
  static Vector3f mirrored(const LandMark* l);
  // Scales to length 1; a zero vector gives not-a-number components, which run() refuses.
  static Vector3f unit(const Vector3f& v) { return v / v.length(); }
  // First pair (a, b), b after a in array order, both seen, on a line along stored x (equal y
  // and z) or along stored y (equal x and z); low/high by the coordinate along that line.
  static bool findPair(bool alongX, LandMark*& a, LandMark*& b);
  static void orderAlong(bool alongX, LandMark* a, LandMark* b, LandMark*& low, LandMark*& high);
  // Tilt of the plane through the pair's line and a point d away at a height dz below the pair:
  // asin(dz / d) in degrees, 85 when the ratio is outside [-1, 1].
  static float tilt(double dz, double d);
};

#endif
