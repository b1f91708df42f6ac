// Whole-cycle cost over recorded games. Every perception goes through the live cycle's path
// (parse with the world update and localisation, think with the behaviours, effector message
// assembly) with the link closed after the start-up exchange, so no socket time is counted.
// Prints median, p90, p99, maximum and mean per-cycle time and allocations per cycle, per recording,
// for all cycles after the first 50 and for vision and non-vision cycles apart.
//
//   cycle_bench [--skip N] [--repeat N] [--slowest N] [--wall] [recording.txt type unum team ...]
//
// Times are this thread's CPU time (--wall: wall-clock time). --repeat N replays each recording N
// times and takes each cycle's least time, which removes most of what a loaded machine adds.
// --slowest N lists the N slowest cycles with the part spent in parsing and the world update.
//
// Without arguments it replays the recordings extracted from bench/recordings and the shared
// samples. Each replay runs in a child process: the agent and its world are process-wide.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "bench/support/LoopbackListener.h"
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
  explicit StartupPeer(std::string first) : first_(std::move(first)) { thread_ = std::thread([this] { serve(); }); }
  ~StartupPeer() { thread_.join(); }
  int port() const { return listener_.port(); }

 private:
  void serve() {
    const int fd = ::accept(listener_.fd(), nullptr, nullptr);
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
  LoopbackListener listener_;
  std::thread thread_;
};

// Per-cycle time: this thread's CPU time by default, so that time spent descheduled on a shared
// machine does not count; wall-clock time with --wall.
bool wallClock = false;

double nowUs() {
  timespec t{};
  clock_gettime(wallClock ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

struct Sample {
  double us;
  long allocs;
  double parseUs;  // of us: parse, world update and localisation
  size_t message;
  bool vision;
};

void printRow(const char* name, unsigned type, const char* kind, std::vector<Sample> s) {
  if (s.empty()) return;
  long allocs = 0, allocCycles = 0;
  for (const Sample& x : s) {
    allocs += x.allocs;
    allocCycles += x.allocs > 0;
  }
  std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.us < b.us; });
  auto at = [&s](double q) { return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))].us; };
  double sum = 0;
  for (const Sample& x : s) sum += x.us;
  std::printf("%-20s %4u %-7s %6zu %9.1f %9.1f %9.1f %9.1f %9.1f %10.3f %7ld\n", name, type, kind, s.size(), at(0.5),
              at(0.9), at(0.99), s.back().us, sum / static_cast<double>(s.size()),
              static_cast<double>(allocs) / static_cast<double>(s.size()), allocCycles);
}

bool writeAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = ::write(fd, c, n);
    if (w <= 0) return false;
    c += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Runs in a child process; writes the samples after the first `skip` cycles to fd.
int replay(const Recording& r, size_t skip, int fd) {
  std::vector<std::string> lines = readLines(r.file);
  if (lines.size() < skip + 2) return 1;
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
  std::vector<Sample> all;
  all.reserve(lines.size());
  for (size_t i = 1; i < lines.size(); ++i) {
    const long before = allocations.load(std::memory_order_relaxed);
    const double t0 = nowUs();
    // The live cycle: HumanoidAgent::runOneCycle with the message already received.
    text.assign(lines[i]);
    parser.parseMessage(text);
    const double tp = nowUs();
    a->think();
    a->sendCycleMessage();
    const double t1 = nowUs();
    if (i <= skip) continue;
    all.push_back(Sample{t1 - t0, allocations.load(std::memory_order_relaxed) - before, tp - t0, i,
                         lines[i].find("(See ") != std::string::npos});
  }
  const size_t n = all.size();
  return writeAll(fd, &n, sizeof n) && writeAll(fd, all.data(), n * sizeof(Sample)) ? 0 : 1;
}

// One replay in a child process; its samples, empty when it failed.
std::vector<Sample> replayInChild(const Recording& r, size_t skip) {
  int p[2];
  if (::pipe(p) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    // Quiet: the agent's own talk is not the report.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) std::_Exit(1);
    std::_Exit(replay(r, skip, p[1]));
  }
  ::close(p[1]);
  std::vector<Sample> s;
  size_t n = 0;
  std::string bytes;
  char buf[65536];
  for (ssize_t got; (got = ::read(p[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(got));
  ::close(p[0]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0 || bytes.size() < sizeof n) return {};
  std::memcpy(&n, bytes.data(), sizeof n);
  if (bytes.size() != sizeof n + n * sizeof(Sample)) return {};
  s.resize(n);
  std::memcpy(s.data(), bytes.data() + sizeof n, n * sizeof(Sample));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  size_t skip = 50, slowest = 0;
  int repeat = 1;
  std::vector<Recording> recordings;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    if (w == "--skip" && i + 1 < argc) {
      skip = static_cast<size_t>(std::atol(argv[++i]));
    } else if (w == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (w == "--wall") {
      wallClock = true;
    } else if (w == "--slowest" && i + 1 < argc) {
      slowest = static_cast<size_t>(std::atol(argv[++i]));
    } else if (i + 3 < argc) {
      recordings.push_back({w, static_cast<unsigned>(std::atoi(argv[i + 1])),
                            static_cast<unsigned>(std::atoi(argv[i + 2])), argv[i + 3]});
      i += 3;
    } else {
      std::fprintf(stderr, "usage: cycle_bench [--skip N] [--repeat N] [--slowest N] [--wall] [recording.txt type unum team ...]\n");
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
  std::printf("%-20s %4s %-7s %6s %9s %9s %9s %9s %9s %10s %7s\n", "recording", "type", "cycles", "n", "median_us",
              "p90_us", "p99_us", "max_us", "mean_us", "allocs/cyc", "alloc_n");
  std::fflush(stdout);
  int status = 0;
  for (const Recording& r : recordings) {
    // Per cycle the least over the repeats: what the cycle costs without the machine's other load.
    std::vector<Sample> best;
    for (int k = 0; k < repeat; ++k) {
      const std::vector<Sample> s = replayInChild(r, skip);
      if (s.empty() || (!best.empty() && s.size() != best.size())) {
        std::fprintf(stderr, "cycle_bench: %s failed\n", r.file.c_str());
        status = 1;
        best.clear();
        break;
      }
      if (best.empty()) {
        best = s;
        continue;
      }
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i].us < best[i].us) best[i] = s[i];
    }
    if (best.empty()) continue;
    std::vector<Sample> vision, plain;
    for (const Sample& x : best) (x.vision ? vision : plain).push_back(x);
    std::string name = r.file.substr(r.file.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
    printRow(name.c_str(), r.robotType, "all", best);
    printRow(name.c_str(), r.robotType, "vision", vision);
    printRow(name.c_str(), r.robotType, "plain", plain);
    std::sort(best.begin(), best.end(), [](const Sample& a, const Sample& b) { return a.us > b.us; });
    for (size_t k = 0; k < slowest && k < best.size(); ++k)
      std::printf("  slow: message %zu (%s) %.1f us, parse and world update %.1f us\n", best[k].message + 1,
                  best[k].vision ? "vision" : "plain", best[k].us, best[k].parseUs);
    std::fflush(stdout);
  }
  return status;
}
