/*
 * Finds the head's rotation from three points: two landmarks with the same x and the ball. The
 * distances seen from the head place the ball relative to the first landmark in the field frame.
 * alignTriads then matches the landmark and ball directions in the field with the same two
 * directions in the head frame.
 */
#include "world/Localizer2FlBall.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

namespace {
const float kBallZ = 0.042f;
}

Localizer2FlBall::Localizer2FlBall() { name = "Loc2FlB"; }

float Localizer2FlBall::confidence() {
  // Uses the position of the last run. Outside [0, 0.6) the value falls with distance from 0.3:
  // 0.1 at z = 1.3, and negative beyond 2.3.
  const float z = position.z;
  if (z >= 0 && static_cast<double>(z) < 0.6) return 1.0f;
  return static_cast<float>(0.2 - 0.1 * std::fabs(static_cast<double>(z) - 0.3));
}

bool Localizer2FlBall::findReferencePair(LandMark*& earlier, LandMark*& later) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  LandMark* list[4];
  int n = 0;
  earlier = later = nullptr;
  for (LandMark* l : ws.landmarks) {
    if (!l || !l->seen) continue;
    for (int i = 0; i < n; ++i) {
      // The listed landmarks all differ in x, because the search returns at the first match, so at
      // most one entry can fit.
      if (list[i]->position.x == l->position.x) {
        earlier = list[i];
        later = l;
      }
    }
    if (n < 4) list[n++] = l;
    if (later) return true;
  }
  return false;
}

void Localizer2FlBall::orderPair(LandMark* e, LandMark* n, LandMark*& ref1, LandMark*& ref2) {
  if (std::fabs(n->position.y) > std::fabs(e->position.y)) {
    ref1 = n;
    ref2 = e;
  } else {
    ref1 = e;
    ref2 = n;
  }
}

void Localizer2FlBall::alignTriads(const Vector3f& k, const Vector3f& v, Vector3f m, Vector3f b, Vector3f& XX,
                                   Vector3f& YY, Vector3f& ZZ) {
  // The k direction is matched exactly; v only settles the rotation about it. If v is parallel to
  // k the cross product is zero, and unit() yields axes that run() refuses.
  const Vector3f k1 = unit(k);
  const Vector3f u = unit(k1.crossProduct(v));
  const Vector3f w = u.crossProduct(k1);
  // Columns 0 and 1 of the matrix with rows k1, u, w.
  const Vector3f a1(k1.x, u.x, w.x), a2(k1.y, u.y, w.y);

  Vector3f m1 = unit(m);
  // The field vectors are in a mirrored frame, so y is reversed in the head vectors too, giving
  // both triads the same handedness. The resulting axes are reversed back below.
  m1.y = -m1.y;
  b.y = -b.y;
  const Vector3f u2 = unit(m1.crossProduct(b));
  const Vector3f w2 = u2.crossProduct(m1);
  // Transpose of the matrix with rows m1, u2, w2, applied to a vector.
  auto apply = [&](const Vector3f& a) { return m1 * a.x + u2 * a.y + w2 * a.z; };
  XX = apply(a1);
  XX.y = -XX.y;
  YY = apply(a2);
  YY.y = -YY.y;
  ZZ = YY.crossProduct(XX);
}

bool Localizer2FlBall::determineRefXXYYZZ() {
  valid = false;
  WorldState& ws = Singleton<WorldState>::getInstance();
  LandMark *E, *N;
  if (!findReferencePair(E, N)) return false;
  if (!ws.ball || !ws.ball->seen) return false;
  LandMark *ref1, *ref2;
  orderPair(E, N, ref1, ref2);
  refLandmark1 = ref1;
  refLandmark2 = ref2;

  const Vector3f c1 = seenOffset(ref1), c2 = seenOffset(ref2);
  const Vector3f m = c2 - c1;
  const Vector3f k = mirrored(ref2) - mirrored(ref1);
  const Vector3f ballRel = ws.ball->relativePosition;
  const Vector3f b = ballRel - c1;

  // Solves k.v = m.b for v.y, with k.x = 0 because the pair shares x, and rescales for |m|
  // differing from |k|. With k = (0, 4, 0), |m| = 4 and m.b = 12, s is 3.
  const double num = static_cast<double>(m.innerProduct(b)) - static_cast<double>(kBallZ) * k.z;
  const float den = (k.y * m.length()) / k.length();
  const float s = static_cast<float>(num / den);
  const float bb = b.innerProduct(b);
  const double dz = static_cast<double>(ref1->position.z) - kBallZ;
  const float r = static_cast<float>(std::sqrt(static_cast<double>(bb) - dz * dz));
  const float q = r * r - s * s;
  float t;
  if (q > 0) {
    // Pythagoras on the ground: r = 5 and s = 3 put the ball 4 m off the goal line.
    t = std::sqrt(q);
  } else {
    const Vector3f b2 = ballRel - c2;
    const double kz = static_cast<double>(k.z) - kBallZ;
    const double h2 = static_cast<double>(b2.innerProduct(b2)) - kz * kz;
    if (h2 < 0) {
      t = 0;
    } else {
      const float r2 = static_cast<float>(std::sqrt(h2));
      const float e = std::sqrt(m.innerProduct(m) - k.z * k.z);
      // Noise made s reach r, so the offset comes from Heron's formula as the triangle's height
      // over e. Sides 3, 4 and e = 5 have area 6 and height 2.4; sides that cannot close give 0.
      const float S = (r + r2 + e) * 0.5f;
      const float A = (S - e) * (S - r) * S * (S - r2);
      t = A <= 0 ? 0 : static_cast<float>(2 * static_cast<double>(std::sqrt(A)) / e);
    }
  }
  // The sign puts the ball on the pitch side of the goal line: for a line at x = 15, t = 4 means x
  // = 11.
  const Vector3f v(ref1->position.x > 0 ? -t : t, s, kBallZ);
  alignTriads(k, v, m, b, XX, YY, ZZ);
  return true;
}
