/*
 * Builds both skills for each robot type, then runs only the sprint for 120 cycles. Construction
 * problems are detected from the text printed to standard output, while the motion is judged from
 * the joint speeds left in the shared Actions object. The robot must be loaded before the skills
 * are built, and the posture, sensor rates and own position must be set before init().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "support/RobotSetup.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

const std::string kPrefix = "skills/neuralEngine/";

}  // namespace

// The sprint and the run of robot types 0, 2 and 4 find all their embedded
// networks, and a sprint driven from its start posture sends finite speeds.
TEST(EmbeddedNetworks, SprintAndRunLoadAndSendFiniteSpeeds) {
  for (unsigned type : {0u, 2u, 4u}) {
    SCOPED_TRACE(type);
    testing_support::loadRobot(type);
    AgentModel& model = Singleton<AgentModel>::getInstance();
    testing::internal::CaptureStdout();
    std::unique_ptr<NeuralSprint> sprint(new NeuralSprint(kPrefix));
    std::unique_ptr<NeuralRun> run(new NeuralRun(kPrefix));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("WAS NOT FOUND!"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("NOT A VALID"), std::string::npos) << printed;

    // The histories are static, so without this reset one robot type would start with the values
    // left by the previous one.
    NeuralSprint::resetHistories();
    // Joints 2 to 21 take posture entries 0 to 19.
    for (int j = 2; j <= 21; ++j) model.getJoint(j)->angle = NeuralSprint::kPosture[j - 2];
    model.setGyroRate(Vector3f(0, 0, 0));
    model.setAccRate(Vector3f(0, 0, 9.81f));
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.getMe()->position = Vector3f(0, 0, 0.5f);
    ws.getMe()->orientation = 0;
    sprint->setVar("x", 5);
    sprint->setVar("y", 0);
    sprint->init();
    for (int c = 0; c < 120; ++c) {
      testing_support::takeCycleText();
      // The last 30 cycles, 90 to 119, cover the stopping phase.
      if (c == 90) sprint->setVar("stop", 1);
      sprint->execute();
      const std::vector<float>& speeds = Singleton<Actions>::getInstance().jointSpeeds;
      for (size_t j = 0; j < speeds.size(); ++j) ASSERT_TRUE(std::isfinite(speeds[j])) << "cycle " << c << " joint " << j;
    }
  }
}
