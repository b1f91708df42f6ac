#ifndef TESTS_FUZZ_FUZZSUPPORT_H
#define TESTS_FUZZ_FUZZSUPPORT_H

// Helpers shared by the fuzz targets: fuzz bytes as an embedded data file, and
// a forked child for readers that end the process on a broken file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Resources.h"

extern "C" {
void __sanitizer_set_death_callback(void (*callback)(void));
void __sanitizer_set_report_fd(void* fd);
}

namespace fuzz {

// The coverage counters of this program (CoverageCounters.cpp).
std::uint8_t* coverageCounters();
std::size_t coverageCounterCount();

// Puts bytes in place of an embedded file for the life of the object. The map
// is const, but its entries live in nodes of their own that are not const
// objects, so a reader that looks a key up finds the fuzz bytes.
class ScopedResource {
 public:
  ScopedResource(const std::string& key, const std::uint8_t* data, std::size_t size)
      : entry(const_cast<ResourceData&>(RESOURCES.at(key))), saved(entry), bytes(data, data + size) {
    bytes.push_back(0);  // like every embedded file
    entry = ResourceData{bytes.data(), bytes.size()};
  }
  ~ScopedResource() { entry = saved; }
  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;

 private:
  ResourceData& entry;
  ResourceData saved;
  std::vector<char> bytes;
};

// libFuzzer writes its crash-, leak-, timeout-, oom- and slow-unit- files into the
// current directory unless given a place: without an -artifact_prefix or
// -exact_artifact_path of the caller's they go to FUZZ_ARTIFACTS_DIR in the build
// tree. Call from LLVMFuzzerInitialize, which runs before libFuzzer reads its flags.
inline void keepArtifactsInBuildTree(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
        std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0)
      return;
  static std::string flag = std::string("-artifact_prefix=") + FUZZ_ARTIFACTS_DIR + "/";
  std::error_code ignored;
  std::filesystem::create_directories(FUZZ_ARTIFACTS_DIR, ignored);
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
}

// Exit statuses of the child, other than the reader's own 0 and 1.
constexpr int kSanitizerReport = 86;

namespace detail {
inline int& counterPipe() {
  static int fd = -1;
  return fd;
}
inline int& exitMarker() {
  static int status = 0;
  return status;
}
// The child's counters go back to the parent so that the fuzzer sees the
// coverage of the child as its own.
inline void sendCounters() {
  const int fd = counterPipe();
  if (fd < 0) return;
  const std::uint8_t* p = coverageCounters();
  std::size_t left = coverageCounterCount();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  counterPipe() = -1;
}
inline void childExits() {
  sendCounters();
  ::_exit(exitMarker());
}
inline void childDied() { ::_exit(kSanitizerReport); }
}  // namespace detail

// Runs `reader` in a forked child, whose output is discarded except for
// sanitizer reports. The child may return or call exit(1) (a reader's reply to
// a broken file); a sanitizer report, a signal or any other status aborts the
// fuzzer, which then keeps the input as a crash. `parentSide` runs in the
// parent while the child lives (to feed it, for example).
inline void runForked(const std::function<void()>& reader, const std::function<void()>& parentSide = {}) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::close(pipeFds[0]);
    detail::counterPipe() = pipeFds[1];
    const int report = ::dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(report)));
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    __sanitizer_set_death_callback(detail::childDied);
    // exit(1) runs this before anything the parent registered.
    detail::exitMarker() = 1;
    std::atexit(detail::childExits);
    reader();
    detail::exitMarker() = 0;
    std::exit(0);
  }
  ::close(pipeFds[1]);
  if (parentSide) parentSide();
  std::uint8_t* counters = coverageCounters();
  const std::size_t count = coverageCounterCount();
  std::vector<std::uint8_t> child(count);
  std::size_t got = 0;
  while (got < count) {
    // The fuzzer's timer interrupts calls here now and then.
    const ssize_t n = ::read(pipeFds[0], child.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(pipeFds[0]);
  for (std::size_t i = 0; i < got; ++i)
    if (child[i] > counters[i]) counters[i] = child[i];
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)) return;
  if (WIFSIGNALED(status))
    std::fprintf(stderr, "fuzz: reader child ended by signal %d\n", WTERMSIG(status));
  else
    std::fprintf(stderr, "fuzz: reader child ended with status %d\n", WEXITSTATUS(status));
  std::abort();
}

}  // namespace fuzz

#endif
