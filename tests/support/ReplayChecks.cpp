/*
 * Counts failed checks and turns the count into the process's exit status.
 */
#include "support/ReplayChecks.h"

#include <unistd.h>

#include <cstdio>

namespace testing_support {

void ReplayChecks::check(bool ok, const std::string& what, std::size_t line) {
  if (ok) return;
  // Counting goes on after printing stops.
  if (++failures_ <= 20) std::fprintf(stderr, "line %zu: %s\n", line + 1, what.c_str());
}

void ReplayChecks::exitChild() const {
  // _exit does not flush stdio, so buffered output would be lost.
  std::fflush(nullptr);
  _exit(failures_ == 0 ? 0 : 1);
}

}  // namespace testing_support
