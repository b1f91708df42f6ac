// The compiled type-4 networks cloned from the main walk on the idealised body, run through the real
// evaluator on a held-out rollout (a seed, speed and target bearing that the
// training data does not use): their joint targets stay close to the walk's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/SYM_MLZ5_R4_C.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"
#include "support/RobotSetup.h"
#include "tools/netdata/TeacherRollout.h"

namespace {

// The bound recorded in data/README.md, degrees of joint target.
constexpr double kBoundDegrees = 3.0;

teacher::Scenario heldOut(unsigned type, teacher::Skill skill) {
  teacher::Scenario sc;
  sc.robotType = type;
  sc.skill = skill;
  sc.seed = 99;
  sc.speed = 0.55f;
  sc.targetBearing = 37.0f;
  sc.targetDistance = 9.0f;
  sc.cycles = 600;
  return sc;
}

// The compiled type-4 networks through the policy's own action mapping, with
// their own smoothing memory.
TEST(CloneQuality, TypeFourPolicyFollowsTheWalkOnAHeldOutRollout) {
  struct PolicyClone {
    const char* name;
    teacher::Skill skill;
    float* (*net)(const float*);
  } clones[] = {{"sym_mlz5_r4_c", teacher::Skill::Gait4, &NeuralNet::sym_mlz5_r4_c},
                {"sym_ext19", teacher::Skill::SprintRot4, &NeuralNetwork::sym_ext19}};
  const bool report = std::getenv("NETS_REPORT") != nullptr;
  for (const PolicyClone& c : clones) {
    SCOPED_TRACE(c.name);
    const std::vector<teacher::Sample> samples = teacher::rollout(heldOut(4, c.skill));
    ASSERT_GT(samples.size(), 300u);
    float memory[SYM_MLZ5_R4_C::kChannels] = {};
    float targets[SYM_MLZ5_R4_C::kChannels];
    double sum = 0, worst = 0;
    for (const teacher::Sample& s : samples) {
      const float* out = c.net(s.obs.data());
      teacher::policyTargets(out, s.row, s.unmirrored, memory, targets);
      for (int i = 0; i < SYM_MLZ5_R4_C::kChannels; ++i) {
        const double e = targets[i] - s.target[i];
        ASSERT_TRUE(std::isfinite(e));
        sum += e * e;
        worst = std::fmax(worst, std::fabs(e));
      }
    }
    const double rms = std::sqrt(sum / (22.0 * static_cast<double>(samples.size())));
    if (report) std::printf("%s: RMS %.3f deg, worst %.2f deg over %zu samples\n", c.name, rms, worst, samples.size());
    EXPECT_LT(rms, kBoundDegrees);
  }
  testing_support::loadRobot(0);
}

// The recorded outputs are the exact inverse of the policy's mapping: played
// back through it they give the walk's targets, in both stance sides and with
// and without the open-loop row.
TEST(CloneQuality, PolicyOutputsInvertTheActionMapping) {
  const std::vector<teacher::Sample> samples = teacher::rollout(heldOut(4, teacher::Skill::SprintRot4));
  float memory[SYM_MLZ5_R4_C::kChannels] = {};
  float targets[SYM_MLZ5_R4_C::kChannels];
  int mirrored = 0;
  for (const teacher::Sample& s : samples) {
    mirrored += s.unmirrored ? 0 : 1;
    teacher::policyTargets(s.out.data(), s.row, s.unmirrored, memory, targets);
    for (int i = 0; i < SYM_MLZ5_R4_C::kChannels; ++i) ASSERT_NEAR(targets[i], s.target[i], 1e-3f) << i;
  }
  EXPECT_GT(mirrored, 50);
  EXPECT_LT(mirrored, static_cast<int>(samples.size()) - 50);
  testing_support::loadRobot(0);
}

}  // namespace
