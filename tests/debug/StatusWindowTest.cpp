#include <gtest/gtest.h>

#include "debug/StatusWindow.h"

TEST(StatusWindow, ToStringWithPrecisionFive) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {2.0f, "2"}, {3.14159265f, "3.1416"}, {1e6f, "1e+06"}, {-0.000012345f, "-1.2345e-05"},
               {0.0f, "0"}};
  for (const Case& c : cases) EXPECT_EQ(to_string_with_precision(c.value, 5), c.text) << c.value;
}

TEST(StatusWindow, NeverStartedDropsValuesAndNeverPauses) {
  StatusWindow sw;
  sw.showVariable("agentState", 3.0f);
  sw.showVariable("Now executing: ", std::string("Walk"));
  EXPECT_FALSE(sw.started);
  EXPECT_TRUE(sw.labels.empty());
  EXPECT_TRUE(sw.updateList.empty());
  EXPECT_FALSE(sw.paused);
  EXPECT_FALSE(sw.stepRequested);
  EXPECT_EQ(sw.cycleTimeMs, 0.0f);
  sw.registerKeyPressed(65, nullptr);
  EXPECT_TRUE(sw.keyCallbacks.empty());
}

TEST(StatusWindow, ControlHandlers) {
  StatusWindow sw;
  pausedCallback(nullptr, &sw);
  EXPECT_TRUE(sw.paused);
  pausedCallback(nullptr, &sw);
  EXPECT_FALSE(sw.paused);

  sw.paused = true;
  nextStepCallback(nullptr, &sw);
  EXPECT_FALSE(sw.paused);
  EXPECT_TRUE(sw.stepRequested);
}
