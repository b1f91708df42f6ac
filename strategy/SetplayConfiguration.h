#ifndef STRATEGY_SETPLAYCONFIGURATION_H
#define STRATEGY_SETPLAYCONFIGURATION_H

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "strategy/SetplayReward.h"

class WorldState;

// The tunable numbers of a set play, kept in an embedded declaration file
// (name, parameters with their counts, reward, players) and a definition file
// (the values). The set play confirms every declared item against what its
// code expects before the values are loaded; any disagreement is an error.
class SetplayConfiguration {
 public:
  // Reads "setplays/declaration/<name>.xml" and creates the reward; a missing
  // file ends the process with status 1.
  explicit SetplayConfiguration(const std::string& name);
  ~SetplayConfiguration();
  SetplayConfiguration(const SetplayConfiguration&) = delete;
  SetplayConfiguration& operator=(const SetplayConfiguration&) = delete;

  void expectName(const std::string& name);
  void expectParameter(const std::string& name, unsigned count);
  void expectPlayer(int number);
  // Requires every declared item confirmed, then reads the definition file.
  void loadParameters();

  float getParameter(const std::string& name, unsigned index);
  float getX(const std::string& name) { return getParameter(name, 0); }
  float getY(const std::string& name) { return getParameter(name, 1); }
  float getZ(const std::string& name) { return getParameter(name, 2); }
  std::vector<float>& getParameters(const std::string& name) { return parameters[name]; }
  void setParameters(const std::string& name, unsigned count);
  void setRewardParameter(const std::string& name, const std::string& value) { rewardParameters[name] = value; }
  void setName(const std::string& name) { declaredName = name; }
  void setReward(const std::string& name) { rewardName = name; }
  float getReward(WorldState& ws) { return reward->getReward(ws); }

  static void setHighLevelSkillToOptimize(const std::string& name) { highLevelSkillToOptimize = name; }
  bool isBeingOptimized() const { return configurationName == highLevelSkillToOptimize; }

  void parseDeclarationElements(xmlNode* node);
  void parseDefinitionElements(xmlNode* node);

  // Name of the set play an outside optimiser tunes; empty when none is.
  static std::string highLevelSkillToOptimize;

 private:
  // The parsed document of an embedded file; exits with status 1 when the
  // file is missing, throws when it has no root.
  xmlDoc* readDocument(const std::string& file, const char* missingFormat);
  [[noreturn]] void fail(const std::string& file, const std::string& what) const;

  std::string configurationName;
  std::string declaredName;
  std::string declarationFile;
  std::string definitionFile;
  std::unordered_map<std::string, std::vector<float>> parameters;
  std::vector<std::string> uncheckedParameters;
  std::vector<int> uncheckedPlayers;
  std::string rewardName;
  std::unique_ptr<SetplayReward> reward;
  SetplayReward::Parameters rewardParameters;
  unsigned definitionParameterCount = 0;
  std::string currentParameter;
  unsigned currentValueIndex = 0;
};

#endif
