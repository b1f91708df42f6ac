#ifndef SKILLS_BEHAVIOR_H
#define SKILLS_BEHAVIOR_H

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

// Base of every motion skill. The decision layer steers a running skill only
// through its named float variables; the agent runs the current skill by
// init() once when it becomes current, then execute() once per cycle, and
// leaves it after finished() returns true.
class Behavior {
 public:
  explicit Behavior(const std::string& name) : name(name) {}
  virtual ~Behavior() = default;

  // Only the expression-based oscillator behaviour reads text this way.
  virtual void parse(const std::string& /*text*/) {}
  virtual void init() = 0;
  virtual void execute() = 0;
  virtual bool finished() = 0;

  std::string getName() const { return name; }
  void setName(std::string newName) { name = std::move(newName); }

  // Absent variables read as the caller's default and are not created.
  float getVar(const std::string& varName, float defaultValue) const;
  void setVar(const std::string& varName, float value);
  void clearVars();

 protected:
  std::string name;
  float startTime = 0;
  std::size_t varCount() const { return inPlaceCount + moreVars.size(); }

 private:
  // A behaviour has a handful of short-named variables: kept in place so that setting one the
  // first time on the per-cycle path allocates nothing; any beyond go to the map.
  static constexpr std::size_t kInPlaceVars = 16;
  std::array<std::pair<std::string, float>, kInPlaceVars> inPlace;
  std::size_t inPlaceCount = 0;
  std::map<std::string, float> moreVars;
};

#endif
