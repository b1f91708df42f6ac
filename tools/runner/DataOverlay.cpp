/*
 * Builds the merged map in local variables and hands it to the members only after the whole folder
 * has been read, so a failure midway leaves the plain copy of the base set at the top.
 */
#include "tools/runner/DataOverlay.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

bool DataOverlay::load(const ResourceMap& base, const std::string& folder, std::string& error) {
  map_ = base;
  contents_.clear();
  replaced_ = added_ = 0;
  addedKeys_.clear();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "data folder '" + folder + "' is not a readable directory";
    return false;
  }
  ResourceMap result = base;
  std::deque<std::string> contents;
  std::size_t replaced = 0, added = 0;
  std::vector<std::string> addedKeys;
  fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      error = "cannot read '" + it->path().string() + "'";
      return false;
    }
    const std::string key = it->path().lexically_relative(folder).generic_string();
    bytes.push_back('\0');  // as the embedded files end
    contents.push_back(std::move(bytes));
    const std::string& stored = contents.back();
    // The size counts the added terminator: a 3-byte file is entered with size 4.
    auto [at, inserted] = result.insert_or_assign(key, ResourceData{stored.data(), stored.size()});
    (void)at;
    ++(inserted ? added : replaced);
    if (inserted) addedKeys.push_back(key);
  }
  // A failed increment ends the loop just as reaching the end does; ec tells the two apart.
  if (ec) {
    error = "cannot list '" + folder + "': " + ec.message();
    return false;
  }
  map_ = std::move(result);
  // Moving the deque keeps its strings in place, so the pointers held by the map stay valid.
  contents_ = std::move(contents);
  replaced_ = replaced;
  added_ = added;
  addedKeys_ = std::move(addedKeys);
  return true;
}
