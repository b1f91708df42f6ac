#ifndef AGENT_AGENTCOMM_H
#define AGENT_AGENTCOMM_H

#include <cstdint>
#include <string>

#include "agent/AgentMessage.h"

// Codec of the 20-character team say message; one per process (Singleton<AgentComm>).
// 120 bits, six per character, header 1010 first; the last character is a check computed from
// the other characters, the game time and the side, so that a side recognises its own texts.
class AgentComm {
 public:
  static constexpr int MESSAGE_LENGTH = 20;
  static constexpr int BITS = 120;
  // 68 printable characters, none a blank, parenthesis, quote or backslash. Shared by every
  // player of a side: changing it breaks talking to older players.
  static constexpr char allowed[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-_.=*";
  // Check character: game time in tenths of a second, side weight, modulus below the alphabet
  // size; a receiver accepts a text up to about 0.3 s old.
  static constexpr int CHECK_TIME_DIVISOR = 10;
  static constexpr int CHECK_SIDE_MULTIPLIER = 7;
  static constexpr int CHECK_MODULUS = 67;
  static constexpr int CHECK_LAG = 1;
  static constexpr int CHECK_TOLERANCE = 2;

  AgentComm();

  // The text, valid until the next call (kept in this object: the say path allocates nothing).
  const std::string& encode(const AgentMessage& message);
  // A new message owned by the caller, or null when the text is not one of ours.
  AgentMessage* decode(const std::string& text);
  bool checkAuthentication(const std::string& text);

  // Low n bits of value from bit pos on, most significant first; pos advances by n.
  void insertVal(int value, int& pos, int n);
  int getVal(int& pos, int n);
  int normalizeValue(float value, float offset, int scale);

  unsigned char bits[BITS];
  std::int16_t alphabetIndex[256];
  float halfLength;
  float halfWidth;
  float velocityOffsetX;
  float velocityOffsetY;

 private:
  std::string encoded;
  // (value + offset) * scale truncated, clamped into an n-bit field.
  static int field(float value, float offset, float scale, int n);
  // The alphabet position of the check character for characters 0..18 of text.
  static int checkValue(const char* text, int timeTerm, int side);
  static int timeTerm(float gameTime);
};

#endif
