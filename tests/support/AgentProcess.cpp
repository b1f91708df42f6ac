/*
 * Runs a child with empty standard input and its two output streams sent to temporary files, which
 * can be read back even while it runs. Whichever of waitExit, running or kill reaps the child
 * stores the decoded status in status_. Later calls look there first, so a pid is not waited for
 * or signalled again after it was reaped.
 */
#include "support/AgentProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// mkstemp creates the file and writes the chosen name over the X's, so it needs a writable,
// NUL-terminated buffer. The result is empty on failure.
std::string makeTempFile(const char* tag) {
  std::string path = std::string("/tmp/agentproc-") + tag + "-XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return std::string(buf.data());
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child ended by SIGKILL (9) gives 128 + 9 = 137.
int decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string AgentProcess::teamagentPath() {
#ifdef TEAMAGENT_PATH
  return TEAMAGENT_PATH;
#else
  return std::string();
#endif
}

AgentProcess::AgentProcess(const std::vector<std::string>& args, const std::string& program,
                           const std::vector<std::string>& env) {
  outPath_ = makeTempFile("out");
  errPath_ = makeTempFile("err");
  // pid_ stays -1 here, so started() is false and the other calls have no child to act on.
  if (program.empty() || outPath_.empty() || errPath_.empty()) return;
  // Everything the child needs is prepared before fork.
  std::vector<std::string> argv0{program};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to argv0's strings, which must stay unchanged until execv.
  for (auto& a : argv0) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Close-on-exec drops these descriptors in the new program, while the copies dup2 makes on 0, 1
  // and 2 stay open.
  const int outFd = ::open(outPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const int errFd = ::open(errPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // putenv keeps the pointer itself; the strings live on in the child's memory until execv.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    ::execv(argv[0], argv.data());
    // _exit skips the exit handlers and stream buffers inherited from the parent. A failed execv
    // shows up as status 127.
    _exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  ::close(nullFd);
}

AgentProcess::~AgentProcess() {
  kill();
  if (!outPath_.empty()) ::unlink(outPath_.c_str());
  if (!errPath_.empty()) ::unlink(errPath_.c_str());
}

std::optional<int> AgentProcess::waitExit(ms timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = decode(st);
      return status_;
    }
    // Tested after the poll, so a zero time-out still looks once.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(ms(5));
  }
  // This stores a status, so a later call returns it although this one returns nothing.
  kill();
  return std::nullopt;
}

bool AgentProcess::running() {
  if (status_ || pid_ <= 0) return false;
  int st = 0;
  if (::waitpid(pid_, &st, WNOHANG) == pid_) {
    status_ = decode(st);
    return false;
  }
  return true;
}

// Blocks until the child is reaped, which leaves no zombie behind.
void AgentProcess::kill() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    status_ = decode(st);
  }
}

std::string AgentProcess::out() const { return slurp(outPath_); }
std::string AgentProcess::err() const { return slurp(errPath_); }
