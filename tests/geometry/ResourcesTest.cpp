/*
 * Looks up embedded files in the global resource map and reads one through a stream. Stored values
 * are the files' exact bytes followed by one extra zero, and that zero counts in the size. Keys
 * are plain strings with no path clean-up.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "geometry/ResourceStream.h"
#include "geometry/Resources.h"

namespace {

TEST(Resources, ValuesAreByteExactWithOneAddedZero) {
  struct Case {
    const char* key;
    std::string bytes;
  } cases[] = {
      {"fixtures/crlf.txt", std::string("line one\r\nline two\r\n")},
      {"fixtures/noeol.txt", std::string("no final line end")},
      {"fixtures/binary.bin", std::string("A\0B\0\0C", 6)},
  };
  for (const auto& c : cases) {
    const ResourceData& value = agent::res->at(c.key);
    // Sizes must match before the last byte is split off. The expected binary text is built with
    // an explicit length, because its inner zeros would otherwise end it early.
    ASSERT_EQ(value.size(), c.bytes.size() + 1) << c.key;
    EXPECT_EQ(std::string(value.data(), value.size() - 1), c.bytes) << c.key;
    EXPECT_EQ(value.data()[value.size() - 1], '\0') << c.key;
  }
}

TEST(Resources, KeysAreComparedExactly) {
  ASSERT_NE(agent::res->find("fixtures/crlf.txt"), agent::res->end());
  for (const char* key : {"Fixtures/crlf.txt", "./fixtures/crlf.txt", "fixtures//crlf.txt", "fixtures/crlf.txt ",
                          "/fixtures/crlf.txt", "fixtures", "README.md"}) {
    EXPECT_EQ(agent::res->find(key), agent::res->end()) << key;
  }
  EXPECT_THROW(agent::res->at("fixtures/missing.txt"), std::out_of_range);
}

TEST(Resources, MapIsFilledBeforeMain) {
  // The pointer is constant-initialised; the map is filled by static initialisation.
  EXPECT_EQ(agent::res, &RESOURCES);
  EXPECT_FALSE(RESOURCES.empty());
}

TEST(Resources, StreamReadsInPlaceIncludingTheAddedZero) {
  const ResourceData& value = agent::res->at("fixtures/crlf.txt");
  ResourceStream in(value);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // getline removes only the newline, so the carriage return stays in the line.
  EXPECT_EQ(line, "line one\r");
  in.seekg(0, std::ios::end);
  // The end position is 21: twenty bytes of text plus the added zero.
  EXPECT_EQ(static_cast<std::size_t>(in.tellg()), value.size());
}

}  // namespace
