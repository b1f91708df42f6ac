/*
 * Packs a team message into 120 bits, kept one per byte, and writes each group of six as one
 * character; decoding reverses this. Both directions walk the same fields in the same order and
 * widths, so a change to one needs the same change in the other and in the entry constants. The
 * bit array is shared scratch space that each call overwrites. The last six bits carry no field,
 * because the check character takes their place.
 */
#include "agent/AgentComm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

constexpr char AgentComm::allowed[];

namespace {
const int kHeader = 10;  // 1010
// Header and type take 8 bits, the ball 30, the sender 26 and the entry count 2, which makes 66.
const int kEntryStart = 66;
// Per player: id 4, team 1, x 8, y 7, height 1 and confidence 3.
const int kEntryBits = 24;

// Limits v to what n bits can hold: with n = 4, 20 becomes 15 and an unset pass player of -1
// becomes 0.
int clampBits(int v, int n) { return std::min(std::max(v, 0), (1 << n) - 1); }
}  // namespace

AgentComm::AgentComm() : bits(), velocityOffsetX(1.5f), velocityOffsetY(1.5f) {
  static_assert(sizeof allowed - 1 == 68, "the alphabet has 68 characters");
  encoded.reserve(MESSAGE_LENGTH);
  // -1 marks bytes outside the alphabet, which lets the decoder recognise foreign texts.
  for (int i = 0; i < 256; ++i) alphabetIndex[i] = -1;
  for (int i = 0; allowed[i]; ++i) alphabetIndex[static_cast<unsigned char>(allowed[i])] = static_cast<std::int16_t>(i);
  // The pitch size is read once, here, so it must be known before this object is first used.
  // Sender and receiver need the same size, or positions decode shifted.
  const GameConditions* gc = Singleton<WorldState>::getInstance().gameConditions;
  halfLength = gc->length / 2;
  halfWidth = gc->width / 2;
}

// Positions outside the array are skipped, but pos still advances, so later fields keep their
// places.
void AgentComm::insertVal(int value, int& pos, int n) {
  for (int i = n - 1; i >= 0; --i, ++pos)
    if (pos >= 0 && pos < BITS) bits[pos] = static_cast<unsigned char>((value >> i) & 1);
}

// Bits outside the array read as 0.
int AgentComm::getVal(int& pos, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i, ++pos) v = (v << 1) | ((pos >= 0 && pos < BITS) ? bits[pos] : 0);
  return n <= 0 ? 0 : v;
}

int AgentComm::normalizeValue(float value, float offset, int scale) {
  return static_cast<int>((value + offset) * scale);
}

// On a pitch of half length 15, x = 2.3 gives 17.3 * 8 = 138.4, stored as 138, and decodes as 138
// / 8 - 15 = 2.25.
int AgentComm::field(float value, float offset, float scale, int n) {
  float v = (value + offset) * scale;
  const float top = static_cast<float>((1 << n) - 1);
  // Out-of-range values (and NaN) are clamped rather than wrapped into the field.
  if (!(v >= 0)) v = 0;
  if (v > top) v = top;
  return static_cast<int>(v);
}

int AgentComm::timeTerm(float gameTime) {
  // Rounding to hundredths first hides float error: 2.3f is slightly below 2.3, and truncating ten
  // times that would give 22 instead of 23.
  const double hundredths = std::round(static_cast<double>(gameTime) * 100.0);
  // Also catches NaN, and keeps the conversion to int within range.
  if (!(std::fabs(hundredths) < 1e9)) return 0;
  return static_cast<int>(hundredths) / CHECK_TIME_DIVISOR;
}

int AgentComm::checkValue(const char* text, int term, int side) {
  long sum = 0;
  for (int i = 0; i < MESSAGE_LENGTH - 1; ++i) sum += static_cast<unsigned char>(text[i]);
  // The remainder takes the sign of the dividend, so a negative one is shifted up. The result is 0
  // to 66 and fits the 68-character alphabet.
  long v = (sum + term + static_cast<long>(side) * CHECK_SIDE_MULTIPLIER) % CHECK_MODULUS;
  return static_cast<int>(v < 0 ? v + CHECK_MODULUS : v);
}

