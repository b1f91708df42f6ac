/*
 * Finds the field axes by recognising seen lines through their distances to seen landmarks. A
 * table lists, per known line and landmark, the expected distance, limits for the line's ends, the
 * axis the line follows and how to choose its sign. determineRefXXYYZZ fills the table once, picks
 * two reference landmarks, adds up a weighted direction per recognised line, and makes the two
 * sums perpendicular unit vectors. The sign choice may use the transform of the last successful
 * run.
 */
#include "world/LocalizerLines3.h"

#include <cmath>

#include "geometry/Singleton.h"
#include "world/LandMark.h"
#include "world/WorldState.h"

LineLandmarkInfo LocalizerLines3::linesInfo[LocalizerLines3::kTableSize];
int LocalizerLines3::nLinesInfo = 0;

namespace {
// Landmark keys of the table: flags A-D are 0-3, posts A-D are 4-7.
enum { FA, FB, FC, FD, PA, PB, PC, PD };

// One way to recognise a line. Both ends must be farther than minEnd and nearer than maxEnd from
// the landmark; 0 and 31 switch these tests off. axis 0 feeds XX, 1 feeds YY. minCount is how many
// matches of the same lineId one seen line needs before the row is used.
struct Lines3Row {
  int lineId, landmark;
  float lineDistance, minEnd, maxEnd;
  int axis, side, minCount;
};

// Within one landmark the first row that passes decides, so order matters. New rows need
// kTableSize raised with them.
const Lines3Row kRows[LocalizerLines3::kTableSize] = {
    {0, FB, 15, 14, 22, 1, -1, 1}, {0, FD, 15, 14, 22, 1, 1, 1},  {0, FA, 15, 14, 22, 1, -1, 1},
    {0, FC, 15, 14, 22, 1, 1, 1},  {0, PB, 15, 14, 22, 1, -1, 1}, {0, PD, 15, 14, 22, 1, 1, 1},
    {0, PA, 15, 14, 22, 1, -1, 1}, {0, PC, 15, 14, 22, 1, 1, 1},  {3, FB, 0, 0, 31, 0, 1, 2},
    {3, FD, 0, 0, 31, 0, 0, 2},    {3, FA, 20, 0, 31, 0, 1, 1},   {3, FC, 20, 0, 31, 0, 1, 1},
    {3, PB, 9, 0, 31, 0, 1, 1},    {3, PD, 9, 0, 31, 0, 1, 1},    {3, PA, 11, 0, 31, 0, 1, 1},
    {3, PC, 11, 0, 31, 0, 1, 1},   {4, FA, 0, 0, 31, 0, 1, 2},    {4, FC, 0, 0, 31, 0, 0, 2},
    {4, FB, 20, 0, 31, 0, -1, 1},  {4, FD, 20, 0, 31, 0, -1, 1},  {4, PB, 11, 0, 31, 0, -1, 1},
    {4, PA, 9, 0, 31, 0, -1, 1},   {4, PD, 11, 0, 31, 0, -1, 1},  {4, PC, 9, 0, 31, 0, -1, 1},
    {5, FB, 1.7f, 0, 31, 1, -1, 1}, {5, FA, 1.7f, 0, 31, 1, -1, 1}, {5, PB, 2, 0, 31, 1, -1, 2},
    {5, PA, 2, 0, 31, 1, -1, 2},   {8, FD, 1.7f, 0, 31, 1, 1, 1}, {8, FC, 1.7f, 0, 31, 1, 1, 1},
    {8, PD, 2, 0, 31, 1, 1, 2},    {8, PC, 2, 0, 31, 1, 1, 2},    {1, FB, 0, 0, 31, 1, 0, 2},
    {1, FA, 0, 0, 31, 1, 1, 2},    {1, FD, 30, 0, 31, 1, 1, 1},   {1, FC, 30, 0, 31, 1, 1, 1},
    {2, FD, 0, 0, 31, 1, 0, 2},    {2, FC, 0, 0, 31, 1, 1, 2},    {2, FB, 30, 0, 31, 1, -1, 1},
    {2, FA, 30, 0, 31, 1, -1, 1},  {6, FB, 7, 0, 31, 0, -1, 1},   {6, FA, 13, 0, 31, 0, 1, 1},
    {7, FB, 13, 0, 31, 0, -1, 1},  {7, FA, 7, 0, 31, 0, 1, 1},    {9, FD, 7, 0, 31, 0, -1, 1},
    {9, FC, 13, 0, 31, 0, 1, 1},   {10, FD, 13, 0, 31, 0, -1, 1}, {10, FC, 7, 0, 31, 0, 1, 1},
};

// Must stay above the largest lineId in the table, which indexes the counters.
const int kLineIds = 1024;
}  // namespace

