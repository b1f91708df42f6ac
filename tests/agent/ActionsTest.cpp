/*
 * Checks the command texts that Actions builds, by reading what reaches the other end of a real
 * socket. Commands collect in one cycle message, Send passes it to the ServerComm singleton, and a
 * FakeServer receives it. That singleton outlives the tests, so SetUp connects it anew for each
 * one. The trainer tests add a second FakeServer, which Actions finds through the host and monitor
 * port in the WorldState singleton.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "agent/Actions.h"
#include "agent/ServerComm.h"
#include "geometry/Singleton.h"
#include "support/FakeServer.h"
#include "world/WorldState.h"

namespace {

using namespace std::chrono_literals;

// The position in this list is the joint index that moveJoint takes, and the expected texts rely
// on it: 0 is he1, 3 is rle1, 5 is rle2, 21 is rae4, 22 is lle7 and 23 is rle7, 24 names in all.
std::vector<std::string> effectorNames() {
  std::vector<std::string> names = {"he1", "he2"};
  for (int i = 1; i <= 6; ++i) {
    names.push_back("lle" + std::to_string(i));
    names.push_back("rle" + std::to_string(i));
  }
  for (int i = 1; i <= 4; ++i) {
    names.push_back("lae" + std::to_string(i));
    names.push_back("rae" + std::to_string(i));
  }
  names.push_back("lle7");
  names.push_back("rle7");
  return names;
}

// An Actions object whose agent link goes to a fake server.
class ActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Singleton<ServerComm>::getInstance().initialize("127.0.0.1", server.port());
    client = server.acceptClient();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use client without
    // checking it.
    ASSERT_GE(client, 0);
    actions.setRobot("nao/nao_hetero.rsg 4", effectorNames());
  }

  FakeServer server;
  int client = -1;
  Actions actions;
};

TEST_F(ActionsTest, EmptyCycleSendsSynAlone) {
  actions.Send();
  EXPECT_EQ(server.receiveMessage(client), "(syn)");
}

// setup() writes to the link directly: the cycle message stays empty, and the scene text arrives
// without a (syn) of its own.
TEST_F(ActionsTest, SceneMessageGoesOutAloneBeforeAnySyn) {
  actions.setup();
  EXPECT_EQ(actions.message(), "");
  actions.Send();
  EXPECT_EQ(server.receiveMessage(client), "(scene rsg/agent/nao/nao_hetero.rsg 4)");
  EXPECT_EQ(server.receiveMessage(client), "(syn)");
}

// Compares the exact text of one case at a time. Beam negates y, so y = 0 prints as -0, while
// Catch leaves y alone. Numbers have six significant digits, speeds that are NaN or infinite
// become 0, and joint indices outside 0 to 23 add nothing.
TEST_F(ActionsTest, CommandTexts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(Actions&)> issue;
    const char* text;
  };
  const Case cases[] = {
      {"init", [](Actions& a) { a.InitAgent("Tovarians", 7); }, "(init (unum 7) (teamname Tovarians))"},
      {"beam passer", [](Actions& a) { a.Beam(-10, 0, 0); }, "(beam -10 -0 0)"},
      {"beam kicker", [](Actions& a) { a.Beam(-0.32f, 0.52f, 66); }, "(beam -0.32 -0.52 66)"},
      {"beam vector", [](Actions& a) { a.BeamIn(Vector3f(1, 2, 30)); }, "(beam 1 -2 30)"},
      {"joint", [](Actions& a) { a.moveJoint(0, 0.5f); }, "(he1 0.5)"},
      {"six digits", [](Actions& a) { a.moveJoint(3, 1.23456789f); }, "(rle1 1.23457)"},
      {"small", [](Actions& a) { a.moveJoint(23, 0.00001f); }, "(rle7 1e-05)"},
      {"negative", [](Actions& a) { a.moveJoint(21, -3.25f); }, "(rae4 -3.25)"},
      {"nan speed", [nan](Actions& a) { a.moveJoint(1, nan); }, "(he2 0)"},
      {"infinite speed", [inf](Actions& a) { a.moveJoint(1, -inf); }, "(he2 0)"},
      {"twice", [](Actions& a) { a.moveJoint(0, 1); a.moveJoint(0, 2); }, "(he1 1)(he1 2)"},
      {"unknown joint", [](Actions& a) { a.moveJoint(-1, 1); a.moveJoint(24, 1); }, ""},
      {"catch keeps y", [](Actions& a) { a.Catch(1, 2, 3); }, "(catch 1 2 3)"},
      {"pass", [](Actions& a) { a.PassCommand(); }, "(pass)"},
      {"say", [](Actions& a) { a.Say("ab;'\"*CD9012345678_-"); }, "(say ab;'\"*CD9012345678_-)"},
      {"say refused", [](Actions& a) {
         // Refused are the empty text, spaces, parentheses, 21 characters, a control character and
         // non-ASCII bytes; the accepted text above has exactly 20 characters.
         a.Say("");
         a.Say("two words");
         a.Say("a(b");
         a.Say("a)b");
         a.Say(std::string(21, 'x'));
         a.Say("\x01");
         a.Say("\xc3\xa9");
       }, ""},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.issue(actions);
    EXPECT_EQ(actions.message(), c.text);
    // The cases share one Actions object, so each must start from an empty message.
    actions.cycleMessage.clear();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("joint"), std::string::npos);
  EXPECT_NE(err.find("say"), std::string::npos);
}

TEST_F(ActionsTest, SendClosesTheMessageAndClearsSpeeds) {
  actions.InitAgent("Test", 6);
  actions.moveJoint(5, 2.5f);
  actions.moveJoint(22, -1.0f);
  EXPECT_FLOAT_EQ(actions.jointSpeeds[5], 2.5f);
  EXPECT_FLOAT_EQ(actions.jointSpeeds[22], -1.0f);
  actions.Send();
  EXPECT_EQ(server.receiveMessage(client), "(init (unum 6) (teamname Test))(rle2 2.5)(lle7 -1)(syn)");
  EXPECT_EQ(actions.message(), "");
  ASSERT_EQ(actions.jointSpeeds.size(), 24u);
  for (float s : actions.jointSpeeds) EXPECT_EQ(s, 0.0f);
}

TEST_F(ActionsTest, OverlongCycleMessageSendsSynAlone) {
  testing::internal::CaptureStderr();
  // A command such as (lle1 1.5) has 10 characters, so 7000 of them make nearly 70,000. Send then
  // drops the whole text but still closes the cycle, and the next cycle works normally.
  for (int i = 0; i < 7000; ++i) actions.moveJoint(i % 24, 1.5f);
  actions.Send();
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(server.receiveMessage(client), "(syn)");
  EXPECT_EQ(actions.message(), "");
  actions.moveJoint(0, 1);
  actions.Send();
  EXPECT_EQ(server.receiveMessage(client), "(he1 1)(syn)");
}

TEST_F(ActionsTest, DecimalCommaLocaleChangesNothing) {
  // With a German locale the decimal separator is a comma, which would turn 0.5 into 0,5. The C
  // locale governs printf and the C++ global locale governs new streams, so both are switched.
  const char* name = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (name == nullptr) GTEST_SKIP() << "no German locale installed";
  try {
    // Throws if the C++ library does not know the name; the C locale still applies then.
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::exception&) {
  }
  actions.moveJoint(0, 0.5f);
  actions.Beam(-0.32f, 0.52f, 66);
  const std::string text = actions.message();
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "(he1 0.5)(beam -0.32 -0.52 66)");
}

// The trainer link goes to a fake monitor whose port the world state names.
class TrainerTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.host = "127.0.0.1";
    ws.monitorPort = monitor.port();
  }
  // The world state is shared by the whole process, so later tests need the usual host and port
  // back.
  void TearDown() override {
    WorldState& ws = Singleton<WorldState>::getInstance();
    ws.host = "localhost";
    ws.monitorPort = 3200;
  }
  FakeServer monitor;
};

TEST_F(TrainerTest, LinkIsOpenedByTheFirstTrainerCommandOnly) {
  actions.InitAgent("Test", 2);
  actions.Beam(1, 2, 3);
  actions.Send();
  ASSERT_TRUE(server.receiveMessage(client));
  EXPECT_FALSE(actions.monitorLinkOpen());
  EXPECT_FALSE(monitor.clientPending(100ms));

  // The trainer's Beam also converts the angle, to minus the angle minus 90: 0 goes out as -90 and
  // 90 as -180.
  actions.Beam(Vector3f(1, 2, 0.3f), 0);
  const int m = monitor.acceptClient();
  ASSERT_GE(m, 0);
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const std::string who = "(agent (unum " + std::to_string(ws.unum) + ") (team " + ws.getSide() + ") (move ";
  EXPECT_EQ(monitor.receiveMessage(m), who + "1 -2 0.3 -90))");
  actions.Beam(Vector3f(1, 2, 0.3f), 90);
  EXPECT_EQ(monitor.receiveMessage(m), who + "1 -2 0.3 -180))");
  actions.MoveBall(Vector3f(1, 2, 0.04f), Vector3f(0.5f, 0, -1));
  EXPECT_EQ(monitor.receiveMessage(m), "(ball (pos 1 -2 0.04) (vel 0.5 -0 -1))");
  EXPECT_EQ(actions.message(), "");  // trainer commands never enter the cycle message
  EXPECT_FALSE(monitor.clientPending(50ms));  // one link, kept
}

// Kill sends (killsim) and closes the link. Later trainer commands do not open it again by
// themselves, unlike the very first one.
TEST_F(TrainerTest, CommandsAfterKillAreDroppedUntilReconnect) {
  actions.Kill();
  const int m = monitor.acceptClient();
  ASSERT_GE(m, 0);
  EXPECT_EQ(monitor.receiveMessage(m), "(killsim)");
  EXPECT_TRUE(monitor.waitForClose(m, 2000ms));
  EXPECT_FALSE(actions.monitorLinkOpen());

  actions.MoveBall(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  actions.Beam(Vector3f(0, 0, 0), 0);
  EXPECT_FALSE(monitor.clientPending(100ms));

  actions.reconnectToMonitorServer();
  const int again = monitor.acceptClient();
  ASSERT_GE(again, 0);
  actions.MoveBall(Vector3f(3, -1, 0), Vector3f(0, 0, 0));
  EXPECT_EQ(monitor.receiveMessage(again), "(ball (pos 3 1 0) (vel 0 -0 0))");
}

// No trainer command came before, so close() has to open the trainer link itself to deliver
// (killsim).
TEST_F(TrainerTest, CloseEndsBothLinks) {
  actions.close();
  const int m = monitor.acceptClient();
  ASSERT_GE(m, 0);
  EXPECT_EQ(monitor.receiveMessage(m), "(killsim)");
  EXPECT_TRUE(monitor.waitForClose(m, 2000ms));
  EXPECT_TRUE(server.waitForClose(client, 2000ms));
}

}  // namespace
