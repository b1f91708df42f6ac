// The agent's per-cycle decision step over recorded perceptions, with heap
// allocations per call. Parsing happens outside the timed part; no socket is
// read or written while timing.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/MessageParser.h"
#include "agent/TovAgentH.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "skills/OmniWalkZMP.h"
#include "strategy/Setplay.h"
#include "strategy/Strategy.h"
#include "world/Ball.h"
#include "world/GameState.h"
#include "world/Player.h"
#include "world/WorldState.h"
#include "bench/support/AllocationCounter.h"

namespace {

// Times the agent's decision calls on worlds set from recorded messages or by hand, and counts the
// heap allocations made inside the timed calls. thePlayer() builds a single agent against
// OneShotServer, which answers its start-up with the first recorded message. The benchmarks share
// that agent and the singletons, so each one resets the fields it depends on before a call. An
// empty recording has to be caught before thePlayer() is reached, because its first message is
// needed there.
std::vector<std::string> readLines(const std::string& name) {
  std::vector<std::string> lines;
  // A file that cannot be opened leaves the list empty, which the benchmarks report as having no
  // recorded messages.
  std::ifstream in(std::string(SAMPLES_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    // Removed before the empty check, so that a blank line with a Windows ending is dropped as
    // well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Plays the server's part of the start-up on an ephemeral loopback port:
// takes the scene message and answers with one message.
class OneShotServer {
 public:
  explicit OneShotServer(std::string first) : first(std::move(first)) {
    listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname below reads back which one it
    // took.
    addr.sin_port = 0;
    bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listenFd, 1);
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // Started last: the socket already listens and the port is known, so a client can connect as
    // soon as the constructor returns.
    worker = std::thread([this] { serve(); });
  }
  ~OneShotServer() {
    // join() may already have been called, and joining a thread twice is an error. The client
    // descriptor is looked at after the worker has ended, so no lock is needed.
    if (worker.joinable()) worker.join();
    if (clientFd >= 0) close(clientFd);
    close(listenFd);
  }
  void join() { worker.join(); }
  int port = 0;

 private:
  void serve() {
    clientFd = accept(listenFd, nullptr, nullptr);
    if (clientFd < 0) return;
    char buffer[256];
    // The bytes are discarded; their arrival is just the signal to answer.
    if (read(clientFd, buffer, sizeof buffer) <= 0) return;  // the scene message
    std::string framed(4, '\0');
    // The frame starts with the payload length as four big-endian bytes: 300 bytes of text give 00
    // 00 01 2C.
    const uint32_t n = htonl(static_cast<uint32_t>(first.size()));
    framed.replace(0, 4, reinterpret_cast<const char*>(&n), 4);
    framed += first;
    if (write(clientFd, framed.data(), framed.size()) < 0) return;
  }

  std::string first;
  int listenFd = -1;
  int clientFd = -1;
  std::thread worker;
};

const std::vector<std::string>& recording() {
  // Read once, on first use, and shared by the benchmarks from then on.
  static const std::vector<std::string> lines = readLines("perceptions-type0.txt");
  return lines;
}

// One agent for every benchmark of this program, as in the player.
agent::TovAgentH* thePlayer() {
  // A function static, so the agent is built on the first call and reused later. It is never
  // deleted and lives until the program ends.
  static agent::TovAgentH* a = [] {
    // The server lives just for the agent's construction. When the lambda returns its sockets are
    // closed, and the agent carries on without a peer.
    OneShotServer server(recording().front());
    auto* made = new agent::TovAgentH("nao0.xml", 0, "Test", 6, "127.0.0.1", server.port, nullptr, false, "",
                                      "default");
    // Waits until the worker has finished its part of the start-up.
    server.join();
    return made;
  }();
  return a;
}

void BM_Think(benchmark::State& state) {
  const std::vector<std::string>& lines = recording();
  if (lines.empty()) {
    state.SkipWithError("no recorded messages");
    return;
  }
  agent::TovAgentH* player = thePlayer();
  // Static, because the library may call this function several times with different iteration
  // counts, and the parser's state should carry over.
  static MessageParser parser;
  Actions& actions = Singleton<Actions>::getInstance();

  // Warm every buffer once over the whole recording.
  for (const std::string& m : lines) {
    parser.parseMessage(m);
    player->think();
    actions.cycleMessage.clear();
  }

  std::size_t i = 0;
  long counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Parsing happens while the timer is paused, so its time and its allocations stay out of the
    // result.
    parser.parseMessage(lines[i]);
    actions.cycleMessage.clear();
    // Wraps to the first message at the end of the recording, so iterations can outnumber the
    // messages.
    if (++i == lines.size()) i = 0;
    // Taken after parsing and compared right after think(), so the difference covers the decision
    // step and not the setup.
    const long before = allocations.load();
    state.ResumeTiming();
    player->think();
    state.PauseTiming();
    counted += allocations.load() - before;
    state.ResumeTiming();
  }
  // kAvgIterations divides the total by the number of iterations, giving allocations per call.
  state.counters["allocs/think"] =
      benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_Think);

// The field player's decision in play on, once as the player that plays the
// ball (approaching it for a kick) and once as one that takes its position.
void fieldPlayerCycle(benchmark::State& state, bool active) {
  if (recording().empty()) {
    state.SkipWithError("no recorded messages");
    return;
  }
  agent::TovAgentH* player = thePlayer();
  WorldState& ws = Singleton<WorldState>::getInstance();
  Actions& actions = Singleton<Actions>::getInstance();
  // Run before each call, because the behaviour may change the world and the agent. Without it,
  // later iterations would measure a different situation.
  auto setScene = [&] {
    ws.gameState->playMode = GameState::PLAY_ON;
    ws.setplayRunning = false;
    Player* me = ws.getMe();
    me->position = Vector3f(2, 1, 0.45f);
    me->orientation = 10;
    ws.myPosition = Vector(2, 1);
    // The ball lies 0.6 m ahead and 0.2 m to the side of the player, about 0.63 m away.
    ws.ball->position = Vector3f(2.6f, 1.2f, 0.04f);
    // The final position equals the present one and the velocity is zero, so the ball counts as
    // resting.
    ws.ball->finalPosition = ws.ball->position;
    ws.ball->velocity = Vector3f(0, 0, 0);
    ws.ballPosition = Vector(2.6f, 1.2f);
    // Picks a number that differs from the player's own: 3 when it is number 2, otherwise 2.
    const int other = ws.unum == 2 ? 3 : 2;
    // These rankings decide the role under test. For a player numbered 6, the active case puts 6
    // first, the other puts 2 first, and both put 4 second.
    ws.closestToBall[0] = ws.fastestToBall[0] = active ? ws.unum : other;
    ws.secondClosestToBall[0] = ws.fastestToBall[1] = other == 2 ? 4 : 5;
    Singleton<AgentModel>::getInstance().agentState = 0;
    // Starts each call from the walking behaviour, whatever the previous call switched to.
    player->currentBehavior = player->omniWalkZMP;
  };
  // A few untimed rounds let buffers reach their working size before allocations are counted.
  for (int i = 0; i < 5; ++i) {
    setScene();
    player->BehaveNormalPlayer();
    actions.cycleMessage.clear();
  }
  long counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setScene();
    actions.cycleMessage.clear();
    const long before = allocations.load();
    state.ResumeTiming();
    player->BehaveNormalPlayer();
    state.PauseTiming();
    counted += allocations.load() - before;
    state.ResumeTiming();
  }
  state.counters["allocs/cycle"] =
      benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}

void BM_FieldPlayerActive(benchmark::State& state) { fieldPlayerCycle(state, true); }
void BM_FieldPlayerPositioning(benchmark::State& state) { fieldPlayerCycle(state, false); }

BENCHMARK(BM_FieldPlayerActive);
BENCHMARK(BM_FieldPlayerPositioning);

// One handler call on a world set up by `prepare` before every iteration,
// with the allocations of the timed call counted.
template <class Prepare, class Call>
void handlerCycles(benchmark::State& state, Prepare prepare, Call call) {
  if (recording().empty()) {
    state.SkipWithError("no recorded messages");
    return;
  }
  agent::TovAgentH& a = *thePlayer();
  // Each pair of prepare and call types instantiates this template separately, so each has its own
  // parser.
  static MessageParser parser;
  // Fills the world from a real message first; prepare then overwrites just the fields its scene
  // needs.
  parser.parseMessage(recording().front());
  Actions& actions = Singleton<Actions>::getInstance();
  // Uses the same prepare and call order as the timed loop, so first-time allocations fall outside
  // the count.
  for (int warm = 0; warm < 50; ++warm) {
    prepare(a);
    call(a);
    actions.cycleMessage.clear();
  }
  long counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(a);
    actions.cycleMessage.clear();
    const long before = allocations.load();
    state.ResumeTiming();
    call(a);
    state.PauseTiming();
    counted += allocations.load() - before;
    state.ResumeTiming();
  }
  state.counters["allocs/cycle"] =
      benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}

