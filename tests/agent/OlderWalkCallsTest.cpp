// The agent's older walking calls: which behaviour they may take over from.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "agent/TovAgentH.h"
#include "skills/OmniWalkPrevCtrl.h"
#include "skills/OmniWalkZMP.h"
#include "skills/TFSWalk.h"
#include "skills/WalkEngine.h"
#include "support/FakeBehavior.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

namespace {

using agent::TovAgentH;

TovAgentH& walkingAgent() {
  static TovAgentH* agent = [] {
    static FakeServer* server = new FakeServer();
    static const std::vector<std::string> lines = readPerceptionFile("perceptions-type0.txt");
    std::thread serverSide([&] {
      const int c = server->acceptClient();
      if (c < 0) return;
      server->receiveMessage(c);
      server->sendMessage(c, withUnumAndTeam(lines.at(0), 7, "left"));
    });
    auto* a = new TovAgentH("nao0.xml", 0, "Test", 7, "127.0.0.1", server->port(), nullptr, false, "", "default");
    serverSide.join();
    return a;
  }();
  return *agent;
}

TEST(OlderWalkCallsTest, WalkCallsTakeOverOnlyFromFinishedBehaviours) {
  TovAgentH& a = walkingAgent();
  Behavior* saved = a.currentBehavior;
  FakeBehavior running("Getup", false);
  FakeBehavior done("Kick", true);

  a.currentBehavior = &running;
  a.TFSWalkCall(0.5f, 10);
  a.TFSWalkOmniCall(0.5f, 0.1f, 10);
  EXPECT_EQ(a.currentBehavior, &running);
  a.ZMPWalkOmniCallQAX(1, 0, 0, 0, 0, 0);
  a.ZMPWalkOmniCallHetro(1, 0, 0, 0, 0.02, 0.14);
  EXPECT_EQ(a.currentBehavior, &running);

  a.currentBehavior = &done;
  a.TFSWalkCall(0.5f, 10);
  EXPECT_EQ(a.currentBehavior, a.tfsWalk);

  // The kick-approach walk is interrupted even while running.
  a.currentBehavior = a.omniWalkPrevCtrl;
  if (a.omniWalkPrevCtrl != nullptr && !a.omniWalkPrevCtrl->finished()) {
    a.ZMPWalkOmniCallQAX(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(a.currentBehavior, a.walkEngine);
    a.currentBehavior = a.omniWalkPrevCtrl;
    a.ZMPWalkOmniCallHetro(1, 0, 0, 0, 0.02, 0.14);
    EXPECT_EQ(a.currentBehavior, a.omniWalkZMP);
  }
  a.currentBehavior = saved;
}

}  // namespace
