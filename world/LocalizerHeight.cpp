/*
 * Finds the axes from one pair of landmarks and an assumed head height, so no ball is needed. The
 * pair search, its ordering and the final alignment are those of Localizer2FlBall, with the head
 * in the ball's place.
 */
#include "world/LocalizerHeight.h"

#include <cmath>

#include "world/LandMark.h"

LocalizerHeight::LocalizerHeight() { name = "LocMe"; }

bool LocalizerHeight::determineRefXXYYZZ() {
  LandMark *E, *N;
  if (!Localizer2FlBall::findReferencePair(E, N)) return false;
  const bool posts = E->name[0] == 'G' && N->name[0] == 'G';
  // For two posts -0.28 is 0.52 less a goal height of 0.8; a mixed pair takes the flag value.
  const float h = posts ? -0.28f : 0.52f;
  LandMark *ref1, *ref2;
  Localizer2FlBall::orderPair(E, N, ref1, ref2);
  refLandmark1 = ref1;
  refLandmark2 = ref2;

  const Vector3f c1 = seenOffset(ref1), c2 = seenOffset(ref2);
  const Vector3f m = c2 - c1;
  const Vector3f k = mirrored(ref2) - mirrored(ref1);
  // The head is the origin of its own frame, so the vector from ref1 to it is -c1.
  const Vector3f b = -c1;

  const float s = (m.innerProduct(b) - h * k.z) / ((k.y * m.length()) / k.length());
  const float dz = ref1->position.z - h;
  const float r = std::sqrt(b.innerProduct(b) - dz * dz);
  float t;
  const Vector3f b2 = -c2;
  const float kz = k.z - h;
  const float h2 = b2.innerProduct(b2) - kz * kz;
  if (h2 < 0) {
    t = 0;
  } else {
    const float r2 = std::sqrt(h2);
    const float e = std::sqrt(m.innerProduct(m) - k.z * k.z);
    const float S = (r + r2 + e) * 0.5f;
    const float A = (S - e) * (S - r) * S * (S - r2);
    t = A <= 0 ? 0 : static_cast<float>(2 * static_cast<double>(std::sqrt(A)) / e);
  }
  const float q = r * r - s * s;
  // The direct Pythagoras value replaces the triangle height whenever it exists.
  if (q > 0) t = std::sqrt(q);
  const Vector3f v(ref1->position.x > 0 ? -t : t, s, h);
  Localizer2FlBall::alignTriads(k, v, m, b, XX, YY, ZZ);
  return true;
}
