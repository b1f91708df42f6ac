#ifndef SKILLS_SEQUENCEBEHAVIOR_H
#define SKILLS_SEQUENCEBEHAVIOR_H

#include <string>
#include <vector>

#include "skills/Behavior.h"

class SkillsManager;

// Plays registered behaviours one after another by name. Each name is looked
// up anew every cycle, so the sequence follows changes of the registry.
class SequenceBehavior : public Behavior {
 public:
  // Without a registry the process-wide skills manager is used.
  SequenceBehavior(const std::string& name, std::vector<std::string> names, SkillsManager* registry = nullptr);

  void init() override;
  void execute() override;
  bool finished() override;

  const std::vector<std::string>& getNames() const { return names; }

 private:
  std::vector<std::string> names;
  int index = -1;
  Behavior* current = nullptr;
  SkillsManager* registry;
};

#endif