// Places the keeper in front of its goal with the ball 6.3 m away along x, from -14.3 to -8. The
// shot flag changes nothing but the ball's final position.
void keeperWorld(agent::TovAgentH& a, bool shot) {
  WorldState& ws = Singleton<WorldState>::getInstance();
  ws.gameState->playMode = GameState::PLAY_ON;
  ws.gameTime = 50;
  ws.getMe()->position = Vector3f(-14.3f, 0.2f, 0.45f);
  ws.getMe()->inclinationFront = ws.getMe()->inclinationSide = 0;
  ws.feetCenter = Vector(-14.3f, 0.2f);
  ws.ball->position = Vector3f(-8, 1, 0);
  // A rolling ball crossing the goal mouth, or one at rest.
  ws.ball->finalPosition = shot ? Vector3f(-17, -0.5f, 0) : Vector3f(-8, 1, 0);
  ws.distanceToBall = 6.3f;
  // Puts the behaviour back to calibration and clears the stopped one, so a dive or walk chosen in
  // one iteration does not carry into the next.
  a.currentBehavior = a.calibration;
  a.stoppedBehavior = nullptr;
}

void BM_GoalieShot(benchmark::State& state) {
  // The ball's path runs from (-8, 1) to a final point at (-17, -0.5), passing the keeper's x of
  // -14.3.
  handlerCycles(state, [](agent::TovAgentH& a) { keeperWorld(a, true); },
                [](agent::TovAgentH& a) { a.BehaveGoalie(); });
}

