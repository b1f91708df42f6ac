#ifndef GEOMETRY_RESOURCES_H
#define GEOMETRY_RESOURCES_H

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// One embedded data file: its bytes followed by one added 0 byte. The value may
// hold 0 bytes of its own, so its length is always size(), never strlen().
struct ResourceData {
  const char* bytes;
  std::size_t length;  // file size + 1

  const char* data() const { return bytes; }
  std::size_t size() const { return length; }
  std::string_view view() const { return std::string_view(bytes, length); }
  // The file's own bytes, without the added 0.
  std::string_view content() const { return std::string_view(bytes, length ? length - 1 : 0); }
};

using ResourceMap = std::map<std::string, ResourceData>;

// Every data file of the program, keyed by its path relative to the data root.
// Filled before main runs and never changed; a missing key throws
// std::out_of_range from at().
extern const ResourceMap RESOURCES;

namespace agent {
// The map every data file is read from: RESOURCES, unless a tool points it at
// an overlay of its own before it builds anything that reads data.
extern const ResourceMap* res;
}

#endif
