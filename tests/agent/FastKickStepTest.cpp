#include <gtest/gtest.h>

#include <cmath>

#include "agent/TovAgentH.h"

using agent::TovAgentH;

TEST(FastKickStep, PeriodIsAWholeNumberOfControlCycles) {
  const struct {
    float q4, period;
  } cases[] = {{0.35f, 0.36f}, {0.33f, 0.34f}, {0.34f, 0.34f}, {0.30f, 0.32f},
               {0.32f, 0.32f}, {-1.0f, 0.32f}, {0.354f, 0.36f}, {0.5649f, 0.56f}};
  for (const auto& c : cases) EXPECT_NEAR(TovAgentH::fastKickPeriod(c.q4), c.period, 1e-6) << c.q4;
}

TEST(FastKickStep, TurnIsClamped) {
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(2.0f), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(-1.0f), static_cast<float>(-M_PI / 4));
  EXPECT_FLOAT_EQ(TovAgentH::clampFastKickTurn(0.3f), 0.3f);
}
