#ifndef WORLD_FIELD_H
#define WORLD_FIELD_H

#include <cmath>
#include <vector>

#include "geometry/Line6f.h"
#include "geometry/Matrix4D.h"
#include "geometry/Vector.h"
#include "geometry/Vector3f.h"

class WorldState;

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
  static constexpr double cHalfFielfLength = cFieldLength / 2;
  static constexpr double cPenaltyBoxDistX = cHalfFielfLength - cPenaltyLength;
  static constexpr double cHalfGoalWidth = cGoalWidth / 2;
  static constexpr double cHalfPenaltyWidth = cPenaltyWidth / 2;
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

  // Takes room for what a vision message usually holds, so that play does not grow the lists.
  Field();

  // Rebuilds every list from the current perception.
  void update();
  void gather_ground_markers();
  // T maps head coordinates into the pitch frame.
  void update_from_transformation(const Matrix4D& T);
  void update_unknown_markers(const Matrix4D& T);
  void draw_visible(const Matrix4D& T) const;

  static float fieldLineSegmentDistToCart2DPoint(const sFieldSegment& s, const Vector& p);
  static float fieldLineSegmentDistToCartPoint(const sFieldSegment& s, const Vector3f& p);

  // A segment's ends in the float arithmetic of the distance functions, taken once from the
  // tables: the error functions of the localiser use them thousands of times a cycle.
  struct SegmentEnds {
    Vector3f a, b;    // point 0 and point 1
    float abx, aby;   // b - a on the ground
    float length;     // the table length, rounded as the distance functions round it
  };
  static const SegmentEnds& segmentEnds(const sFieldSegment& s) { return cSegmentEnds[&s - cFieldLineSegments::list]; }
  static const SegmentEnds cSegmentEnds[21];

  // fieldLineSegmentDistToCart2DPoint for a segment of the table, computed in the same order.
  static float segmentDist2D(const sFieldSegment& s, float px, float py) {
    const SegmentEnds& g = segmentEnds(s);
    const float pax = px - g.a.x, pay = py - g.a.y;
    if (pax * g.abx + pay * g.aby <= 0) return std::sqrt(pax * pax + pay * pay);
    const float pbx = px - g.b.x, pby = py - g.b.y;
    if (pbx * g.abx + pby * g.aby >= 0) return std::sqrt(pbx * pbx + pby * pby);
    return static_cast<float>(std::fabs(g.abx * pay - g.aby * pax) / s.length);
  }

  // The world state this unit took at start-up (the pitch unit creates it before main).
  static WorldState* worldState();

  // Room taken at construction: lines of one message, markers, and copies of the weighted
  // ground markers (near points count up to 80 times).
  static constexpr int kLineRoom = 64;
  static constexpr int kMarkerRoom = 2 * kLineRoom + 16;
  static constexpr int kWeightedMarkerRoom = 2048;

 private:
  std::vector<int> lineOrder;  // seen lines by decreasing length, reused every cycle
};

#endif
