// Whole-cycle cost over recorded games. Every perception goes through the live cycle's path
// (parse with the world update and localisation, think with the behaviours, effector message
// assembly) with the link closed after the start-up exchange, so no socket time is counted.
// Prints median, p90, p99 and maximum per-cycle time and allocations per cycle, per recording,
// for all cycles after the first 50 and for vision and non-vision cycles apart.
//
//   cycle_bench [--skip N] [recording.txt type unum team ...]
//
// Without arguments it replays the recordings extracted from bench/recordings and the shared
// samples. Each recording runs in a child process: the agent and its world are process-wide.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/MessageParser.h"
#include "agent/ServerComm.h"
#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "bench/support/AllocationCounter.h"
#include "geometry/Singleton.h"

namespace {

struct Recording {
  std::string file;
  unsigned robotType;
  unsigned unum;
  std::string team;
};

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The shared samples start after the init exchange: their first message gets the player's
// number and side, as the server's first message carries them.
void addUnumAndTeam(std::string& m, unsigned unum) {
  if (m.find("(unum ") != std::string::npos) return;
  const size_t gs = m.find("(GS ");
  if (gs != std::string::npos) m.insert(gs + 4, "(unum " + std::to_string(unum) + ") (team left) ");
}

// Accepts the agent, answers its scene message with the recording's first message and then
// discards whatever the agent sends until it closes the link.
class StartupPeer {
 public:
  explicit StartupPeer(std::string first) : first_(std::move(first)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StartupPeer() {
    thread_.join();
    ::close(listenFd_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    char buf[65536];
    bool answered = false;
    for (;;) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r <= 0) break;
      if (!answered) {
        const uint32_t n = htonl(static_cast<uint32_t>(first_.size()));
        std::string framed(reinterpret_cast<const char*>(&n), 4);
        framed += first_;
        if (::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) < 0) break;
        answered = true;
      }
    }
    ::close(fd);
  }
  std::string first_;
  int listenFd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

struct Sample {
  double us;
  long allocs;
};

void printRow(std::FILE* out, const char* name, unsigned type, const char* kind, std::vector<Sample> s) {
  if (s.empty()) return;
  long allocs = 0, allocCycles = 0;
  for (const Sample& x : s) {
    allocs += x.allocs;
    allocCycles += x.allocs > 0;
  }
  std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.us < b.us; });
  auto at = [&s](double q) { return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))].us; };
  std::fprintf(out, "%-28s %4u %-7s %6zu %9.1f %9.1f %9.1f %9.1f %10.3f %7ld\n", name, type, kind, s.size(), at(0.5),
              at(0.9), at(0.99), s.back().us, static_cast<double>(allocs) / static_cast<double>(s.size()), allocCycles);
}

// Runs in a child process.
int replay(const Recording& r, size_t skip, std::FILE* out) {
  std::vector<std::string> lines = readLines(r.file);
  if (lines.size() < skip + 2) {
    std::fprintf(out, "cycle_bench: %s: too few messages\n", r.file.c_str());
    return 1;
  }
  addUnumAndTeam(lines[0], r.unum);
  agent::initGlobalVariables(false, false);
  agent::TovAgentH* a = nullptr;
  {
    StartupPeer peer(lines[0]);
    a = new agent::TovAgentH("nao" + std::to_string(r.robotType) + ".xml", r.robotType, r.team, r.unum,
                             "127.0.0.1", peer.port(), nullptr, false, "", "default");
    a->startupExchange();
    Singleton<ServerComm>::getInstance().closeConnection();
  }

  MessageParser parser;
  std::string text;
  text.reserve(ServerComm::kTextBufferSize);
  std::vector<Sample> all, vision, plain;
  all.reserve(lines.size());
  for (size_t i = 1; i < lines.size(); ++i) {
    const long before = allocations.load(std::memory_order_relaxed);
    const auto t0 = std::chrono::steady_clock::now();
    // The live cycle: HumanoidAgent::runOneCycle with the message already received.
    text.assign(lines[i]);
    parser.parseMessage(text);
    a->think();
    a->sendCycleMessage();
    const auto t1 = std::chrono::steady_clock::now();
    const Sample s{std::chrono::duration<double, std::micro>(t1 - t0).count(),
                   allocations.load(std::memory_order_relaxed) - before};
    if (i <= skip) continue;
    all.push_back(s);
    (lines[i].find("(See ") != std::string::npos ? vision : plain).push_back(s);
  }
  std::string name = r.file.substr(r.file.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
  printRow(out, name.c_str(), r.robotType, "all", all);
  printRow(out, name.c_str(), r.robotType, "vision", vision);
  printRow(out, name.c_str(), r.robotType, "plain", plain);
  std::fflush(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  size_t skip = 50;
  std::vector<Recording> recordings;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    if (w == "--skip" && i + 1 < argc) {
      skip = static_cast<size_t>(std::atol(argv[++i]));
    } else if (i + 3 < argc) {
      recordings.push_back({w, static_cast<unsigned>(std::atoi(argv[i + 1])),
                            static_cast<unsigned>(std::atoi(argv[i + 2])), argv[i + 3]});
      i += 3;
    } else {
      std::fprintf(stderr, "usage: cycle_bench [--skip N] [recording.txt type unum team ...]\n");
      return 2;
    }
  }
  if (recordings.empty()) {
    const std::string rec = RECORDINGS_DIR, samples = SAMPLES_DIR;
    recordings = {{rec + "/type0-field.txt", 0, 9, "Alpha"},
                  {rec + "/type2-field.txt", 2, 9, "Alpha"},
                  {rec + "/type4-field.txt", 4, 9, "Alpha"},
                  {rec + "/type4-keeper.txt", 4, 1, "Alpha"},
                  {samples + "/perceptions-type0.txt", 0, 9, "Test"},
                  {samples + "/perceptions-type4.txt", 4, 9, "Test"}};
  }
  std::printf("%-28s %4s %-7s %6s %9s %9s %9s %9s %10s %7s\n", "recording", "type", "cycles", "n", "median_us",
              "p90_us", "p99_us", "max_us", "allocs/cyc", "alloc_n");
  std::fflush(stdout);
  int status = 0;
  for (const Recording& r : recordings) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Quiet: the agent's own talk is not the report.
      std::FILE* out = ::fdopen(::dup(1), "w");
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr) || !out) std::_Exit(1);
      std::_Exit(replay(r, skip, out));
    }
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) {
      std::fprintf(stderr, "cycle_bench: %s failed\n", r.file.c_str());
      status = 1;
    }
  }
  return status;
}
