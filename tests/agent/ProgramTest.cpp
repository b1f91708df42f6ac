// The built teamagent and the team scripts, run as child processes against the
// fake server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/AgentProcess.h"
#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

namespace {

using namespace std::chrono_literals;

// GTEST_SKIP returns from the function it stands in, so this macro has to be used directly in a
// test body. Inside a helper it would leave only the helper, and the test would run on.
#define REQUIRE_PROGRAM()                                                     \
  if (AgentProcess::teamagentPath().empty()) GTEST_SKIP() << "teamagent not built"

// A listener on 127.0.0.1:3200 (the default monitor port), when that port is free.
class MonitorPortWatch {
 public:
  // Binding fails when another process already holds the port, for example a running simulation
  // server. Then fd_ goes back to -1 and active() is false, so the caller leaves the monitor check
  // out instead of blaming the player for it.
  MonitorPortWatch() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a repeated test run bind again while connections from the run before still linger in
    // TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(3200);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(fd_, 4) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~MonitorPortWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool active() const { return fd_ >= 0; }
  // Never waits: poll() has a zero timeout. A client that connected earlier is still seen, because
  // the kernel keeps it in the listen queue until it is accepted. One call takes one connection
  // out of the queue. With fd_ at -1, poll() ignores the entry and the answer is false.
  bool anyoneConnected() {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) != 1) return false;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // The flags apply to the accepted socket, not to the listener. What keeps this call from
    // blocking is the poll() before it.
    const int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return false;
    ::close(c);
    return true;
  }

 private:
  int fd_ = -1;
};

// Plays a whole session in the order the player expects: scene request, first perception, init and
// beam, then one reply for each recorded message, and at last the loss of the connection. The
// monitor listener is opened before the player starts, so that a connection made at any time
// during the run is caught.
TEST(Program, PlaysTheRecordedMessagesAndEndsWhenTheServerCloses) {
  REQUIRE_PROGRAM();
  MonitorPortWatch monitor;
  const std::vector<std::string> messages = readPerceptionFile("perceptions-type0.txt");
  ASSERT_EQ(messages.size(), 300u);
  FakeServer server;
  AgentProcess player({"-t", "Test", "-u", "6", "-p", std::to_string(server.port())});
  const int c = server.acceptClient(10000ms);
  ASSERT_GE(c, 0) << player.err();

  const auto scene = server.receivePayload(c);
  ASSERT_TRUE(scene);
  // The scene text has 38 characters and the payload ends with a NUL, which receivePayload()
  // keeps, so 39 bytes arrive.
  EXPECT_EQ(scene->size(), 39u);
  EXPECT_EQ(*scene, std::string("(scene rsg/agent/nao/nao_hetero.rsg 0)") + '\0');

  // The first recorded message is used twice: here with uniform number and side put in, which
  // draws two replies (init, then beam), and again in the loop below just as it was recorded.
  server.sendMessage(c, withUnumAndTeam(messages[0], 6, "left"));
  EXPECT_EQ(server.receiveMessage(c), "(init (unum 6) (teamname Test))(syn)");
  // The passer's configured place; its y is written "-0.0" in the strategy file,
  // so the negated value may go out as "0".
  const std::string beam = server.receiveMessage(c).value_or("");
  EXPECT_TRUE(beam == "(beam -10 -0 0)(syn)" || beam == "(beam -10 0 0)(syn)") << beam;

  for (std::size_t i = 0; i < messages.size(); ++i) {
    ASSERT_TRUE(server.sendMessage(c, messages[i]));
    const auto reply = server.receiveMessage(c);
    ASSERT_TRUE(reply) << "no reply to message " << i << "\n" << player.err();
    ASSERT_GE(reply->size(), 5u);
    EXPECT_EQ(reply->substr(reply->size() - 5), "(syn)") << i;
    // The say message of the player's turn comes before the head command.
    const std::size_t head = reply->rfind("(say ", 0) == 0 ? reply->find(')') + 1 : 0;
    // The search begins at the expected place and must also end there, so a head command that
    // comes later in the reply does not pass.
    EXPECT_EQ(reply->find("(he1 ", head), head) << i << ": " << *reply;
    EXPECT_NE(reply->find(")(he2 "), std::string::npos) << i << ": " << *reply;
  }
  EXPECT_TRUE(server.noMessageFor(c, 100ms));  // exactly one reply per message

  server.closeClient(c);
  // Losing the server is an error exit: status 1 with a message on stderr, while stdout stays
  // empty for the whole session.
  const auto status = player.waitExit(2000ms);
  ASSERT_TRUE(status) << "still running 2 s after the server closed";
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(player.out(), "");
  EXPECT_NE(player.err().find("connection to the server lost"), std::string::npos) << player.err();
  if (monitor.active()) {
    EXPECT_FALSE(monitor.anyoneConnected());
  }
}