const std::string& AgentComm::encode(const AgentMessage& m) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const float L = halfLength, W = halfWidth;
  std::memset(bits, 0, sizeof bits);
  int pos = 0;
  insertVal(kHeader, pos, 4);
  insertVal(clampBits(m.msgType, 4), pos, 4);
  insertVal(field(m.ballPosition.x, L, 8, 8), pos, 8);
  insertVal(field(m.ballPosition.y, W, 6, 7), pos, 7);
  insertVal(field(m.ballVelocity.x, velocityOffsetX, 10, 6), pos, 6);
  insertVal(field(m.ballVelocity.y, velocityOffsetY, 10, 6), pos, 6);
  insertVal(clampBits(m.ballConfidence, 3), pos, 3);
  insertVal(clampBits(m.selfId, 4), pos, 4);
  insertVal(field(m.selfPosition.x, L, 8, 8), pos, 8);
  insertVal(field(m.selfPosition.y, W, 6, 7), pos, 7);
  insertVal(m.selfPosition.z > 0 ? 1 : 0, pos, 1);
  // Orientation is sent in steps of ten degrees: 95 gives 9.5 + 18 = 27.5, stored as 27, which
  // decodes as 90.
  const float o = std::isfinite(m.selfOrientation) ? GetNormalizeAngleDeg(m.selfOrientation) : 0.0f;
  insertVal(field(o / 10, 18, 1, 6), pos, 6);

  // A pass needs 19 bits, which leaves room for one entry: 66 + 24 + 19 = 109. Without a pass, two
  // entries end at 66 + 48 = 114, exactly where the check character begins.
  const int maxEntries = m.msgType == 1 ? 1 : 2;
  const int n = std::min(static_cast<int>(m.playersInfo.size()), maxEntries);
  insertVal(n, pos, 2);
  for (int i = 0; i < n; ++i) {
    const PlayerInfo& p = m.playersInfo[i];
    insertVal(clampBits(p.id, 4), pos, 4);
    insertVal(p.team & 1, pos, 1);
    insertVal(field(p.position.x, L, 8, 8), pos, 8);
    insertVal(field(p.position.y, W, 6, 7), pos, 7);
    const float z = p.position.z;
    insertVal(std::fabs(z) < 1e9f ? static_cast<int>(z) & 1 : 0, pos, 1);
    insertVal(clampBits(p.confidence, 3), pos, 3);
  }
  if (m.msgType == 1) {
    insertVal(clampBits(m.passPlayer, 4), pos, 4);
    insertVal(field(m.passPosition.x, L, 8, 8), pos, 8);
    insertVal(field(m.passPosition.y, W, 6, 7), pos, 7);
  }

  char text[MESSAGE_LENGTH + 1];
  for (int k = 0; k < MESSAGE_LENGTH; ++k) {
    // getVal advances its position argument, so it gets a copy. Six bits reach 63 at most, so the
    // alphabet's last four characters can appear only as the check.
    int at = 6 * k;
    text[k] = allowed[getVal(at, 6)];
  }
  text[MESSAGE_LENGTH] = '\0';
  // Computed last, since it covers the 19 characters before it.
  text[MESSAGE_LENGTH - 1] = allowed[checkValue(text, timeTerm(ws.gameTime), ws.gameState->side)];
  encoded.assign(text, MESSAGE_LENGTH);
  return encoded;
}