LocalizerLines3::LocalizerLines3() : farthestReferences(false), snapLineEnds(true) { name = "LocLines3"; }

void LocalizerLines3::setLineLandmarksInfo() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  // This order ties the table's letters to the corners: A front left, B front right, C back left,
  // D back right.
  const int keys[4] = {ws.frontLeftId, ws.frontRightId, ws.backLeftId, ws.backRightId};
  std::string names[8];
  for (int k = 0; k < 4; ++k) {
    names[k] = ws.flags[keys[k]]->name;
    names[4 + k] = ws.goalPosts[keys[k]]->name;
  }
  for (int i = 0; i < kTableSize; ++i) {
    const Lines3Row& r = kRows[i];
    linesInfo[i] = LineLandmarkInfo{r.lineId, names[r.landmark], r.lineDistance, r.minEnd, r.maxEnd,
                                    r.axis,   r.side,            r.minCount};
  }
  nLinesInfo = kTableSize;
}

float LocalizerLines3::confidence() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  // 1.5 is for a head near the goal line at positive x, away from its middle, with the ball near
  // either goal line.
  if (position.x > 14 && std::fabs(position.y) > 3 && std::fabs(ws.ball->position.x) > 14) return 1.5f;
  return 0.2f;
}

void LocalizerLines3::determineLineVector(int li, int index, Vector3f p1, Vector3f p2, float length,
                                          Vector3f& out) {
  // Callers always pass a table position; anything else gets no direction.
  if (li < 0 || li >= nLinesInfo || index < 0 || index > 7) {
    out = Vector3f(0, 0, 0);
    return;
  }
  const LineLandmarkInfo& e = linesInfo[li];
  const Vector3f q = seenOffset(Singleton<WorldState>::getInstance().landmarks[index]);
  if (e.lineDistance == 0) {
    // The landmark lies on the line, so it has no side to judge by. The sign comes from the nearer
    // end instead: sideRule 0 points away from the landmark, other values towards it.
    const bool p1Near = (q - p2).length() > (q - p1).length();
    const Vector3f near = p1Near ? p1 : p2, far = p1Near ? p2 : p1;
    out = e.sideRule == 0 ? (far - near) / length : (near - far) / length;
    return;
  }
  out = (p2 - p1) / length;
  // n is the normal of the plane through line and landmark, turned to point up by the last known
  // transform, so the sign of s tells on which side the landmark lies. With out = (1,0,0), the
  // landmark at (0,1,0) from p1 and up = (0,0,1), s is -1: sideRule 1 reverses out, -1 keeps it.
  Vector3f n = out.crossProduct(q - p1);
  const Vector3f up = fieldToHeadTransf() * Vector3f(0, 0, 1);
  if (up.innerProduct(n) < 0) n = -n;
  const Vector3f m = out.crossProduct(n);
  const float s = m.innerProduct(q - p1);
  if (s * static_cast<float>(e.sideRule) < 0) out = -out;
}

