// Cost of the per-cycle effector message and of the framed link on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "agent/Actions.h"
#include "agent/ServerComm.h"
#include "bench/support/LoopbackListener.h"
#include "geometry/Singleton.h"

namespace {

// A loopback peer: accepts one client, then either discards everything or
// answers every framed message with a framed reply of the same length.
class Peer {
 public:
  // The thread starts in the constructor body, when the listener and the atomics already exist,
  // because serve() uses them at once.
  explicit Peer(bool echo) : echo_(echo) { thread_ = std::thread([this] { serve(); }); }
  ~Peer() {
    // The order matters: the flag ends the loop, shutdown wakes a blocked read, and the descriptor
    // is closed after the join so the thread cannot use a closed one. A client must have connected
    // before this, since shutdown acts on the accepted socket.
    stop_ = true;
    ::shutdown(fd_.load(), SHUT_RDWR);
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return listener_.port(); }

 private:
  // A stream read may deliver fewer bytes than asked for, so this loops until n have arrived. A
  // closed connection or an error gives false.
  bool readAll(char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t r = ::read(fd_, p, n);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  void serve() {
    fd_ = ::accept(listener_.fd(), nullptr, nullptr);
    // Room for the 4-byte length and up to 69996 bytes of payload.
    std::vector<char> buf(70000);
    while (!stop_) {
      if (!echo_) {
        if (::read(fd_, buf.data(), buf.size()) <= 0) return;
        continue;
      }
      uint32_t n = 0;
      if (!readAll(reinterpret_cast<char*>(&n), 4)) return;
      const std::size_t len = ntohl(n);
      if (!readAll(buf.data() + 4, len)) return;
      // The length goes back in the network byte order it came in, so the reply is framed like the
      // request and leaves in one send.
      std::memcpy(buf.data(), &n, 4);
      if (::send(fd_, buf.data(), len + 4, MSG_NOSIGNAL) <= 0) return;
    }
  }
  bool echo_;
  LoopbackListener listener_;
  // Written by the serving thread and read by the destructor's thread, hence atomic.
  std::atomic<int> fd_{-1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Yields 2 + 12 + 8 + 2 = 24 names, matching the 24 joints the benchmarks move. The position in
// this list is the joint index, so the order counts.
std::vector<std::string> names() {
  std::vector<std::string> n = {"he1", "he2"};
  for (int i = 1; i <= 6; ++i) {
    n.push_back("lle" + std::to_string(i));
    n.push_back("rle" + std::to_string(i));
  }
  for (int i = 1; i <= 4; ++i) {
    n.push_back("lae" + std::to_string(i));
    n.push_back("rae" + std::to_string(i));
  }
  n.push_back("lle7");
  n.push_back("rle7");
  return n;
}

void BM_CycleMessageAssembleAndSend(benchmark::State& state) {
  Peer peer(false);
  Singleton<ServerComm>::getInstance().initialize("127.0.0.1", peer.port());
  Actions& actions = Singleton<Actions>::getInstance();
  actions.setRobot("nao/nao_hetero.rsg 0", names());
  float speed = 0.123456f;
  for (auto _ : state) {
    for (int j = 0; j < 24; ++j) actions.moveJoint(j, speed * static_cast<float>(j - 12));
    actions.Send();
    // The speed drifts so that the joint values change from cycle to cycle.
    speed += 0.001f;
  }
  Singleton<ServerComm>::getInstance().closeConnection();
}
BENCHMARK(BM_CycleMessageAssembleAndSend);

void BM_CycleMessageAssembleOnly(benchmark::State& state) {
  Actions actions;
  actions.setRobot("nao/nao_hetero.rsg 0", names());
  float speed = 0.123456f;
  for (auto _ : state) {
    for (int j = 0; j < 24; ++j) actions.moveJoint(j, speed * static_cast<float>(j - 12));
    benchmark::DoNotOptimize(actions.message().data());
    // Nothing is sent here, so the message has to be emptied by hand or it would grow with each
    // iteration.
    actions.cycleMessage.clear();
    speed += 0.001f;
  }
}
BENCHMARK(BM_CycleMessageAssembleOnly);

void BM_ServerCommRoundTrip2k(benchmark::State& state) {
  Peer peer(true);
  ServerComm comm;
  comm.initialize("127.0.0.1", peer.port());
  // The echoing peer returns the same length, so one iteration carries 2047 characters each way.
  const std::string text(2047, 'x');
  for (auto _ : state) {
    // Send and receive alternate strictly: the peer answers one message with one reply, so none
    // pile up.
    comm.send(text);
    benchmark::DoNotOptimize(comm.receive());
  }
  comm.closeConnection();
}
BENCHMARK(BM_ServerCommRoundTrip2k);

}  // namespace

BENCHMARK_MAIN();
