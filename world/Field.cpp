/*
 * Turns the perceived landmarks, lines and foot contacts into marker lists for localisation, and
 * matches seen lines to the pitch tables. update() comes first in a cycle: it empties the lists
 * and refills them from the world state and the agent model. With a head-to-pitch transformation,
 * update_from_transformation() then adds the line matches, and update_unknown_markers() moves the
 * uncertain line ends when that transformation changes. The landmark table and the world-state
 * pointer are shared by all Field objects, while the lists belong to each one.
 */
#include "world/Field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "agent/SharedObjects.h"
#include "debug/RobovizLogger.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "world/WorldState.h"

namespace {
// A fifth of pi, 36 degrees: the angular step between neighbouring points of the centre ring.
const double kPi5 = 0.6283185307179586;
const double kPi2 = 1.5707963267948966;
}  // namespace

// The order is part of the contract: the segment table refers to points by index, and update()
// finds posts at 0 to 3 and corners at 4 to 7. From 18 on come the ring points, radius 2, every 36
// degrees.
const Field::sFieldPoint Field::cFieldPoints::list[28] = {
    {-15, -1.05, 0.8, "post--"},
    {-15, 1.05, 0.8, "post-+"},
    {15, -1.05, 0.8, "post+-"},
    {15, 1.05, 0.8, "post++"},
    {-15, -10, 0, "corner--"},
    {-15, 10, 0, "corner-+"},
    {15, -10, 0, "corner+-"},
    {15, 10, 0, "corner++"},
    {0, -10, 0, "halfway-"},
    {0, 10, 0, "halfway+"},
    {-15, -3, 0, "boxBack--"},
    {-15, 3, 0, "boxBack-+"},
    {15, -3, 0, "boxBack+-"},
    {15, 3, 0, "boxBack++"},
    {-13.2, -3, 0, "boxFrnt--"},
    {-13.2, 3, 0, "boxFrnt-+"},
    {13.2, -3, 0, "boxFrnt+-"},
    {13.2, 3, 0, "boxFrnt++"},
    {2.0, 0.0, 0, "r0"},
    {1.618033988749895, 1.1755705045849463, 0, "r36"},
    {0.6180339887498949, 1.902113032590307, 0, "r72"},
    {-0.6180339887498949, 1.902113032590307, 0, "r108"},
    {-1.618033988749895, 1.1755705045849463, 0, "r144"},
    {-2.0, 0.0, 0, "r180"},
    {-1.618033988749895, -1.1755705045849463, 0, "r216"},
    {-0.6180339887498949, -1.902113032590307, 0, "r252"},
    {0.6180339887498949, -1.902113032590307, 0, "r288"},
    {1.618033988749895, -1.1755705045849463, 0, "r324"},
};

#define FP(i) &Field::cFieldPoints::list[i]
// Each pair of points is ordered so that the direction falls in [0, pi): rL2 runs from r108 to
// r72, towards +x, hence angle 0. A segment's index also selects its entry in cSegmentEnds and its
// bit in the 32-bit mask of update_from_transformation(), so the tables must change together.
const Field::sFieldSegment Field::cFieldLineSegments::list[21] = {
    {{FP(4), FP(6)}, 30, 0, "side-"},
    {{FP(5), FP(7)}, 30, 0, "side+"},
    {{FP(4), FP(5)}, 20, kPi2, "goal-"},
    {{FP(6), FP(7)}, 20, kPi2, "goal+"},
    {{FP(8), FP(9)}, 20, kPi2, "halfway"},
    {{FP(10), FP(14)}, 1.8, 0, "box--"},
    {{FP(11), FP(15)}, 1.8, 0, "box-+"},
    {{FP(16), FP(12)}, 1.8, 0, "box+-"},
    {{FP(17), FP(13)}, 1.8, 0, "box++"},
    {{FP(14), FP(15)}, 6, kPi2, "box-"},
    {{FP(16), FP(17)}, 6, kPi2, "box+"},
    {{FP(18), FP(19)}, Field::cRingLineLength, 1.8849555921538759, "rL0"},
    {{FP(19), FP(20)}, Field::cRingLineLength, 2.5132741228718345, "rL1"},
    {{FP(21), FP(20)}, Field::cRingLineLength, 0, "rL2"},
    {{FP(22), FP(21)}, Field::cRingLineLength, kPi5, "rL3"},
    {{FP(23), FP(22)}, Field::cRingLineLength, 1.2566370614359172, "rL4"},
    {{FP(24), FP(23)}, Field::cRingLineLength, 1.8849555921538759, "rL5"},
    {{FP(25), FP(24)}, Field::cRingLineLength, 2.5132741228718345, "rL6"},
    {{FP(25), FP(26)}, Field::cRingLineLength, 0, "rL7"},
    {{FP(26), FP(27)}, Field::cRingLineLength, kPi5, "rL8"},
    {{FP(27), FP(18)}, Field::cRingLineLength, 1.2566370614359172, "rL9"},
};
#undef FP

