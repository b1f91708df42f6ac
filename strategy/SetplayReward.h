#ifndef STRATEGY_SETPLAYREWARD_H
#define STRATEGY_SETPLAYREWARD_H

#include <memory>
#include <string>
#include <unordered_map>

class WorldState;

// Scores one run of a set play for an outside optimiser.
class SetplayReward {
 public:
  using Parameters = std::unordered_map<std::string, std::string>;

  explicit SetplayReward(const Parameters& parameters) : parameters(parameters) {}
  virtual ~SetplayReward() = default;

  // Reads the parameters the reward needs.
  virtual void init() {}
  // The current value; updates the run state from the world first.
  virtual float getReward(WorldState& ws) = 0;
  const Parameters& getParameters() const { return parameters; }

  // The reward named in a declaration file, initialised; only "Goal" is known.
  static std::unique_ptr<SetplayReward> getSetplayReward(const std::string& name, const Parameters& parameters);

 protected:
  Parameters parameters;
};

#endif
