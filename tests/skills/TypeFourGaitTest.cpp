/*
 * Drives the SYM_MLZ5_R4_C gait policy with hand-made sensor values and two stub networks. Control
 * follows the policy's own cycle: compute_obs turns 40 raw values into the observation and decides
 * on step switches, then execute steers to the posture, holds it, or runs the network and writes
 * joint speeds. Some tests skip execute and call commit_action or run_external directly to check
 * the action mapping alone. The tests also set and read the policy's fields, such as obs, angle,
 * speed and unmirrored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "skills/SYM_MLZ5_R4_C.h"

namespace {

// Zero at program start and shared by all tests, as zeroGait hands out this same buffer on each
// call.
float gaitOut[22];
float* zeroGait(const float*) { return gaitOut; }
float auxZero(float*, bool) { return 0.5f; }

// Raw sensor input with the joints already in the start posture. Channel c sits at index 18 + c
// and belongs to joint c + 2. The setters return the object itself so that a case can chain them.
struct Raw {
  float v[40] = {};
  Raw() {
    for (int c = 0; c < 22; ++c) v[18 + c] = SYM_MLZ5_R4_C::kPosture[c];
  }
  Raw& leftLoad(float z) {
    v[11] = z;
    return *this;
  }
  Raw& rightLoad(float z) {
    v[17] = z;
    return *this;
  }
  Raw& hips(float left, float right) {
    v[18 + 4] = left;
    v[18 + 5] = right;
    return *this;
  }
};

// Starts unmirrored at stage 0, from which the posture and the hold come before the network.
SYM_MLZ5_R4_C policy() {
  SYM_MLZ5_R4_C p(&zeroGait, &auxZero);
  p.init(true, 0);
  return p;
}

TEST(TypeFourGait, PhaseCounterRunsFromMinusOneAndStaysAt93) {
  SYM_MLZ5_R4_C p = policy();
  // Starting at stage 2 skips the hold, so the first execute already returns 3.
  p.init(true, 2);
  Raw raw;
  p.compute_obs(raw.v);
  EXPECT_EQ(p.execute(), 3);
  EXPECT_EQ(p.obs[0], -1.0f);
  EXPECT_EQ(p.obs[79], 0.0f);
  for (int k = 0; k < 120; ++k) {
    p.compute_obs(raw.v);
    // obs[0] stops at 93 while obs[79] keeps counting: at k = 100 they are 93 and 101.
    EXPECT_EQ(p.obs[0], static_cast<float>(std::min(k, 93))) << k;
    EXPECT_EQ(p.obs[79], static_cast<float>(k + 1)) << k;
    EXPECT_EQ(p.obs[1], 0.5f);
    EXPECT_EQ(p.obs[2], 0.0f);
    p.execute();
  }
}

// Unmirrored, the right foot must first carry load and then lose it while the left hip is more
// than 15 ahead of the right. With hips 20 and 4 the lead is 16 and the step switches; with 20 and
// 5 it is exactly 15 and does not.
TEST(TypeFourGait, StepSwitchNeedsLoadThenReleaseWithTheHipAhead) {
  struct Case {
    const char* what;
    Raw first, second;
    bool switches;
  };
  const Case cases[] = {
      {"load, then release with hip 16 behind", Raw().rightLoad(5), Raw().hips(20, 4), true},
      {"load alone", Raw().rightLoad(5), Raw().rightLoad(5).hips(20, 4), false},
      {"angle alone", Raw(), Raw().hips(20, 4), false},
      {"release with 15 exactly", Raw().rightLoad(5), Raw().hips(20, 5), false},
      {"the other foot's load does not arm", Raw().leftLoad(5), Raw().hips(20, 4), false},
      {"NaN counts as load", Raw().rightLoad(std::nanf("")), Raw().hips(20, 4), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SYM_MLZ5_R4_C p = policy();
    Raw a = c.first, b = c.second;
    p.compute_obs(a.v);
    p.compute_obs(b.v);
    EXPECT_EQ(p.unmirrored, c.switches ? 0 : 1);
    // A switch restarts the step phase at 0; otherwise two observations have counted it up to 2.
    EXPECT_EQ(p.obs[79], c.switches ? 0.0f : 2.0f);
    EXPECT_EQ(p.armed, c.switches ? 0 : p.armed);
  }
  // Mirrored, the left foot is watched.
  SYM_MLZ5_R4_C p = policy();
  p.init(false, 0);
  // The same lead of 16, now for the right hip, since the roles of the legs are exchanged.
  Raw load = Raw().leftLoad(3), swing = Raw().hips(4, 20);
  p.compute_obs(load.v);
  p.compute_obs(swing.v);
  EXPECT_EQ(p.unmirrored, 1);
}

TEST(TypeFourGait, MirroredObservationSwapsSidesAndSigns) {
  SYM_MLZ5_R4_C p = policy();
  p.init(false, 0);
  Raw raw;
  raw.v[1] = 2;                            // gyro y
  raw.v[6] = 0.1f;                         // left contact x
  raw.v[12] = 0.2f;                        // right contact x
  raw.v[18 + 2] = 7;                       // joint 4
  raw.v[18 + 3] = 9;                       // joint 5
  p.compute_obs(raw.v);
  // The observation puts three values ahead of the raw ones, so raw index i is found at 3 + i.
  EXPECT_EQ(p.obs[3 + 1], -2.0f);
  EXPECT_EQ(p.obs[3 + 6], -0.2f);          // right contact, x negated, in the left block
  EXPECT_EQ(p.obs[3 + 12], 0.1f);
  EXPECT_EQ(p.obs[3 + 20], -9.0f);         // joint 5 negated, in joint 4's place
  EXPECT_EQ(p.obs[3 + 21], 7.0f);
}

TEST(TypeFourGait, ActionMappingBiasExchangeAndToeClamp) {
  // Unmirrored 0: the network's channel 0 drives joint 3, after its -1 bias.
  for (float a0 : {1.0f, 1.2f}) {
    SYM_MLZ5_R4_C p = policy();
    p.unmirrored = 0;
    // With each joint at its offset, the speed shows the action alone and no remaining position
    // error.
    for (int c = 0; c < 22; ++c) p.angle[c] = SYM_MLZ5_R4_C::kOffset[c];
    float a[22] = {};
    a[0] = a0;
    a[4] = -4;
    a[6] = 2;
    a[13] = -3;
    a[5] = 0;
    p.commit_action(a);
    // Action 1 cancels the bias and gives 0, while 1.2 leaves 0.2, so 0.5 * 0.2 * 90 / 20 = 0.45
    // times the gain.
    const float expected = 0.5f * (a0 - 1) * 90 / 20 * SYM_MLZ5_R4_C::kGain;
    EXPECT_FLOAT_EQ(p.speed[1], expected) << a0;
    EXPECT_FLOAT_EQ(p.speed[0], 0.0f);
  }
  struct Case {
    float action;
    float target;
  };
  // Toe targets are held between 1 and 68, and a zero action aims at 10. From angle 5 the errors
  // are -4, 63 and 5 before the gain and the speed limit.
  for (const Case& c : {Case{-100, 1}, Case{100, 68}, Case{0, 10}}) {
    SYM_MLZ5_R4_C p = policy();
    for (int ch : {20, 21}) p.angle[ch] = 5;
    float a[22] = {};
    a[20] = a[21] = c.action;
    p.commit_action(a);
    for (int ch : {20, 21})
      EXPECT_FLOAT_EQ(p.speed[ch], std::max(-6.1086526f, std::min(6.1086526f, (c.target - 5) * SYM_MLZ5_R4_C::kGain)));
  }
}

TEST(TypeFourGait, CorrectionRowFollowsTheStepPhaseAndStopsAtSix) {
  for (float phase : {0.0f, 3.0f, 6.0f, 50.0f}) {
    SYM_MLZ5_R4_C p = policy();
    p.obs[79] = phase;
    // Copied before either policy acts, so that both begin with the same state.
    SYM_MLZ5_R4_C q = p;
    float a[22] = {}, b[22] = {};
    // The phase picks the row directly, and anything past 6 stays on row 6, as phase 50 does.
    const int row = std::min(static_cast<int>(phase), 6);
    for (int c = 0; c < 22; ++c) b[c] = SYM_MLZ5_R4_C::hardcoded_cycle[row][c];
    p.run_external(a);
    q.commit_action(b);
    for (int c = 0; c < 22; ++c) EXPECT_EQ(p.speed[c], q.speed[c]) << phase << " " << c;
  }
  // The stand-in rows lie on the line between rows 0 and 6.
  for (int c = 0; c < 22; ++c)
    EXPECT_NEAR(SYM_MLZ5_R4_C::hardcoded_cycle[3][c],
                0.5f * (SYM_MLZ5_R4_C::hardcoded_cycle[0][c] + SYM_MLZ5_R4_C::hardcoded_cycle[6][c]), 1e-4f);
}

// A joint whose angle does not change gets a fixed speed toward zero, even when the posture lies
// the other way: stuck at 10 with posture 30 it is sent down at -1.
TEST(TypeFourGait, StuckJointGetsOneRadianPerSecondTowardZero) {
  for (float stuck : {10.0f, -40.0f}) {
    SYM_MLZ5_R4_C p = policy();
    Raw raw;
    raw.v[18 + 4] = stuck;  // hip pitch, posture 30
    for (int k = 1; k <= 7; ++k) {
      p.compute_obs(raw.v);
      EXPECT_EQ(p.execute(), 0);
      // The first step sees a new angle; five repeats make it stuck.
      if (k >= 6)
        EXPECT_EQ(p.speed[4], stuck < 0 ? 1.0f : -1.0f) << k;
      else
        EXPECT_NE(std::fabs(p.speed[4]), 1.0f) << k;
    }
  }
}

// The first execute finds the posture reached and returns 1. Of the 31 that follow, 29 still
// return 1, the 30th returns 2 and the 31st returns 3, all with zero speeds.
TEST(TypeFourGait, HoldLasts31CallsAfterThePostureThenTheNetworkRuns) {
  SYM_MLZ5_R4_C p = policy();
  Raw raw;
  p.compute_obs(raw.v);
  EXPECT_EQ(p.execute(), 1);
  for (int k = 1; k <= 31; ++k) {
    p.compute_obs(raw.v);
    const int s = p.execute();
    EXPECT_EQ(s, k < 30 ? 1 : (k == 30 ? 2 : 3)) << k;
    for (float v : p.speed) EXPECT_EQ(v, 0.0f);
  }
  p.compute_obs(raw.v);
  // Set explicitly because the buffer is shared and the check below relies on zero actions.
  for (float& v : gaitOut) v = 0;
  EXPECT_EQ(p.execute(), 3);
  // Zero actions: the biases alone move channel 4 (hip pitch) ahead.
  EXPECT_GT(p.speed[4], 0.0f);
}

}  // namespace
