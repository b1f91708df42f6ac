#ifndef TOOLS_RUNNER_DATAOVERLAY_H
#define TOOLS_RUNNER_DATAOVERLAY_H

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "geometry/Resources.h"

// A data map made of another one plus the files of a folder: each file
// stands for the key of its path relative to the folder, replacing the
// embedded file of that key or adding it. Read once at start-up, so that a
// tuning loop tries candidate files without a rebuild.
class DataOverlay {
 public:
  // False, with the reason in `error`, when the folder or one of its files
  // cannot be read; the map is then the base map unchanged.
  bool load(const ResourceMap& base, const std::string& folder, std::string& error);

  const ResourceMap& map() const { return map_; }
  std::size_t replaced() const { return replaced_; }
  std::size_t added() const { return added_; }
  // Keys no embedded file has: the player reads them only where it asks for such a key, so a misplaced
  // candidate (a wrong relative path) shows here instead of silently changing nothing.
  const std::vector<std::string>& addedKeys() const { return addedKeys_; }

 private:
  std::deque<std::string> contents_;  // the map's bytes; a deque never moves them
  ResourceMap map_;
  std::size_t replaced_ = 0;
  std::size_t added_ = 0;
  std::vector<std::string> addedKeys_;
};

#endif
