#ifndef SKILLS_SKILLSMANAGER_H
#define SKILLS_SKILLSMANAGER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "skills/Behavior.h"

// Registry of motion behaviours by name. Aliases share one object; the
// manager owns every behaviour it loads or builds itself and frees them at
// exit, while behaviours registered from outside stay the caller's.
class SkillsManager {
 public:
  SkillsManager();
  // Loads its behaviour files from the given data map instead of the program's.
  explicit SkillsManager(const ResourceMap& data);
  virtual ~SkillsManager();
  SkillsManager(const SkillsManager&) = delete;
  SkillsManager& operator=(const SkillsManager&) = delete;

  Behavior* getBehavior(std::string name) const;
  void addBehavior(std::string name, Behavior* behavior);
  void addBehavior(Behavior* behavior);
  Behavior* addBehavior(std::string file);
  void initializeActions();

  const std::map<std::string, Behavior*>& getRegistry() const { return registry; }

 private:
  Behavior* load(const std::string& file);
  Behavior* own(Behavior* behavior);

  const ResourceMap& data;
  std::map<std::string, Behavior*> registry;
  std::vector<std::unique_ptr<Behavior>> owned;
};

#endif