void BM_GoalieNoShot(benchmark::State& state) {
  // The final position equals the present one, so this measures the keeper's cycle without a shot
  // to answer.
  handlerCycles(state, [](agent::TovAgentH& a) { keeperWorld(a, false); },
                [](agent::TovAgentH& a) { a.BehaveGoalie(); });
}

void BM_BeforeKickOff(benchmark::State& state) {
  handlerCycles(
      state,
      [](agent::TovAgentH& a) {
        WorldState& ws = Singleton<WorldState>::getInstance();
        ws.gameState->playMode = GameState::BEFORE_KICKOFF;
        ws.gameTime = 0;
        a.currentBehavior = a.zeroKick;
      },
      [](agent::TovAgentH& a) {
        // The strategy reads a world that has to be filled in first, and the behaviour follows its
        // decision. All three steps count towards the timed call.
        a.FillInWSforStrategy();
        a.strategy->CallStrategy();
        a.BehaveBeforeKickOff();
      });
}

// Our kick-off with the strategy's choice of set play, played by a participant.
void BM_SetplayCycle(benchmark::State& state) {
  handlerCycles(
      state,
      [](agent::TovAgentH& a) {
        WorldState& ws = Singleton<WorldState>::getInstance();
        ws.gameState->playMode = GameState::OUR_KICKOFF;
        ws.gameTime = 0;
        // Cleared so that each iteration begins from the choice of a set play rather than in the
        // middle of one.
        ws.setplayRunning = false;
        ws.ball->position = Vector3f(0, 0, 0);
        a.currentBehavior = a.calibration;
        // The selection counts from 1, so the list size names the last set play, the fallback when
        // this player takes part in none.
        a.strategy->selectedSetPlay = static_cast<int>(a.setplays.size());
        // There is no early exit, so the last match wins. With three set plays and the player in
        // the first two, the value goes 3, 1, 2.
        for (std::size_t i = 0; i < a.setplays.size(); ++i)
          if (a.setplays[i]->isParticipant(ws.unum)) a.strategy->selectedSetPlay = static_cast<int>(i) + 1;
      },
      [](agent::TovAgentH& a) { a.BehavePlayOn(); });
}

BENCHMARK(BM_GoalieShot);
BENCHMARK(BM_GoalieNoShot);
BENCHMARK(BM_BeforeKickOff);
BENCHMARK(BM_SetplayCycle);

}  // namespace

BENCHMARK_MAIN();
