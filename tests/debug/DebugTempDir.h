#ifndef TESTS_DEBUG_DEBUGTEMPDIR_H
#define TESTS_DEBUG_DEBUGTEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh directory under the system's temporary folder, removed with its
// contents when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "debugtest-XXXXXX").string();
    if (mkdtemp(&pattern[0])) dir_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

#endif
