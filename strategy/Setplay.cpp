/*
 * Gives set plays their shared base: defaults that never finish and decline to execute, the
 * participant list, and two helpers that adjust beam positions before the kick-off. participants
 * and beamPositions are parallel, and an index into them is a player's role, so the order of
 * addParticipant() calls matters. Game state is read from the WorldState singleton on each call.
 */
#include "strategy/Setplay.h"

#include <algorithm>
#include <cmath>

#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "world/Ball.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace agent {

bool Setplay::finished() { return false; }

void Setplay::reset() {}

float Setplay::priority() { return 0; }

void Setplay::updateBeamPos() {}

bool Setplay::isParticipant(int unum) { return indexOf(unum) >= 0; }

Vector3f Setplay::getBeamPos(int unum) {
  // Must come before the lookup, since an override may move the entry returned below.
  updateBeamPos();
  int i = indexOf(unum);
  if (i < 0 || i >= static_cast<int>(beamPositions.size())) return Vector3f(0, 0, 0);
  return beamPositions[i];
}

bool Setplay::execute(TovAgentH& /*agent*/) { return false; }

Setplay::~Setplay() = default;

void Setplay::addParticipant(int unum, float x, float y, float orientation) {
  participants.push_back(unum);
  beamPositions.emplace_back(x, y, orientation);
}

int Setplay::indexOf(int unum) const {
  for (std::size_t i = 0; i < participants.size(); ++i)
    if (participants[i] == unum) return static_cast<int>(i);
  return -1;
}

void Setplay::chooseLane(Vector ownTarget) {
  const int role = indexOf(ownNumber());
  if (role != 3 && role != 4) return;
  static const float upper[3] = {7.5f, 8.0f, 8.5f};
  static const float lower[3] = {-4.0f, -6.0f, -8.0f};
  const float* lanes = role == 3 ? upper : lower;
  const float offset = role == 3 ? 0.5f : -0.5f;

  WorldState& ws = Singleton<WorldState>::getInstance();
  const float x = ownX();
  float bestScore = 0;
  // If no lane scores above 0, as when no opponent is seen, the beam y is still written back
  // truncated: 4.5 becomes 4.
  int result = static_cast<int>(beamPositions[role].y);
  for (int k = 0; k < 3; ++k) {
    Line lane(Vector(x, lanes[k]), ownTarget);
    float score = 0;
    for (int i = 1; i <= 11; ++i) {
      Player* opponent = ws.getOpponentPlayer(i);
      if (opponent == nullptr || opponent->confidence == 0) continue;
      // The cap keeps a distant opponent from outweighing one standing in the lane: distances of
      // 0.3 and 9 add up to 2.3, not 9.3.
      score += std::min(lane.getDistanceWithPoint(opponent->position.to2d()), 2.0f);
    }
    // Truncation toward zero is intended: 7.5 + 0.5 gives 8, -4 - 0.5 gives -4.
    if (score > bestScore) {
      bestScore = score;
      result = static_cast<int>(lanes[k] + offset);
    }
  }
  beamPositions[role].y = static_cast<float>(result);
}

namespace {

bool inPassBox(const Vector& p) { return p.x > 0 && p.x < 4 && p.y > 0 && p.y < 10; }

}  // namespace

void Setplay::searchPassPoint(float& passX, float& passY, float factor) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  bool taken = false;
  float bestDistance = 0;
  Vector best;
  for (int k = 0; k < 10; ++k) {
    const float y = 4.0f + 0.5f * k;
    // The ten candidates lie on a slanted line from (-3, 4) to (-1, 8.5).
    const Vector candidate((y - 4) / 4.5f * 2 - 3, y);
    float d = 100;
    bool anyInBox = false;
    for (int i = 1; i <= 11; ++i) {
      Player* opponent = ws.getOpponentPlayer(i);
      if (opponent == nullptr) continue;
      const Vector p = opponent->position.to2d();
      if (!inPassBox(p)) continue;
      anyInBox = true;
      d = std::min(d, candidate.getDistanceTo(p));
    }
    // The box test does not depend on the candidate, so with no opponent in the box all ten are
    // skipped and nothing is changed.
    if (!anyInBox) continue;
    if (!taken || d > bestDistance) {
      taken = true;
      bestDistance = d;
      best = candidate;
    }
  }
  if (!taken) return;

  // Moves gradually over repeated calls: a passY of 4 with the best candidate at 8.5 becomes 4.45.
  // The caller has to keep both values between calls.
  passY = 0.9f * passY + 0.1f * best.y;
  passX = 0.9f * passX + 0.1f * best.x;
  Vector3f& receiver = beamPositions[1];
  receiver.x = passX - 2;
  // The spread grows with y: nothing is added at 4, the full factor at 8.5.
  receiver.y = passY + (passY - 4) * factor / 4.5f;

  float nearest = 100;
  Player* marked = nullptr;
  for (int i = 1; i <= 11; ++i) {
    Player* opponent = ws.getOpponentPlayer(i);
    if (opponent == nullptr) continue;
    const Vector p = opponent->position.to2d();
    if (!inPassBox(p)) continue;
    // Measured from the chosen candidate, not from the smoothed pass point.
    const float d = best.getDistanceTo(p);
    if (d < nearest) {
      nearest = d;
      marked = opponent;
    }
  }
  if (marked != nullptr) {
    Vector3f& marker = beamPositions[2];
    marker.x = -0.3f;
    const float oy = marked->position.y;
    // With the receiver at y 7, an opponent at 6 draws the marker to 6, while one at 3 is too far
    // off and the marker takes 7.
    marker.y = std::abs(oy - receiver.y) < 1.5f ? oy : receiver.y;
  }
}

float Setplay::setplayTime() { return Singleton<WorldState>::getInstance().setplayTime; }

float Setplay::ballX() { return Singleton<WorldState>::getInstance().ball->position.x; }

float Setplay::ownX() { return Singleton<WorldState>::getInstance().getMe()->position.x; }

int Setplay::ownNumber() { return Singleton<WorldState>::getInstance().unum; }

}  // namespace agent
