#ifndef SKILLS_SKILLBASE_H
#define SKILLS_SKILLBASE_H

#include <string>

// Interface of a numbered skill; its number indexes skillsName.
class SkillBase {
 public:
  static const int NUMBER_OF_SKILLS = 28;
  static const std::string skillsName[NUMBER_OF_SKILLS];

  SkillBase() : state(0) {}
  virtual ~SkillBase() = default;

  virtual void perform() = 0;
  virtual int getSkillIndex() const = 0;

  // The name of this skill's number; empty for a number outside the table.
  std::string getName() const;

 protected:
  int state;
};

#endif
