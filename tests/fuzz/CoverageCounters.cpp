// Built without coverage hooks: naming the linker's bounds of the counter
// section in an instrumented unit upsets the fuzzer's own view of them.
#include <cstddef>
#include <cstdint>

extern "C" {
extern std::uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern std::uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

namespace fuzz {

std::uint8_t* coverageCounters() { return __start___sancov_cntrs; }

std::size_t coverageCounterCount() {
  if (!__start___sancov_cntrs || !__stop___sancov_cntrs) return 0;
  return static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
}

}  // namespace fuzz