namespace {
Field::SegmentEnds endsOf(const Field::sFieldSegment& s) {
  const Vector3f a(static_cast<float>(s.point[0]->x), static_cast<float>(s.point[0]->y),
                   static_cast<float>(s.point[0]->z));
  const Vector3f b(static_cast<float>(s.point[1]->x), static_cast<float>(s.point[1]->y),
                   static_cast<float>(s.point[1]->z));
  // The differences are taken after rounding to float, to agree with the arithmetic of the
  // distance functions.
  return Field::SegmentEnds{a, b, b.x - a.x, b.y - a.y, static_cast<float>(s.length)};
}
}  // namespace

#define SE(i) endsOf(Field::cFieldLineSegments::list[i])
// Entry i must describe segment i, since segmentEnds() derives the index from the segment's
// address. A copy of a segment outside the table therefore cannot be looked up.
const Field::SegmentEnds Field::cSegmentEnds[21] = {SE(0),  SE(1),  SE(2),  SE(3),  SE(4),  SE(5),  SE(6),
                                                    SE(7),  SE(8),  SE(9),  SE(10), SE(11), SE(12), SE(13),
                                                    SE(14), SE(15), SE(16), SE(17), SE(18), SE(19), SE(20)};
#undef SE

sSeenLandmark Field::list_8_landmarks::list[8];