// Each case runs the real program beside a listening server, so the test can show that a bad
// command line, a help request or a missing robot file ends the program before it opens a
// connection.
TEST(Program, CommandLineErrorsStopBeforeConnecting) {
  REQUIRE_PROGRAM();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // expected in stderr; null: stderr empty
  };
  const Case cases[] = {
      {{"-t", "a(b"}, 2, "Invalid team name 'a(b'"},
      {{"-t"}, 2, "Missing value for option -t"},
      {{"-b", "1", "2"}, 2, "Missing value for option -b"},
      {{"-p", "70000"}, 2, "Invalid port '70000'"},
      {{"-u", "12"}, 2, "Invalid uniform number '12'"},
      {{"-help"}, 0, nullptr},
      {{"-delta", "0.05", "-help"}, 0, nullptr},
      {{"-r", "5"}, 1, "Missing robot file (nao5.xml)!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    FakeServer server;
    std::vector<std::string> args = c.args;
    // The server's port is put in front of the words under test, so a connection made by mistake
    // would reach this server and be noticed. The port case goes in alone, because its own "-p"
    // value is what is being tested.
    if (c.args.front() != "-p") {
      args = {"-p", std::to_string(server.port())};
      args.insert(args.end(), c.args.begin(), c.args.end());
    }
    AgentProcess player(args);
    const auto status = player.waitExit(10000ms);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, c.status) << player.err();
    EXPECT_EQ(player.out(), "");
    if (c.err) EXPECT_NE(player.err().find(c.err), std::string::npos) << player.err();
    else EXPECT_EQ(player.err(), "");
    // No waiting is needed: the process has already ended, so a connection it had made would be in
    // the queue by now.
    EXPECT_FALSE(server.clientPending(0ms));  // nothing connected
  }
}

// The "-x" is skipped, the first "-t" takes "-zz" as its value although it looks like an option,
// and the lone "Test" is skipped as well. The later "-t Test" replaces the name, which the init
// message then shows.
TEST(Program, UnknownWordsAreSkipped) {
  REQUIRE_PROGRAM();
  FakeServer server;
  AgentProcess player({"-x", "-t", "-zz", "Test", "-p", std::to_string(server.port()), "-t", "Test", "-u", "7"});
  const int c = server.acceptClient(10000ms);
  ASSERT_GE(c, 0) << player.err();
  ASSERT_TRUE(server.receiveMessage(c));
  // A message without uniform number or team is enough to draw the init reply; the number and name
  // in it come from the command line.
  server.sendMessage(c, "(time (now 1.00))");
  EXPECT_EQ(server.receiveMessage(c), "(init (unum 7) (teamname Test))(syn)");
  server.closeClient(c);
  EXPECT_EQ(player.waitExit(2000ms), 1);
}

