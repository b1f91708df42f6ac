/*
 * Stores a skill's variables in fixed slots searched in order, and in a map once all 16 slots are
 * taken.
 */
#include "skills/Behavior.h"

float Behavior::getVar(const std::string& varName, float defaultValue) const {
  for (std::size_t i = 0; i < inPlaceCount; ++i)
    if (inPlace[i].first == varName) return inPlace[i].second;
  auto it = moreVars.find(varName);
  return it == moreVars.end() ? defaultValue : it->second;
}

// Both stores are searched before anything is added, so a name lives in one place and keeps one
// value.
void Behavior::setVar(const std::string& varName, float value) {
  for (std::size_t i = 0; i < inPlaceCount; ++i) {
    if (inPlace[i].first == varName) {
      inPlace[i].second = value;
      return;
    }
  }
  auto it = moreVars.find(varName);
  if (it != moreVars.end()) {
    it->second = value;
  } else if (inPlaceCount < kInPlaceVars) {
    inPlace[inPlaceCount].first.assign(varName);
    inPlace[inPlaceCount].second = value;
    ++inPlaceCount;
  } else {
    moreVars[varName] = value;
  }
}

void Behavior::clearVars() {
  // Old names stay in the slots but are ignored, since searches stop at this count.
  inPlaceCount = 0;
  moreVars.clear();
}
