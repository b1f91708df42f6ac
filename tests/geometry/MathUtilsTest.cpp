/*
 * Checks the small numeric helpers and the string splitter with tables of inputs and expected
 * results. The cases concentrate on the edges: reversed limits, zero-width ranges, and delimiters
 * at the start, end or side by side.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "geometry/MathUtils.h"

namespace {

TEST(MathUtils, SortTruncateLerp) {
  float a[] = {3, -1, 2, 2};
  std::qsort(a, 4, sizeof(float), MathUtils::compare_floats);
  EXPECT_EQ(a[0], -1);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[3], 3);

  // The last two cases have min above max. Only one bound is applied: 0 is below 2 and becomes 2,
  // while 5 is above 1 and becomes 1.
  struct Case {
    float v, min, max, want;
  } cases[] = {{5, 0, 1, 1}, {-3, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {0, 2, 1, 2}, {5, 2, 1, 2}};
  for (auto c : cases) {
    MathUtils::truncate(c.v, c.min, c.max);
    EXPECT_EQ(c.v, c.want);
  }

  EXPECT_FLOAT_EQ(MathUtils::lerp(15, 10, 20, 0, 100), 50);
  EXPECT_FLOAT_EQ(MathUtils::lerp(30, 10, 20, 0, 100), 200);
  // An input range of zero width returns the lower output value, which avoids dividing by zero.
  EXPECT_FLOAT_EQ(MathUtils::lerp(3, 1, 1, 7, 9), 7);
  EXPECT_EQ(MathUtils::lerp(0.5f, 0, 1, Vector3f(0, 0, 0), Vector3f(2, 4, 6)), Vector3f(1, 2, 3));
  EXPECT_EQ(MathUtils::lerp(0.5f, 1, 1, Vector3f(1, 1, 1), Vector3f(2, 4, 6)), Vector3f(1, 1, 1));
}

TEST(MathUtils, SplitString) {
  struct Case {
    std::string text, delim;
    std::vector<std::string> want;
  } cases[] = {
      {"a,b,,c", ", ", {"a", "b", "", "c"}},
      {"a,b,", ",", {"a", "b"}},
      {",a", ",", {"", "a"}},
      {"", ",", {}},
      {"a,b", "", {"a,b"}},
  };
  for (auto& c : cases) {
    // The splitter appends to the vector, so an entry already there must survive in front.
    std::vector<std::string> out = {"kept"};
    MathUtils::splitString(&c.text, &c.delim, out);
    std::vector<std::string> want = {"kept"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(out, want) << c.text;
  }
}

}  // namespace
