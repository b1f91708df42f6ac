/*
 * Fills a name table with motions read from files and with sequences and aliases built on them.
 * load and own put each object into owned, while the table holds plain pointers, so several names
 * can share one object. Sequences find their parts through this manager only when they play.
 */
#include "skills/SkillsManager.h"

#include "geometry/Singleton.h"
#include "skills/MDLParser.h"
#include "skills/SequenceBehavior.h"
#include "skills/TimedBehavior.h"
#include "world/WorldState.h"

SkillsManager::SkillsManager() : SkillsManager(*agent::res) {}

// Only a reference to the map is kept, so it must outlive the manager.
SkillsManager::SkillsManager(const ResourceMap& data) : data(data) { initializeActions(); }

SkillsManager::~SkillsManager() = default;

Behavior* SkillsManager::getBehavior(std::string name) const {
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second;
}

// An existing name is redirected to the new object. An owned predecessor stays in owned, so
// pointers to it remain valid.
void SkillsManager::addBehavior(std::string name, Behavior* behavior) { registry[name] = behavior; }

void SkillsManager::addBehavior(Behavior* behavior) { registry[behavior->getName()] = behavior; }

Behavior* SkillsManager::addBehavior(std::string file) {
  Behavior* behavior = load(file);
  addBehavior(behavior);
  return behavior;
}

Behavior* SkillsManager::own(Behavior* behavior) {
  owned.emplace_back(behavior);
  return behavior;
}

Behavior* SkillsManager::load(const std::string& file) { return own(MDLParser::parse(data, file, true)); }

void SkillsManager::initializeActions() {
  addBehavior("movs/prepkick/RotateLeft.xml");
  addBehavior("movs/prepkick/RotateRight.xml");
  addBehavior("movs/prepkick/FrontWalkF.xml");
  addBehavior("movs/prepkick/FrontWalk.xml");
  addBehavior("movs/prepkick/FrontWalkS.xml");

  // The aliases copy pointers that are already registered, so the files above must be loaded
  // first.
  addBehavior("RotRight", getBehavior("RotateRight"));
  addBehavior("RotLeft", getBehavior("RotateLeft"));

  addBehavior(own(new SequenceBehavior("FrontF", {"FrontWalkF", "FrontWalkF", "FrontWalkF"}, this)));

  // A second copy of the motion, separate from the one registered as FrontWalk, so the timed
  // version does not share its playing state.
  Behavior* frontWalk = load("movs/prepkick/FrontWalk.xml");
  addBehavior("Front",
              own(new TimedBehavior(frontWalk->getName(), frontWalk, &Singleton<WorldState>::getInstance(), 1)));

  addBehavior(own(new SequenceBehavior("FrontS", {"FrontWalkS", "FrontWalkS", "FrontWalkS"}, this)));

  Behavior* kick = load("movs/kick/ThreeMeterKickRight.xml");
  // All four keys lead to one object, so starting it under one name restarts it for the others.
  for (const char* key : {"Kick3m", "Kick4m", "Kick5m", "Kick6m"}) addBehavior(key, kick);

  addBehavior("SideRight", load("movs/prepkick/SideRight.xml"));
  addBehavior(own(new SequenceBehavior("SideWalkRight", {"SideRight", "SideRight", "SideRight"}, this)));

  addBehavior("SideLeft", load("movs/prepkick/SideLeft.xml"));
  addBehavior(own(new SequenceBehavior("SideWalkLeft", {"SideLeft", "SideLeft", "SideLeft"}, this)));

  addBehavior("BackWalk", load("movs/prepkick/BackWalk.xml"));
  addBehavior(own(new SequenceBehavior("Back", {"BackWalk", "BackWalk", "BackWalk", "BackWalk"}, this)));
}
