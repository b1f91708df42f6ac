// The penalty build's own behaviour files: made by the motion generator, like the team's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "geometry/Resources.h"

namespace {

const std::string kSource = std::string(TEST_SOURCE_DIR) + "/..";

// The .xml files under dir, as paths relative to it.
void collect(const std::string& dir, const std::string& prefix, std::set<std::string>& names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (e->d_type == DT_DIR)
      collect(dir + "/" + n, prefix + n + "/", names);
    else if (n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0)
      names.insert(prefix + n);
  }
  closedir(d);
}

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  collect(dir, "", names);
  return names;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every behaviour file of the overlay is the generator's, byte for byte, and the generator writes no other.
TEST(PenaltyMotionData, GeneratorReproducesTheOverlay) {
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  char dir[] = "/tmp/motiongen_penalty_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = dir;
  const std::string command = "python3 '" + kSource + "/tools/movs/motiongen.py' --penalty-dir '" + out +
                              "/penalty' '" + out + "/movs' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::set<std::string> made = filesIn(out + "/penalty");
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(made, filesIn(kSource + "/data-penalty/movs"));
  for (const std::string& name : made)
    EXPECT_EQ(slurp(out + "/penalty/" + name), std::string(RESOURCES.at("movs/" + name).content()))
        << name << " differs from the generator's output";
  ASSERT_EQ(std::system(("rm -rf '" + out + "'").c_str()), 0);
}

}  // namespace
