// The compiled type-4 networks, cloned from the main walk on the real server, run through the real
// evaluator on a held-out episode; and the exact inverse of the type-4 policy's action mapping
// that makes their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/SYM_MLZ5_R4_C.h"
#include "skills/networks/NeuralNet.h"
#include "skills/networks/NeuralNetwork.h"
#include "support/RobotSetup.h"
#include "tools/netdata/TeacherRollout.h"

namespace {

// The bound recorded in data/README.md, degrees of joint target.
constexpr double kBoundDegrees = 1.5;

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

// The compiled type-4 networks on a held-out episode of the main walk on the real server
// (tools/nets/server_train_rot.py --test-record): for each cycle's input, the joint targets their
// outputs set against the targets the walk's commands stand for, from the same smoothing memory.
TEST(CloneQuality, TypeFourPolicyFollowsTheServerWalkOnAHeldOutEpisode) {
  constexpr int n = SYM_MLZ5_R4_C::kChannels;
  constexpr int kRow = 80 + 2 * n + 2;
  constexpr int kCycles = 150;
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/nets/rot4-heldout.f32", std::ios::binary);
  std::vector<float> rows(kCycles * kRow);
  in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size() * sizeof(float)));
  ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(rows.size() * sizeof(float)));
  struct PolicyClone {
    const char* name;
    bool sprint;
    float* (*net)(const float*);
  } clones[] = {{"sym_mlz5_r4_c", false, &NeuralNet::sym_mlz5_r4_c}, {"sym_ext19", true, &NeuralNetwork::sym_ext19}};
  const bool report = std::getenv("NETS_REPORT") != nullptr;
  for (const PolicyClone& c : clones) {
    SCOPED_TRACE(c.name);
    double sum = 0;
    int count = 0;
    for (std::size_t k = 0; k + kRow <= rows.size(); k += kRow) {
      const float* r = rows.data() + k;
      float input[80];
      std::copy(r, r + 80, input);
      if (!c.sprint) input[2] = 0;
      const float* label = r + 80 + (c.sprint ? n : 0);
      const int row = c.sprint ? static_cast<int>(r[80 + 2 * n]) : -1;
      const bool unmirrored = r[80 + 2 * n + 1] == 1;
      float out[n];
      const float* result = c.net(input);
      std::copy(result, result + n, out);
      float memoryNet[n] = {}, memoryWalk[n] = {}, targetsNet[n], targetsWalk[n];
      teacher::policyTargets(out, row, unmirrored, memoryNet, targetsNet);
      teacher::policyTargets(label, row, unmirrored, memoryWalk, targetsWalk);
      for (int i = 0; i < n; ++i) {
        const double e = targetsNet[i] - targetsWalk[i];
        ASSERT_TRUE(std::isfinite(e));
        sum += e * e;
        ++count;
      }
    }
    const double rms = std::sqrt(sum / count);
    if (report) std::printf("%s: RMS %.3f deg over %d cycles\n", c.name, rms, count / n);
    EXPECT_LT(rms, kBoundDegrees);
  }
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
