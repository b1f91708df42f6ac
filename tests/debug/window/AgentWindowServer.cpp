// Scripted server for the status window's end-to-end check: listens on an
// ephemeral loopback port, feeds one recorded perception every 20 ms to the
// first player that connects and counts the cycle messages ("(syn)") it sends.
// Commands on standard input, one answer line each:
//   count          number of cycle messages so far
//   interval N     mean time in ms between the last N cycle messages
//   quit
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeServer.h"
#include "support/PerceptionFiles.h"

int main() {
  using clock = std::chrono::steady_clock;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  const std::vector<std::string> perceptions = readPerceptionFile("perceptions-type0.txt");
  if (perceptions.empty()) {
    std::printf("error no recorded perceptions\n");
    return 1;
  }
  FakeServer server;
  std::printf("port %d\n", server.port());

  const int client = server.acceptClient(std::chrono::milliseconds(20000));
  if (client < 0) {
    std::printf("error no player connected\n");
    return 1;
  }

  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<clock::time_point> syns;

  std::thread feeder([&] {
    auto next = clock::now();
    for (std::size_t i = 0; !stop; ++i) {
      if (!server.sendMessage(client, perceptions[i % perceptions.size()])) return;
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
    }
  });
  std::thread reader([&] {
    while (!stop) {
      auto payload = server.receivePayload(client, std::chrono::milliseconds(100));
      if (!payload) continue;
      if (payload->find("(syn)") != std::string::npos) {
        std::lock_guard<std::mutex> lock(mutex);
        syns.push_back(clock::now());
      }
    }
  });

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::lock_guard<std::mutex> lock(mutex);
    if (cmd == "count") {
      std::printf("count %zu\n", syns.size());
    } else if (cmd == "interval") {
      std::size_t n = 0;
      in >> n;
      if (n < 2 || syns.size() < n) {
        std::printf("interval none\n");
      } else {
        const double ms =
            std::chrono::duration<double, std::milli>(syns.back() - syns[syns.size() - n]).count() / (n - 1);
        std::printf("interval %.0f\n", ms);
      }
    } else if (cmd == "quit") {
      break;
    } else {
      std::printf("unknown %s\n", cmd.c_str());
    }
  }
  // The feeder may be blocked writing to a paused player; end without joining.
  std::printf("bye\n");
  std::fflush(stdout);
  std::_Exit(0);
}
