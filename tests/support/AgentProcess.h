#ifndef TESTS_SUPPORT_AGENTPROCESS_H
#define TESTS_SUPPORT_AGENTPROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A child program (by default the built teamagent) with its standard output and
// error captured in files. Only this object's own child is ever signalled.
class AgentProcess {
 public:
  using ms = std::chrono::milliseconds;

  // Path of the built teamagent, empty when the build did not name one.
  static std::string teamagentPath();

  // Starts `program` with `args`; `env` entries ("NAME=value") are added to the
  // inherited environment.
  AgentProcess(const std::vector<std::string>& args, const std::string& program = teamagentPath(),
               const std::vector<std::string>& env = {});
  ~AgentProcess();
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // The exit status (128 + signal for a killed child), or nothing when the
  // child is still running after the time-out; it is then killed.
  std::optional<int> waitExit(ms timeout);
  bool running();
  void kill();

  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outPath_;
  std::string errPath_;
};

#endif