// A file that can't be opened gives an empty string, which in the script test shows up as a wrong
// number of pids.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Polls up to 300 times, 10 ms apart, so for about 3 s. Signal 0 sends nothing and only asks
// whether the pid exists. A process that has ended but was not yet reaped by its parent still
// exists for kill(), so state 'Z' in /proc counts as gone too.
bool processGone(pid_t pid) {
  for (int i = 0; i < 300; ++i) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold blanks or ')', so the last ')' is
    // the one to look for. In "42 (agent) Z 1" it is at 9 and the state letter at 11.
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The steps build on each other: the second start has to come while the first team is still
// running, and the pids have to be read before stop.sh, which removes their file.
TEST(Scripts, StartAndStopATeam) {
  REQUIRE_PROGRAM();
  // mkdtemp() writes the final name into this array, so it can't be a pointer to a literal.
  char dirTemplate[] = "/tmp/teamscripts-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string scripts = std::string(TEST_SOURCE_DIR) + "/../scripts/";
  const std::vector<std::string> env = {"PLAYERS=2", "ROBOT_TYPES=0 4", "TEAMAGENT=" + AgentProcess::teamagentPath()};
  auto runScript = [&](const std::string& script, std::vector<std::string> args) {
    // With "bash -c", the first word after the command becomes $0, here the directory, and the
    // rest becomes "$@", the script and its arguments. The cd makes the script's relative run/ and
    // logs/ paths land in the temporary directory, and exec lets the script take over the process
    // the test waits for.
    std::vector<std::string> all = {"-c", "cd \"$0\" && exec bash \"$@\"", dir, scripts + script};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<AgentProcess>(all, "/bin/bash", env);
  };

  FakeServer server;
  const std::string port = std::to_string(server.port());
  auto start = runScript("start.sh", {"127.0.0.1", port, "ScriptTeam"});
  std::vector<std::string> scenes;
  for (int i = 0; i < 2; ++i) {
    const int c = server.acceptClient(10000ms);
    ASSERT_GE(c, 0) << start->err();
    scenes.push_back(server.receiveMessage(c).value_or(""));
  }
  // The two players connect in no fixed order, so their scene requests are sorted before they are
  // compared with types 0 and 4.
  std::sort(scenes.begin(), scenes.end());
  EXPECT_EQ(scenes[0], "(scene rsg/agent/nao/nao_hetero.rsg 0)");
  EXPECT_EQ(scenes[1], "(scene rsg/agent/nao/nao_hetero.rsg 4)");
  // The start script ends by itself while its players go on running.
  EXPECT_EQ(start->waitExit(10000ms), 0) << start->err();

  const std::string pidFile = dir + "/run/ScriptTeam.pids";
  std::istringstream pidText(slurp(pidFile));
  std::vector<pid_t> pids;
  for (pid_t p; pidText >> p;) pids.push_back(p);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_TRUE(std::ifstream(dir + "/logs/ScriptTeam-1.log").good());

  auto again = runScript("start.sh", {"127.0.0.1", port, "ScriptTeam"});
  // A timeout is turned into 0 here, so a script that hangs fails the check just like one that
  // reports success.
  EXPECT_NE(again->waitExit(10000ms).value_or(0), 0);
  EXPECT_NE(again->err().find("already running"), std::string::npos) << again->err();
  EXPECT_FALSE(server.clientPending(200ms));

  auto stop = runScript("stop.sh", {"ScriptTeam"});
  EXPECT_EQ(stop->waitExit(10000ms), 0) << stop->err();
  for (pid_t p : pids) EXPECT_TRUE(processGone(p)) << p;
  EXPECT_FALSE(std::ifstream(pidFile).good());

  auto bad = runScript("start.sh", {"127.0.0.1", port, "Bad Team"});
  EXPECT_EQ(bad->waitExit(10000ms), 2);
  // The lambda above passes the same environment on every call, so another ROBOT_TYPES needs a
  // call of its own. In this form $1 is the script and its arguments are written into the command
  // string.
  auto types = std::make_unique<AgentProcess>(
      std::vector<std::string>{"-c", "cd \"$0\" && exec bash \"$1\" 127.0.0.1 3100 T", dir, scripts + "start.sh"},
      "/bin/bash", std::vector<std::string>{"PLAYERS=1", "ROBOT_TYPES=3", "TEAMAGENT=" + AgentProcess::teamagentPath()});
  EXPECT_EQ(types->waitExit(10000ms), 2);
  EXPECT_NE(types->err().find("robot type 3"), std::string::npos);

  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
