/*
 * Turns a head pose into perception text. message writes time, game state and two zeroed head
 * joints, then appends see, which moves each landmark and field line into the head frame with
 * toHead, drops what is out of view and prints the rest through polar. The noise comes from the
 * object's one generator, so a result depends on the seed and on the noisy calls made before it.
 */
#include "support/SyntheticScene.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/Singleton.h"
#include "world/Field.h"
#include "world/WorldState.h"

namespace {
const double kSceneDeg = M_PI / 180;

// The minimum distance drops points at the camera itself, where a direction has no meaning.
bool sceneVisible(const Vector3f& head) {
  const Vector3f p = head.toPolar();
  return p.x > 0.01f && std::fabs(p.y) <= 60 && std::fabs(p.z) <= 60;
}
}  // namespace

Vector3f SyntheticScene::toHead(const HeadPose& pose, const Vector3f& p) {
  // Head-to-pitch rotation R = Rz(yaw) Ry(pitch) Rx(roll); the head frame sees R^T (p - P).
  const double y = pose.yaw * kSceneDeg, t = pose.pitch * kSceneDeg, r = pose.roll * kSceneDeg;
  const double cy = std::cos(y), sy = std::sin(y), ct = std::cos(t), st = std::sin(t), cr = std::cos(r),
               sr = std::sin(r);
  const double R[3][3] = {{cy * ct, cy * st * sr - sy * cr, cy * st * cr + sy * sr},
                          {sy * ct, sy * st * sr + cy * cr, sy * st * cr - cy * sr},
                          {-st, ct * sr, ct * cr}};
  const double d[3] = {static_cast<double>(p.x) - pose.position.x, static_cast<double>(p.y) - pose.position.y,
                       static_cast<double>(p.z) - pose.position.z};
  double h[3];
  // Indexing R by column first applies its transpose, which is its inverse. With yaw 90 and no
  // pitch or roll, a point 1 m along +y from the head comes out as (1, 0, 0), straight ahead.
  for (int i = 0; i < 3; ++i) h[i] = R[0][i] * d[0] + R[1][i] * d[1] + R[2][i] * d[2];
  return Vector3f(static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2]));
}

std::string SyntheticScene::polar(const Vector3f& head, bool noise) {
  const double x = head.x, y = head.y, z = head.z;
  double d = std::sqrt(x * x + y * y + z * z);
  double hz = std::atan2(y, x) / kSceneDeg;
  double v = std::atan2(z, std::sqrt(x * x + y * y)) / kSceneDeg;
  if (noise) {
    std::normal_distribution<double> n(0, 1);
    // Distance noise grows with distance, while the angle noise below is a fixed spread in
    // degrees. At 10 m one sigma is 0.00965 m, just under the 0.01 rounding step.
    d *= 1 + 0.000965 * n(rng);
    hz += 0.1225 * n(rng);
    v += 0.148 * n(rng);
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "(pol %.2f %.2f %.2f)", d, hz, v);
  return buf;
}

std::string SyntheticScene::see(const HeadPose& pose, bool noise) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  std::string out = "(See";
  if (withLandmarks) {
    for (LandMark* l : ws.landmarks) {
      const Vector3f h = toHead(pose, l->position);
      if (sceneVisible(h)) out += " (" + l->name + " " + polar(h, noise) + ")";
    }
  }
  if (withLines) {
    const int samples = lineSamples;
    for (const Field::sFieldSegment& s : Field::cFieldLineSegments::list) {
      const Vector3f a(static_cast<float>(s.point[0]->x), static_cast<float>(s.point[0]->y), 0);
      const Vector3f b(static_cast<float>(s.point[1]->x), static_cast<float>(s.point[1]->y), 0);
      int first = -1;
      // The index samples + 1 is never visible, so it closes a stretch that reaches the segment's
      // end. With 2000 samples and visibility from 500 on, the stretch closes at i = 2001 and runs
      // from 500 to 2000.
      for (int i = 0; i <= samples + 1; ++i) {
        const bool in = i <= samples && sceneVisible(toHead(pose, a + (b - a) * (static_cast<float>(i) / samples)));
        if (in && first < 0) first = i;
        if (!in && first >= 0) {
          const Vector3f p = a + (b - a) * (static_cast<float>(first) / samples);
          const Vector3f q = a + (b - a) * (static_cast<float>(i - 1) / samples);
          // Drops stretches of 5 cm or less, including a single visible sample, whose two ends
          // coincide.
          if (p.dist(q) > 0.05f)
            out += " (L " + polar(toHead(pose, p), noise) + " " + polar(toHead(pose, q), noise) + ")";
          first = -1;
        }
      }
    }
  }
  return out + ")";
}

std::string SyntheticScene::message(const HeadPose& pose, float time, const std::string& side, bool noise) {
  char head[160];
  if (side.empty())
    std::snprintf(head, sizeof head, "(time (now %.2f))(GS (t 0.00) (pm BeforeKickOff))", time);
  else
    std::snprintf(head, sizeof head, "(time (now %.2f))(GS (unum 1) (team %s) (t 0.00) (pm BeforeKickOff))", time,
                  side.c_str());
  return std::string(head) + "(HJ (n hj1) (ax 0.00))(HJ (n hj2) (ax 0.00))" + see(pose, noise);
}
