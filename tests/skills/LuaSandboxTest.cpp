/*
 * Evaluates short Lua expressions through LuaSandbox and checks both the number returned and the
 * Result that explains it. Failures come back as 0, so a caller needs the Result to tell them from
 * a real zero. The tests go from ordinary arithmetic to library functions that must be unavailable
 * and then to scripts that would exhaust time or memory. The Lua stack has to be empty after a
 * failed call, since one sandbox is used for many expressions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "skills/LuaSandbox.h"

namespace {

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

TEST(LuaSandbox, NumbersGlobalsAndFailures) {
  LuaSandbox lua;
  EXPECT_FLOAT_EQ(lua.evaluate("1 + 2 * 3"), 7);
  EXPECT_TRUE(lua.setGlobal("amp", 2.5f));
  EXPECT_FLOAT_EQ(lua.evaluate("amp * 2"), 5);
  EXPECT_FLOAT_EQ(lua.evaluate("math.sin(0) + math.pi"), 3.14159265f);
  EXPECT_FLOAT_EQ(lua.evaluate("'12'"), 12);      // a numeric string counts
  EXPECT_FLOAT_EQ(lua.evaluate("1, 2, 9"), 9);    // the last result counts
  EXPECT_FLOAT_EQ(lua.evaluate("string.len('abc')"), 3);
  LuaSandbox::Result r;
  struct Case {
    const char* text;
    LuaSandbox::Result result;
  } cases[] = {
      {"undefinedName", LuaSandbox::Result::Value},  // nil reads as 0
      {"{}", LuaSandbox::Result::Value},
      {"1 +", LuaSandbox::Result::Error},
      {"error('x')", LuaSandbox::Result::Error},
      {"", LuaSandbox::Result::NoValue},
  };
  // All of these return 0; nil and a table still count as a Value, unlike a syntax error or an
  // empty text.
  for (const Case& c : cases) {
    EXPECT_EQ(lua.evaluate(c.text, &r), 0) << c.text;
    EXPECT_EQ(r, c.result) << c.text;
    EXPECT_EQ(lua.stackSize(), 0) << c.text;
  }
  // An empty expression does not see an earlier result.
  lua.evaluate("42");
  EXPECT_EQ(lua.evaluate(""), 0);
}

TEST(LuaSandbox, NoFilesProcessesLoadingOrOutput) {
  // A file left by an earlier run would make the last check fail.
  std::remove("x");
  testing::internal::CaptureStdout();
  for (const char* text : {"os.exit(3)", "io.open('x','w')", "dofile('x')", "require('os')",
                           "loadstring('return 1')()", "print(1)", "load(function() return nil end)",
                           "loadfile('x')", "setfenv(1, {})", "collectgarbage('count')", "module('m')"}) {
    LuaSandbox lua;
    LuaSandbox::Result r;
    EXPECT_EQ(lua.evaluate(text, &r), 0) << text;
    EXPECT_EQ(r, LuaSandbox::Result::Error) << text;
    EXPECT_EQ(lua.stackSize(), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fileExists("x"));
}

TEST(LuaSandbox, RunawayLoopsAndMemoryEndAsZero) {
  LuaSandbox lua;
  LuaSandbox::Result r;
  // The second script catches errors with pcall and loops again, so stopping just the inner loop
  // is not enough. The third spreads 1e10 steps over 1e5 coroutines, so a count kept per coroutine
  // could miss the total.
  for (const char* text : {
           "(function() while true do end end)()",
           "(function() while true do pcall(function() while true do end end) end end)()",
           "(function() local n = 0 for i = 1, 1e5 do coroutine.wrap(function() for j = 1, 1e5 do n = n + 1 end end)() "
           "end return n end)()",
           "string.rep('x', 1e9)",
           "(function() local t = {} for i = 1, 1e7 do t[i] = i end return #t end)()",
       }) {
    EXPECT_EQ(lua.evaluate(text, &r), 0) << text;
    EXPECT_EQ(r, LuaSandbox::Result::Error) << text;
    EXPECT_EQ(lua.stackSize(), 0);
  }
  // The interpreter stays usable after hitting its limits.
  EXPECT_FLOAT_EQ(lua.evaluate("#string.rep('x', 1000)"), 1000);
  // The sum is 1000 * 1001 / 2 = 500500.
  EXPECT_FLOAT_EQ(lua.evaluate("(function() local s = 0 for i = 1, 1000 do s = s + i end return s end)()"), 500500);
}

}  // namespace