bool LocalizerLines3::determineRefXXYYZZ() {
  // Shared by all instances, so the landmark names and corner ids must be set before the first
  // call; later changes do not reach the table.
  static bool firstTime = true;
  if (firstTime) {
    setLineLandmarksInfo();
    firstTime = false;
  }
  WorldState& ws = Singleton<WorldState>::getInstance();

  // The sign turns "nearer" into "farther" in both tests: with -1, r = 8 beats best = 5 because -8
  // < -5.
  const float sgn = farthestReferences ? -1.0f : 1.0f;
  float best = farthestReferences ? 0 : 100000, second = best;
  for (LandMark* l : ws.landmarks) {
    if (!l->seen) continue;
    const float r = seenOffset(l).length();
    if (sgn * r < sgn * best) {
      refLandmark2 = refLandmark1;
      refLandmark1 = l;
      second = best;
      best = r;
    } else if (sgn * r < sgn * second) {
      refLandmark2 = l;
      second = r;
    }
  }

  XX = Vector3f(0, 0, 0);
  YY = Vector3f(0, 0, 0);
  if (ws.seenLines.empty()) return false;

  int nX = 0, nY = 0;
  bool gotX = false, gotY = false;
  static int counters[kLineIds];
  for (const WorldState::lineVector3f& line : ws.seenLines) {
    const Vector3f ra = line.start.toCartesian(), rb = line.end.toCartesian();
    Vector3f a = ra, b = rb;
    if (snapLineEnds) {
      for (LandMark* l : ws.landmarks) {
        if (!l->seen) continue;
        const Vector3f q = seenOffset(l);
        // An end close to a landmark probably belongs there, so it moves halfway: 0.1 m off
        // becomes 0.05. Length and direction use the moved ends, while the distance test below
        // uses the raw ones.
        if (static_cast<double>((q - a).length()) < 0.2) a = (a + q) * 0.5f;
        if (static_cast<double>((q - b).length()) < 0.2) b = (b + q) * 0.5f;
      }
    }
    const float length = (a - b).length();
    if (!(static_cast<double>(length) > 1.55)) continue;
    // Matches are counted per seen line, so they must not carry over to the next.
    for (int& c : counters) c = 0;
    const int total0 = nX + nY;
    for (int k = 0; k < 8; ++k) {
      LandMark* l = ws.landmarks[k];
      if (l->seen) {
        const Vector3f q = seenOffset(l);
        const float d = (q - ra).crossProduct(q - rb).length() / (rb - ra).length();
        const float da = (a - q).length(), db = (b - q).length();
        for (int i = 0; i < nLinesInfo; ++i) {
          const LineLandmarkInfo& e = linesInfo[i];
          if (e.landmarkName != l->name || !(std::fabs(d - e.lineDistance) < 0.25f)) continue;
          if (e.minEndDistance != 0 && !(da > e.minEndDistance && db > e.minEndDistance)) continue;
          if (e.maxEndDistance != 31 && !(da < e.maxEndDistance && db < e.maxEndDistance)) continue;
          if (++counters[e.lineId] < e.minCount) continue;
          Vector3f v;
          determineLineVector(i, k, a, b, length, v);
          // v has length 1, so this factor is the line's weight. Length counts most, near ends a
          // little: 10 m with ends at 5 and 10 m weighs 100 + 1 + 0.5 = 101.5.
          const Vector3f w = v * (length * length + 5 / a.length() + 5 / b.length());
          if (e.lineAxis == 0) {
            ++nX;
            XX += w;
            gotX = true;
          } else {
            ++nY;
            YY += w;
            gotY = true;
          }
          break;
        }
      }
      // A seen line adds to one axis once; further landmarks would count it again.
      if (nX + nY != total0) break;
    }
  }
  if (!gotX || !gotY) return false;

  // Opposite directions can cancel to a zero sum; the division then gives values that run()
  // refuses.
  XX = XX / XX.length();
  YY = YY / YY.length();
  ZZ = -(XX.crossProduct(YY));
  // t1 is the part of XX perpendicular to YY, and t2 the reverse. Averaging each axis with its
  // part shares the correction equally: a cosine of 0.1 between the axes drops to about 0.00025.
  // Both must be computed before XX changes, and ZZ again afterwards.
  const Vector3f t1 = ZZ.crossProduct(YY), t2 = XX.crossProduct(ZZ);
  XX = (XX + t1) / (XX + t1).length();
  YY = (YY + t2) / (YY + t2).length();
  ZZ = -(XX.crossProduct(YY));
  return true;
}
