/*
 * Turns the axes found by a subclass into a head pose. run() asks determineRefXXYYZZ for XX, YY
 * and ZZ, builds the rotation from them, then gets the position from landmarks whose field place
 * is known. The two error functions score a candidate position against the seen landmarks, and the
 * remaining helpers serve subclasses that work from landmark pairs.
 */
#include "world/Localizer.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

namespace {
bool finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Localizer::Localizer()
    : position(0, 0, 0),
      valid(false),
      error(100000),
      confidenceValue(-1),
      refLandmark1(nullptr),
      refLandmark2(nullptr) {}

Localizer::~Localizer() {}

Vector3f Localizer::seenOffset(const LandMark* l) { return l->relativePosition.toCartesian(); }

Vector3f Localizer::mirrored(const LandMark* l) { return Vector3f(l->position.x, -l->position.y, l->position.z); }

void Localizer::run() {
  valid = false;
  if (!determineRefXXYYZZ()) return;

  // Works on a copy, so a failed run leaves the last good transforms and position in place with
  // valid false. Only the nine rotation entries are replaced.
  Matrix4D H = headToField;
  H.set(0, XX.x), H.set(1, XX.y), H.set(2, XX.z);
  H.set(4, YY.x), H.set(5, YY.y), H.set(6, YY.z);
  H.set(8, ZZ.x), H.set(9, ZZ.y), H.set(10, ZZ.z);

  WorldState& ws = Singleton<WorldState>::getInstance();
  Vector3f p(0, 0, 0);
  if (refLandmark1) {
    // Field place of the landmark minus its offset turned into field axes is the head position. A
    // second seen reference is averaged in to halve the effect of its noise.
    p = mirrored(refLandmark1) - H * seenOffset(refLandmark1);
    if (refLandmark2 && refLandmark2->seen) p = (p + mirrored(refLandmark2) - H * seenOffset(refLandmark2)) / 2;
  } else {
    // Without a reference the first seen landmark in this order decides alone: front before back,
    // and flags before posts within each end.
    const LandMark* order[8] = {ws.flags[ws.frontLeftId],  ws.flags[ws.frontRightId],
                                ws.goalPosts[ws.frontLeftId], ws.goalPosts[ws.frontRightId],
                                ws.flags[ws.backLeftId],   ws.flags[ws.backRightId],
                                ws.goalPosts[ws.backLeftId],  ws.goalPosts[ws.backRightId]};
    for (const LandMark* l : order) {
      if (l && l->seen) {
        p = mirrored(l) - H * seenOffset(l);
        break;
      }
    }
  }
  // Degenerate geometry gives not-a-number axes: that is a failure, not a result.
  if (!finite(XX) || !finite(YY) || !finite(ZZ) || !finite(p)) return;

  valid = true;
  headToField = H;
  // The axes are meant to be orthonormal, which makes the transpose the inverse.
  fieldToHead = headToField.transpose();
  position = p;
  error = 0;
}

// Sums squared distances between where pos and headToField put each seen landmark and where it
// stands. It therefore depends on the last rotation, and is 0 when nothing is seen.
float Localizer::errorInSeenFlags(Vector3f pos, bool) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  float sum = 0;
  for (const LandMark* l : ws.landmarks) {
    if (!l || !l->seen) continue;
    const Vector3f d = (pos + headToField * seenOffset(l)) - mirrored(l);
    sum += d.innerProduct(d);
  }
  return sum;
}

// Compares ranges only, so the rotation plays no part: a landmark 10 m from pos but seen at 10.5 m
// adds 0.25.
float Localizer::errorDistInSeenFlags(Vector3f pos) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  float sum = 0;
  for (const LandMark* l : ws.landmarks) {
    if (!l || !l->seen) continue;
    const float d = pos.dist(mirrored(l)) - seenOffset(l).length();
    sum += d * d;
  }
  return sum;
}

bool Localizer::findPair(bool alongX, LandMark*& a, LandMark*& b) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  for (int i = 0; i < 8; ++i) {
    LandMark* p = ws.landmarks[i];
    if (!p || !p->seen) continue;
    for (int j = i + 1; j < 8; ++j) {
      LandMark* q = ws.landmarks[j];
      // Exact comparison suits stored positions, which are not measured. Equal z keeps landmarks
      // of different heights from pairing.
      if (!q || !q->seen || p->position.z != q->position.z) continue;
      const bool pair = alongX ? p->position.y == q->position.y && p->position.x != q->position.x
                               : p->position.x == q->position.x && p->position.y != q->position.y;
      if (pair) {
        a = p;
        b = q;
        return true;
      }
    }
  }
  return false;
}

void Localizer::orderAlong(bool alongX, LandMark* a, LandMark* b, LandMark*& low, LandMark*& high) {
  const bool aLow = alongX ? a->position.x < b->position.x : a->position.y < b->position.y;
  low = aLow ? a : b;
  high = aLow ? b : a;
}

float Localizer::tilt(double dz, double d) {
  // A ratio of 0.5 gives 30 degrees. When d is 0 the ratio is infinite or not a number, fails the
  // range test and ends at 85.
  const double ratio = dz / d;
  if (ratio >= -1 && ratio <= 1) return static_cast<float>(std::asin(ratio) * 180 / kPi);
  return 85;
}
