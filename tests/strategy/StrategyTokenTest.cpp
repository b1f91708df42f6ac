/*
 * Checks the number scanners gint and gfloat and the line reader gl on short literal texts. A
 * scanner call takes one token and leaves the cursor just behind it, so repeated calls walk along
 * a line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "strategy/Strategy.h"

namespace {

// Letters are skipped, and a blank, comma or closing parenthesis ends a token once it has digits.
// A minus inside the token negates the whole number: "12-3" reads as -123.
TEST(StrategyTokens, OneTokenPerCall) {
  struct Case {
    const char* text;
    bool decimal;
    float value;
    const char* rest;  // where the cursor stops
  } cases[] = {
      {"-0", true, -0.0f, ""},
      {"-0", false, 0.0f, ""},
      {"12-3", false, -123.0f, ""},
      {"0.75", true, 0.7f + 0.05f, ""},
      {".5", true, 0.5f, ""},
      {"-14.7 # MinX", true, -(14.0f + 0.7f), " # MinX"},
      {"Tactic 12", false, 12.0f, ""},
      {"Formation 7 2", false, 7.0f, " 2"},
      {"(3,4)", false, 3.0f, ",4)"},
      {"7)x", false, 7.0f, ")x"},
      {"2.5,1", true, 2.5f, ",1"},
      {"66", true, 66.0f, ""},
      {"no numbers here", false, 0.0f, ""},
      {"", true, 0.0f, ""},
  };
  for (const auto& c : cases) {
    std::string buf = c.text;
    // The scanners take a char*, hence the writable copy. For the empty text this points at the
    // terminating NUL.
    char* cursor = &buf[0];
    float got = c.decimal ? Strategy::gfloat(&cursor) : static_cast<float>(Strategy::gint(&cursor));
    EXPECT_EQ(got, c.value) << c.text;
    // -0.0f compares equal to 0.0f, so the sign needs its own check.
    EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
    // The plain-pointer forms parse the same token.
    float plain = c.decimal ? Strategy::gfloat(&buf[0]) : static_cast<float>(Strategy::gint(&buf[0]));
    EXPECT_EQ(plain, c.value) << c.text;
  }
}

TEST(StrategyTokens, CursorWalksALineAndStopsAtItsEnd) {
  char text[] = "pos(1.5,-2) 6 end";
  char* c = text;
  EXPECT_EQ(Strategy::gfloat(&c), 1.5f);
  EXPECT_EQ(*c, ',');
  EXPECT_EQ(Strategy::gint(&c), -2);
  EXPECT_EQ(*c, ')');
  EXPECT_EQ(Strategy::gint(&c), 6);
  // "end" holds no digit: the result is 0 and the cursor runs to the NUL, where further calls
  // stay.
  EXPECT_EQ(Strategy::gint(&c), 0);
  EXPECT_EQ(c, text + std::strlen(text));
  EXPECT_EQ(Strategy::gfloat(&c), 0.0f);
  EXPECT_EQ(c, text + std::strlen(text));
}

TEST(StrategyTokens, GlReadsOneLineOfAtMost199Characters) {
  auto s = std::make_unique<Strategy>();
  std::istringstream in("first line\n" + std::string(250, 'x') + "\nthird\n");
  EXPECT_STREQ(s->gl(in), "first line");
  EXPECT_EQ(std::strlen(s->gl(in)), 199u);
  // The 51 characters cut from the long line are dropped, so reading resumes at the next line.
  EXPECT_STREQ(s->gl(in), "third");
  EXPECT_STREQ(s->gl(in), "");
}

}  // namespace
