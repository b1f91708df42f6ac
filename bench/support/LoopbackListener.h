#ifndef BENCH_SUPPORT_LOOPBACKLISTENER_H
#define BENCH_SUPPORT_LOOPBACKLISTENER_H

// A TCP socket listening for one client on the loopback interface, at a port the system picks:
// where the benchmarks' stand-ins for the server wait for the agent.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int fd() const { return fd_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

#endif
