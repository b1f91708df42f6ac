/*
 * Stores a name given at construction or set later, and lets a derived generator be deleted
 * through a base pointer.
 */
#ifndef SKILLS_GAITGENERATOR_H
#define SKILLS_GAITGENERATOR_H

#include <string>

// Named base of gait generators.
class GaitGenerator {
 public:
  explicit GaitGenerator(const std::string& name = std::string()) : name(name) {}
  virtual ~GaitGenerator() = default;

  void setName(const std::string& newName) { name = newName; }
  std::string getName() const { return name; }

 private:
  std::string name;
};

#endif