namespace {
// Null until startUp below has been constructed.
WorldState* world = nullptr;

// Taking the singleton here is what builds the world state, with its defaults, before main.
struct StartUp {
  StartUp() {
    world = &Singleton<WorldState>::getInstance();
    for (sSeenLandmark& l : Field::list_8_landmarks::list) {
      l.seen = false;
      l.polar = Vector3f(0, 0, 0);
      l.cartesian = Vector3f(0, 0, 0);
    }
  }
};
// Must stay below the landmark table: objects of one file are initialised in order of definition,
// so the table is constructed before its entries are set here.
const StartUp startUp;

bool finite3(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Flushes after each message, so the text does not wait in the stream's buffer.
void say(const std::string& text) {
  std::FILE* out = agent::textOutput();
  std::fputs(text.c_str(), out);
  std::fflush(out);
}

Line6f segmentLine(const Field::sFieldSegment& s) {
  return Line6f(Vector3f(static_cast<float>(s.point[0]->x), static_cast<float>(s.point[0]->y),
                         static_cast<float>(s.point[0]->z)),
                Vector3f(static_cast<float>(s.point[1]->x), static_cast<float>(s.point[1]->y),
                         static_cast<float>(s.point[1]->z)),
                static_cast<float>(s.length));
}

Field::sVector3d toD(const Vector3f& v) { return Field::sVector3d{v.x, v.y, v.z}; }

// std::fmod(x, m) for x >= 0 and m > 0, the same value: below 2m without the library call, as
// x - m is exact from m to 2m.
double fmodNonNegative(double x, double m) {
  // The angle differences passed in stay below 2 pi, as theta lies within pi of zero and the table
  // angles in [0, pi). So they end in one of the two cheap branches.
  if (x < m) return x;
  if (x < 2 * m) return x - m;
  return std::fmod(x, m);
}
}  // namespace

WorldState* Field::worldState() { return world; }

Field::Field() {
  // There are eight landmark slots, hence room for eight.
  for (std::vector<sMarker>* v : {&seen_landmarks, &seen_corner_flags, &seen_goal_posts}) v->reserve(8);
  for (std::vector<sMarker>* v : {&known_markers, &unknown_markers, &ground_markers, &foot_contact_markers})
    v->reserve(kMarkerRoom);
  weighted_ground_markers.reserve(kWeightedMarkerRoom);
  matched_segments.reserve(kLineRoom);
  seen_lines.reserve(kLineRoom);
  lineOrder.reserve(kLineRoom);
}

void Field::update() {
  // clear() keeps the capacity, so the room reserved by the constructor serves every cycle.
  seen_lines.clear();
  seen_landmarks.clear();
  seen_corner_flags.clear();
  seen_goal_posts.clear();
  foot_contact_markers.clear();
  known_markers.clear();
  unknown_markers.clear();
  matched_segments.clear();
  ground_markers.clear();
  weighted_ground_markers.clear();

  for (LandMark* l : world->landmarks) {
    if (!l) continue;
    const float x = l->position.x, y = l->position.y;
    int slot = -1;
    // Exact comparison works because 15 and 10 have exact float values; for the posts the sign of
    // y is enough. Corners are tested first, since their y would also pass the sign test. For
    // example (15, -1.05) gets slot 6, and a y of 0 gets none.
    if (x == -15) {
      slot = y == -10 ? 0 : y == 10 ? 1 : y < 0 ? 4 : y > 0 ? 5 : -1;
    } else if (x == 15) {
      slot = y == -10 ? 2 : y == 10 ? 3 : y < 0 ? 6 : y > 0 ? 7 : -1;
    }
    // An unknown position ends the whole update: the landmarks handled so far stay listed, but no
    // lines or ground markers are gathered.
    if (slot < 0) {
      std::ostringstream os;
      os << "Unexpected landmark position: " << l->position << "\n";
      say(os.str());
      return;
    }
    sSeenLandmark& entry = list_8_landmarks::list[slot];
    const Vector3f polar = l->relativePosition;
    // A reading that is not finite counts as not seen.
    if (!l->seen || !finite3(polar)) {
      // The old polar and cartesian values remain in the entry, so readers must check seen first.
      entry.seen = false;
      continue;
    }
    const Vector3f cart = polar.toCartesian();
    entry.seen = true;
    entry.polar = polar;
    entry.cartesian = cart;
    // Slots begin with the corners but the point table with the posts, so the two groups swap:
    // slot 1 is point 5, corner-+, and slot 6 is point 2, post+-.
    const sFieldPoint* pt = slot < 4 ? &cFieldPoints::list[4 + slot] : &cFieldPoints::list[slot - 4];
    const sMarker m(pt, polar, cart);
    seen_landmarks.push_back(m);
    known_markers.push_back(m);
    // The first letter decides the list. An empty name counts as unexpected and ends the update,
    // though its marker is already in seen_landmarks and known_markers.
    const char kind = l->name.empty() ? '\0' : l->name[0];
    if (kind == 'G') {
      seen_goal_posts.push_back(m);
    } else if (kind == 'F') {
      seen_corner_flags.push_back(m);
    } else {
      say("Unexpected landmark name: " + l->name + "\n");
      return;
    }
  }

  for (const WorldState::lineVector3f& l : world->seenLines) {
    if (std::isnan(l.start.x) || std::isnan(l.start.y) || std::isnan(l.start.z) || std::isnan(l.end.x) ||
        std::isnan(l.end.y) || std::isnan(l.end.z))
      continue;
    // Infinite readings would reach the ground-plane fit as well.
    if (!finite3(l.start) || !finite3(l.end)) continue;
    seen_lines.push_back(Line6f(l.start, l.end));
  }

  // Has to come last, as it reads the seen lines and corner flags collected above.
  gather_ground_markers();
}

// Collects points that lie on the ground, for fitting its plane in the head frame: touching feet,
// both ends of each seen line, and corner flags. Goal posts are left out because their table
// points are 0.8 above it.
void Field::gather_ground_markers() {
  const sVector3d zero{0, 0, 0};
  AgentModel& model = Singleton<AgentModel>::getInstance();
  const Types::Side sides[2] = {Types::LEFT, Types::RIGHT};
  const int parts[2] = {Types::LFOOT, Types::RFOOT};
  for (int s = 0; s < 2; ++s) {
    if (!model.getFootTouch(sides[s])) continue;
    BodyPart* part = model.getBodyPart(parts[s]);
    if (!part) continue;
    const Vector3f c = model.getFootContact(sides[s]);
    // The contact point is turned a quarter about z, (x, y) to (y, -x), before the model takes it
    // as a point of the foot.
    const Vector3f p = model.getRelPositionOfBodyPoint(part, Vector3f(c.y, -c.x, c.z));
    if (!finite3(p)) continue;  // no usable contact
    const sMarker m(zero, p.toPolar(), p);
    foot_contact_markers.push_back(m);
    ground_markers.push_back(m);
  }
  for (const Line6f& l : seen_lines) {
    ground_markers.push_back(sMarker(zero, l.polarStart, l.cartStart));
    ground_markers.push_back(sMarker(zero, l.polarEnd, l.cartEnd));
  }
  // Counted before the flags are appended, so the first ground_marker_count entries are feet and
  // line ends. The weighting below covers the flags too.
  ground_marker_count = static_cast<int>(ground_markers.size());
  for (const sMarker& f : seen_corner_flags) ground_markers.push_back(sMarker(zero, f.relPosPolar, f.relPosCart));

  // Near points are measured more precisely: more copies in the ground-plane fit.
  for (const sMarker& g : ground_markers) {
    // The weight grows with the square of the distance, and the copies fall accordingly: 80 at
    // distance 0, 39 at 3, 6 at 10. At 30 the quotient is below 1 and is raised to 1, so that no
    // marker drops out.
    const float d = g.relPosPolar.x / 100;
    const float w = static_cast<float>(static_cast<double>(d) * d * 0.009312249720096588 + 8.333333425980527e-6);
    int copies = static_cast<int>(1 / (w * 1500));
    if (copies < 1) copies = 1;
    for (int i = 0; i < copies; ++i) weighted_ground_markers.push_back(g);
  }
}

// Gives a seen line the one free pitch segment it fits under T; a line that fits none, or two,
// stays unmatched. Long lines go first because they fit few segments, and each match removes a
// candidate for the shorter ones. Needs the lists of update(), and appends to them.
void Field::update_from_transformation(const Matrix4D& T) {
  const int n = static_cast<int>(seen_lines.size());
  lineOrder.resize(n);
  // Longest first, equal lengths in order of sight: an insertion sort, which (unlike
  // std::stable_sort) needs no buffer from the heap.
  for (int i = 0; i < n; ++i) {
    int k = i;
    // The strict comparison keeps equal lengths in order of sight: lengths 2, 5, 5 give the order
    // 1, 2, 0.
    for (; k > 0 && seen_lines[i].length > seen_lines[lineOrder[k - 1]].length; --k) lineOrder[k] = lineOrder[k - 1];
    lineOrder[k] = i;
  }

  // The pitch segments already matched, a bit each.
  std::uint32_t taken = 0;
  // Segments matched by an earlier call since update() stay taken, so a further call cannot match
  // them twice.
  for (const sSegment& m : matched_segments) taken |= 1u << (m.fieldSegment - cFieldLineSegments::list);
  for (int li : lineOrder) {
    const Line6f& L = seen_lines[li];
    const Vector3f s = T * L.cartStart;
    const Vector3f e = T * L.cartEnd;
    const float theta = std::atan2(e.y - s.y, e.x - s.x);

    const sFieldSegment* match = nullptr;
    bool ambiguous = false;
    for (const sFieldSegment& S : cFieldLineSegments::list) {
      // Limits the length from above alone, as a line may be seen in part. A line of 10 can still
      // be a side, goal or halfway line, but not the box front of 6.
      if (L.length > S.length + 0.7) continue;
      // Angle between the two undirected lines, folded into [0, pi/2]: theta 3.10 against angle 0
      // gives about 0.04, because the line may have been reported from either end. The limit of
      // 0.26 is about 15 degrees.
      const float dev = static_cast<float>(
          kPi / 2 - std::fabs(fmodNonNegative(std::fabs(theta - S.angle), kPi) - kPi / 2));
      if (dev > 0.26f) continue;
      if (taken >> (&S - cFieldLineSegments::list) & 1u) continue;
      float d = segmentDist2D(S, s.x, s.y);
      if (d >= 0.3f) continue;
      // The limit applies to the sum for both ends: 0.2 and 0.15 are rejected together. Testing
      // the first end alone beforehand saves the second distance.
      d += segmentDist2D(S, e.x, e.y);
      if (d >= 0.3f) continue;
      // A second fit makes the match a guess, so the line is dropped and both segments stay free
      // for later lines.
      if (match) {
        ambiguous = true;
        break;
      }
      match = &S;
    }
    if (!match || ambiguous) continue;

    // Here the direction counts: the difference is folded into [0, pi], and above pi/2 the line
    // was seen from point 1 to point 0. Theta 3.10 against angle 0 stays 3.10, so the ends are
    // swapped.
    const bool against =
        kPi - std::fabs(fmodNonNegative(std::fabs(theta - match->angle), 2 * kPi) - kPi) > kPi / 2;
    const int endIdx[2] = {against ? 1 : 0, against ? 0 : 1};
    const Vector3f transformed[2] = {s, e};
    const Line6f segLine = segmentLine(*match);

    // Placeholders, since sMarker has no default constructor; the loop replaces both.
    sMarker ends[2] = {sMarker(sVector3d{0, 0, 0}, Vector3f(), Vector3f()),
                       sMarker(sVector3d{0, 0, 0}, Vector3f(), Vector3f())};
    for (int k = 0; k < 2; ++k) {
      const int j = endIdx[k];
      const Vector3f& polar = L.get_polar_pt(j);
      const Vector3f& cart = L.get_cart_pt(j);
      // An end within 55 degrees of the head's x axis and more than 0.2 ahead is taken for the
      // segment's own end point. Elsewhere the view may have cut the line, so the end merely lies
      // somewhere along it. At range 0 the quotient is not a number, the comparison fails, and the
      // end counts as uncertain.
      const bool trueEnd = std::acos(cart.x / polar.x) < 0.9599311f && cart.x > 0.2f;
      if (trueEnd) {
        known_markers.push_back(sMarker(match->point[k], polar, cart));
        ends[k] = sMarker(sVector3d{match->point[k]->x, match->point[k]->y, match->point[k]->z}, polar, cart);
      } else {
        // The position is estimated as the point of the pitch line closest to where T puts the
        // seen end.
        const sVector3d est = toD(segLine.linePointClosestToCartPoint(transformed[j]));
        unknown_markers.push_back(sMarker(match, est, polar, cart));
        ends[k] = sMarker(est, polar, cart);
      }
    }
    matched_segments.push_back(sSegment{ends[0], ends[1], L.length, match});
    taken |= 1u << (match - cFieldLineSegments::list);
  }
}

// Places the uncertain line ends anew for a changed T. Their segments stay as matched, and the
// copies held in matched_segments keep their first estimate. fieldSeg is set for each of these
// markers, as they are created with their match.
void Field::update_unknown_markers(const Matrix4D& T) {
  for (sMarker& u : unknown_markers) {
    const Vector3f p = T * u.relPosCart;
    u.absPos = toD(segmentLine(*u.fieldSeg).segmentPointClosestToCartPoint(p));
  }
}

float Field::fieldLineSegmentDistToCart2DPoint(const sFieldSegment& s, const Vector& p) {
  const Vector a(static_cast<float>(s.point[0]->x), static_cast<float>(s.point[0]->y));
  const Vector b(static_cast<float>(s.point[1]->x), static_cast<float>(s.point[1]->y));
  const Vector ab = b - a;
  // A product of 0 or less puts p before point 0, so the distance to that point counts; the next
  // test does the same beyond point 1.
  if ((p - a).innerProduct(ab) <= 0) return (p - a).length();
  if ((p - b).innerProduct(ab) >= 0) return (p - b).length();
  // Cross product over length gives the perpendicular distance. For box-- and p = (-14, -1), ab is
  // (1.8, 0) and p - a is (1, 2), so 3.6 / 1.8 = 2.
  return static_cast<float>(std::fabs(ab.crossProduct(p - a)) / s.length);
}

// The segment is taken at height 0. Whether p lies beside it or beyond an end is decided on the
// ground, while the distance itself includes the height of p.
float Field::fieldLineSegmentDistToCartPoint(const sFieldSegment& s, const Vector3f& p) {
  const Vector3f a(static_cast<float>(s.point[0]->x), static_cast<float>(s.point[0]->y), 0);
  const Vector3f b(static_cast<float>(s.point[1]->x), static_cast<float>(s.point[1]->y), 0);
  const Vector3f ab = b - a;
  const Vector p2 = p.to2d();
  if ((p2 - a.to2d()).innerProduct(ab.to2d()) <= 0) return (p - a).length();
  if ((p2 - b.to2d()).innerProduct(ab.to2d()) >= 0) return (p - b).length();
  const Vector3f pa = p - a;
  // The cross product of ab and pa written out, with ab.z = 0 and pa.z = p.z because a lies at
  // height 0.
  const Vector3f c(ab.y * p.z, -ab.x * p.z, ab.x * pa.y - ab.y * pa.x);
  return static_cast<float>(c.length() / s.length);
}

void Field::draw_visible(const Matrix4D& T) const {
  RobovizLogger& rv = RobovizLogger::Instance();
  auto line = [&rv](const Vector3f& a, const Vector3f& b, float thickness, float r, float g, float bl) {
    // The viewer's y axis points the other way, so y is negated here and in note(); the rest of
    // the function works in the pitch frame.
    rv.drawLine(a.x, -a.y, a.z, b.x, -b.y, b.z, thickness, r, g, bl, nullptr);
  };
  auto note = [&rv](const std::string& text, const Vector3f& p, float r, float g, float b) {
    rv.drawAnnotation(&text, p.x, -p.y, p.z, r, g, b, nullptr);
  };
  auto f3 = [](const sVector3d& v) {
    return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
  };

  // Seen lines are drawn where T puts them, in red, and matched segments at their stored
  // positions, in green, so a gap between the two shows the error of T.
  for (const Line6f& l : seen_lines) line(T * l.cartStart, T * l.cartEnd, 1, 0.8f, 0, 0);
  for (const sSegment& s : matched_segments) {
    const Vector3f a = f3(s.start.absPos), b = f3(s.end.absPos);
    note(s.fieldSegment->name, (a + b) / 2, 0, 1, 0);
    line(a, b, 3, 0, 0.8f, 0);
  }
  for (const sMarker& m : known_markers) {
    const Vector3f a = f3(m.absPos);
    note(m.fieldPt ? m.fieldPt->name : "", a + Vector3f(0, 0, 1), 1, 0, 0);
    line(a, a + Vector3f(0, 0, 0.5f), 1, 0.8f, 0.8f, 0.8f);
  }
  for (const sMarker& m : unknown_markers) {
    const Vector3f a = f3(m.absPos);
    note("!", a + Vector3f(0, 0, 1), 1, 0, 0);
    line(a, a + Vector3f(0, 0, 0.5f), 1, 0.8f, 0.8f, 0.8f);
  }
  // Three strokes rising from p, one upright and two slanting along x, so the spot stands out
  // among the single strokes of the markers.
  auto mark = [&line](const Vector3f& p, float r, float g, float b) {
    line(p, p + Vector3f(0, 0, 0.5f), 2, r, g, b);
    line(p, p + Vector3f(-0.2f, 0, 0.2f), 2, r, g, b);
    line(p, p + Vector3f(0.2f, 0, 0.2f), 2, r, g, b);
  };
  mark(T.toVector3f(), 1, 0, 0);
  // The ball's relative position is in the head frame, so T applies to it as to the lines.
  mark(T * world->ball->relativePosition, 1, 1, 0);
}