bool AgentComm::checkAuthentication(const std::string& text) {
  if (text.size() != MESSAGE_LENGTH) return false;
  const int first = alphabetIndex[static_cast<unsigned char>(text[0])];
  // The top four of the first character's six bits are the header, so a valid text starts with
  // index 40 to 43, the letters 'e' to 'h'.
  if (first < 0 || (first >> 2) != kHeader) return false;
  const int received = alphabetIndex[static_cast<unsigned char>(text[MESSAGE_LENGTH - 1])];
  if (received < 0) return false;
  const WorldState& ws = Singleton<WorldState>::getInstance();
  int term = timeTerm(ws.gameTime);
  // Centres the accepted window on a slightly older text. One made at term 120 and heard at 123 is
  // compared with 122, a difference of 2, and passes; heard at 124 it fails.
  if (term > CHECK_LAG) term -= CHECK_LAG;
  const int expected = checkValue(text.data(), term, ws.gameState->side);
  // The distance is measured around the modulus, so 66 and 0 are one step apart.
  const int diff = ((expected - received) % CHECK_MODULUS + CHECK_MODULUS) % CHECK_MODULUS;
  return std::min(diff, CHECK_MODULUS - diff) <= CHECK_TOLERANCE;
}

AgentMessage* AgentComm::decode(const std::string& text) {
  if (!checkAuthentication(text)) return nullptr;
  for (int k = 0; k < MESSAGE_LENGTH; ++k) {
    const int idx = alphabetIndex[static_cast<unsigned char>(text[k])];
    int at = 6 * k;
    // The check character can have an index above 63, hence the mask; its bits are not read as a
    // field.
    insertVal(idx < 0 ? 63 : (idx & 63), at, 6);
  }
  const float L = halfLength, W = halfWidth;
  int pos = 4;
  const int type = getVal(pos, 4);
  // Each value is read in its own statement because getVal moves pos, and the order in which
  // function arguments are evaluated is not fixed.
  const float bx = getVal(pos, 8) * 0.125f - L;
  const float by = getVal(pos, 7) / 6.0f - W;
  const float vx = getVal(pos, 6) / 10.0f - velocityOffsetX;
  const float vy = getVal(pos, 6) / 10.0f - velocityOffsetY;
  const int ballConfidence = getVal(pos, 3);
  const int selfId = getVal(pos, 4);
  const float sx = getVal(pos, 8) * 0.125f - L;
  const float sy = getVal(pos, 7) / 6.0f - W;
  const float sz = static_cast<float>(getVal(pos, 1));
  const float orientation = static_cast<float>(getVal(pos, 6) * 10.0 - 180.0);
  const int n = getVal(pos, 2);
  // Fields of such texts would lie past the 120 bits: no encoder of ours makes them.
  if (n == 3 || (type == 1 && n == 2)) return nullptr;

  AgentMessage* m = new AgentMessage(0);
  m->setMsgType(type);
  m->setBallPosition(Vector3f(bx, by, 0));
  m->setBallVelocity(Vector3f(vx, vy, 0));
  m->setBallConfidence(ballConfidence);
  m->setSelfId(selfId);
  m->setSelfPosition(Vector3f(sx, sy, sz));
  m->setSelfOrientation(orientation);
  for (int i = 0; i < n; ++i) {
    PlayerInfo p;
    p.id = getVal(pos, 4);
    p.team = getVal(pos, 1);
    const float x = getVal(pos, 8) * 0.125f - L;
    const float y = getVal(pos, 7) / 6.0f - W;
    const float z = static_cast<float>(getVal(pos, 1));
    p.position = Vector3f(x, y, z);
    p.confidence = getVal(pos, 3);
    m->addPlayerInfo(p);
  }
  if (type == 1) {
    // The pass follows the entries directly, at bit 66 without an entry and at 90 with one.
    pos = kEntryStart + kEntryBits * n;
    m->setPassPlayer(getVal(pos, 4));
    const float px = getVal(pos, 8) * 0.125f - L;
    const float py = getVal(pos, 7) / 6.0f - W;
    m->setPassPosition(Vector(px, py, CARTESIAN));
  }
  return m;
}
