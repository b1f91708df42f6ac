/*
 * Plays the named behaviours in order, one execute per cycle. When the current one is finished,
 * the same call advances index, then initialises and runs the next, so no cycle is lost between
 * them. init rewinds to -1, the position before the first name.
 */
#include "skills/SequenceBehavior.h"

#include <cstdio>

#include "agent/SharedObjects.h"
#include "geometry/Singleton.h"
#include "skills/SkillsManager.h"

SequenceBehavior::SequenceBehavior(const std::string& name, std::vector<std::string> names, SkillsManager* registry)
    : Behavior(name), names(std::move(names)), registry(registry) {}

void SequenceBehavior::init() {
  index = -1;
  current = nullptr;
}

// An empty sequence has nothing to play and is finished at once.
bool SequenceBehavior::finished() { return names.empty() || index >= static_cast<int>(names.size()); }

void SequenceBehavior::execute() {
  SkillsManager& manager = registry != nullptr ? *registry : Singleton<SkillsManager>::getInstance();
  if (finished()) return;
  if (index >= 0) current = manager.getBehavior(names[index]);
  if (current != nullptr && !current->finished()) {
    current->execute();
    return;
  }
  // A name that is not found leaves current null, so the next call also arrives here and skips it.
  ++index;
  current = nullptr;
  if (finished()) return;
  current = manager.getBehavior(names[index]);
  if (current == nullptr) {
    // Standard output may carry the optimiser's reward; keep it clean then.
    if (agent::stdoutIsRewardChannel()) {
      std::fprintf(stderr, "sequence error %s\n", names[index].c_str());
    } else {
      std::fputs(("sequence error " + names[index]).c_str(), stdout);
      std::fflush(stdout);
    }
    return;
  }
  current->init();
  current->execute();
}
