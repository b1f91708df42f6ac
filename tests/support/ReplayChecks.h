#ifndef TESTS_SUPPORT_REPLAYCHECKS_H
#define TESTS_SUPPORT_REPLAYCHECKS_H

#include <cstddef>
#include <string>

namespace testing_support {

// Checks of a recording replayed in a child process (a death-test body, so that the
// process-wide world state and body model start clean). A failed check prints its
// message line; the child's exit status says whether every check held.
class ReplayChecks {
 public:
  // `line` is the 0-based message index; printed 1-based. Only the first 20 failures print.
  void check(bool ok, const std::string& what, std::size_t line);
  int failures() const { return failures_; }
  // Ends the child: status 0 when every check held, else 1. Skips the parent's exit handlers.
  [[noreturn]] void exitChild() const;

 private:
  int failures_ = 0;
};

}  // namespace testing_support

#endif
