/*
 * Writes a small folder to disk, lays it over a base ResourceMap and checks which keys are
 * replaced, added or kept. A file's path relative to the folder is its key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/runner/DataOverlay.h"

namespace {

namespace fs = std::filesystem;

const char kOld[] = "old";
const char kKept[] = "kept";

TEST(DataOverlay, FilesReplaceAndAddKeysByRelativePath) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("runner-overlay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "movs/type0/getup");
  std::ofstream(dir / "movs/type0/getup/GetupFront.xml") << "new bytes";
  // The explicit length of 3 keeps the 0 in the middle, where a plain literal would stop after the
  // a.
  std::ofstream(dir / "extra.txt") << std::string("a\0b", 3);

  // sizeof counts the literal's closing 0, the same layout that loaded files get.
  const ResourceMap base = {{"movs/type0/getup/GetupFront.xml", ResourceData{kOld, sizeof kOld}},
                            {"nao0.xml", ResourceData{kKept, sizeof kKept}}};
  DataOverlay overlay;
  std::string error;
  ASSERT_TRUE(overlay.load(base, dir.string(), error)) << error;
  const ResourceMap& m = overlay.map();
  EXPECT_EQ(overlay.replaced(), 1u);
  EXPECT_EQ(overlay.added(), 1u);
  EXPECT_EQ(overlay.addedKeys(), std::vector<std::string>{"extra.txt"});
  EXPECT_EQ(m.at("movs/type0/getup/GetupFront.xml").content(), "new bytes");
  // Like an embedded file: the bytes, then one added 0.
  EXPECT_EQ(m.at("movs/type0/getup/GetupFront.xml").size(), 10u);
  EXPECT_EQ(m.at("movs/type0/getup/GetupFront.xml").data()[9], '\0');
  EXPECT_EQ(m.at("extra.txt").content(), std::string("a\0b", 3));
  // Compares addresses, not text: an untouched entry still points at the base bytes.
  EXPECT_EQ(m.at("nao0.xml").data(), kKept);
  fs::remove_all(dir);
}

TEST(DataOverlay, MissingFolderLeavesTheBaseMap) {
  const ResourceMap base = {{"nao0.xml", ResourceData{kKept, sizeof kKept}}};
  DataOverlay overlay;
  std::string error;
  EXPECT_FALSE(overlay.load(base, "/nonexistent/runner-data", error));
  EXPECT_NE(error.find("/nonexistent/runner-data"), std::string::npos);
  EXPECT_EQ(overlay.map().size(), 1u);
}

}  // namespace
