#ifndef TESTS_WORLD_REFERENCE_FIELD_H
#define TESTS_WORLD_REFERENCE_FIELD_H

#include <vector>

#include "geometry/Line6f.h"
#include "geometry/Matrix4D.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class WorldState;

// The localiser as it was before its hot path was made cheaper, kept unchanged so that the
// replay test can hold the live one to the same results.
namespace reference {

// One of the eight fixed landmarks as seen in the current vision message (head frame).
struct sSeenLandmark {
  bool seen;
  Vector3f polar;
  Vector3f cartesian;
};

// The self-localiser's model of the pitch: fixed tables of characteristic points and line
// segments, and per-cycle lists of what was perceived. Pitch frame: origin at the centre spot,
// z up, own goal line at x = -15 (the world model's positions are this frame with y negated).
class Field {
 public:
  static constexpr double cFieldLength = 30;
  static constexpr double cFieldWidth = 20;
  static constexpr double cGoalWidth = 2.1;
  static constexpr double cGoalDepth = 0.6;
  static constexpr double cGoalHeight = 0.8;
  static constexpr double cPenaltyLength = 1.8;
  static constexpr double cPenaltyWidth = 6;
  static constexpr double cPenaltyBoxDistX = 13.2;
  static constexpr double cHalfFielfLength = 15;
  static constexpr double cHalfGoalWidth = 1.05;
  static constexpr double cHalfPenaltyWidth = 3;
  static constexpr double cRingLineLength = 1.2360679774997898;

  struct sFieldPoint {
    double x, y, z;
    char name[16];
  };

  struct sFieldSegment {
    const sFieldPoint* point[2];
    double length;
    double angle;  // direction from point 0 to point 1, radians in [0, pi)
    char name[8];
  };

  struct sVector3d {
    double x, y, z;
  };

  // One perceived point.
  struct sMarker {
    sVector3d absPos;                 // pitch frame; zero for ground markers
    const sFieldPoint* fieldPt;       // the pitch point it is known to be, or null
    const sFieldSegment* fieldSeg;    // the pitch segment it lies on, or null
    Vector3f relPosPolar;             // head frame, polar
    Vector3f relPosCart;              // head frame, cartesian

    sMarker(const sFieldPoint* pt, const Vector3f& polar, const Vector3f& cart)
        : absPos{pt->x, pt->y, pt->z}, fieldPt(pt), fieldSeg(nullptr), relPosPolar(polar), relPosCart(cart) {}
    sMarker(const sVector3d& abs, const Vector3f& polar, const Vector3f& cart)
        : absPos(abs), fieldPt(nullptr), fieldSeg(nullptr), relPosPolar(polar), relPosCart(cart) {}
    sMarker(const sFieldSegment* seg, const sVector3d& abs, const Vector3f& polar, const Vector3f& cart)
        : absPos(abs), fieldPt(nullptr), fieldSeg(seg), relPosPolar(polar), relPosCart(cart) {}
  };

  // A seen line matched to a pitch segment; its ends aligned with the segment's points 0 and 1.
  struct sSegment {
    sMarker start;
    sMarker end;
    float length;
    const sFieldSegment* fieldSegment;
  };

  struct cFieldPoints {
    static const sFieldPoint list[28];
  };

  struct cFieldLineSegments {
    static const sFieldSegment list[21];
  };

  // Slots: corners (-15,-10), (-15,10), (15,-10), (15,10); posts x=-15 y<0, y>0; x=15 y<0, y>0.
  struct list_8_landmarks {
    static sSeenLandmark list[8];
  };

  std::vector<sMarker> seen_landmarks;
  std::vector<sMarker> seen_corner_flags;
  std::vector<sMarker> seen_goal_posts;
  std::vector<sSegment> matched_segments;
  std::vector<sMarker> known_markers;
  std::vector<sMarker> unknown_markers;
  std::vector<sMarker> ground_markers;
  int ground_marker_count = 0;
  std::vector<sMarker> weighted_ground_markers;
  std::vector<sMarker> foot_contact_markers;
  std::vector<Line6f> seen_lines;

  // Rebuilds every list from the current perception.
  void update();
  void gather_ground_markers();
  // T maps head coordinates into the pitch frame.
  void update_from_transformation(const Matrix4D& T);
  void update_unknown_markers(const Matrix4D& T);

  static float fieldLineSegmentDistToCart2DPoint(const sFieldSegment& s, const Vector& p);

 private:
  std::vector<int> lineOrder;  // seen lines by decreasing length, reused every cycle
};

}  // namespace reference

#endif

