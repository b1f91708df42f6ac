/*
 * Reads two field axes directly off seen lines. The two nearest seen landmarks become the
 * references from which run() computes the position. Each long enough line is then compared with
 * the table by its distance from every seen landmark, and a match gives XX or YY. Both axes are
 * needed, since one direction leaves the rotation about it open.
 */
#include "world/LocalizerLines.h"

#include <cmath>
#include <cstdio>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

namespace {
// yy tells which axis a matching line gives: YY when true, XX when false.
struct Row {
  const char* landmark;
  float distance;
  bool yy;
};
const Row kLineLandmarkDistances[9] = {{"G1R", 15, true}, {"G1R", 0.87f, true}, {"G1R", 9, false},
                                       {"G1R", 11, false}, {"G1L", 15, true}, {"G1L", 0.87f, true},
                                       {"G1L", 9, false}, {"G1L", 11, false}, {"F1R", 1.7f, true}};
}  // namespace

LocalizerLines::LocalizerLines() { name = "LocLines"; }

bool LocalizerLines::determineRefXXYYZZ() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  float best1 = 100000, best2 = 100000;
  for (LandMark* l : ws.landmarks) {
    if (!l->seen) continue;
    const Vector3f c = seenOffset(l);
    std::fprintf(stderr, "seen landmark %s at %5.1f %5.1f %5.1f\n", l->name.c_str(), c.x, c.y, c.z);
    const float d = c.length();
    if (d < best1) {
      best2 = best1;
      best1 = d;
      refLandmark2 = refLandmark1;
      refLandmark1 = l;
    } else if (d < best2) {
      best2 = d;
      refLandmark2 = l;
    }
  }
  if (ws.seenLines.empty()) return false;

  bool foundXX = false, foundYY = false;
  for (const WorldState::lineVector3f& line : ws.seenLines) {
    const Vector3f P1 = line.start.toCartesian(), P2 = line.end.toCartesian();
    const float len = (P1 - P2).length();
    // Short lines give a poor direction; the negated test also drops a length that is not a
    // number.
    if (!(static_cast<double>(len) > 1.55)) continue;
    std::fprintf(stderr, "seen line from %5.1f %5.1f %5.1f to %5.1f %5.1f %5.1f length %6.3f dists ", P1.x, P1.y,
                 P1.z, P2.x, P2.y, P2.z, len);
    for (LandMark* l : ws.landmarks) {
      if (!l->seen) continue;
      const Vector3f c = seenOffset(l);
      // Distance from the landmark to the endless line through both ends: for ends (0,0,0) and
      // (2,0,0) and a landmark at (1,3,0) it is 6 / 2 = 3.
      const float dist = (c - P1).crossProduct(c - P2).length() / (P2 - P1).length();
      std::fprintf(stderr, " %s %6.3f", l->name.c_str(), dist);
      for (const Row& r : kLineLandmarkDistances) {
        if (l->name != r.landmark || !(std::fabs(dist - r.distance) < 0.25f)) continue;
        if (r.yy) {
          // The order of the line's ends sets the sign, and XX below takes the opposite order. A
          // later match overwrites an earlier one.
          YY = (P2 - P1) / len;
          std::fprintf(stderr, "yy ");
          foundYY = true;
        } else {
          XX = (P1 - P2) / len;
          std::fprintf(stderr, "xx ");
          foundXX = true;
        }
      }
    }
    std::fprintf(stderr, "\n");
  }
  if (!foundXX || !foundYY) return false;
  // The minus sign gives YY x XX, as the mirrored field frame requires.
  ZZ = -(XX.crossProduct(YY));
  std::fprintf(stderr, "FoundXXYYZZ using lines\n");
  return true;
}
