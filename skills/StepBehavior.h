#ifndef SKILLS_STEPBEHAVIOR_H
#define SKILLS_STEPBEHAVIOR_H

#include <libxml/tree.h>

#include <string>
#include <utility>
#include <vector>

#include "skills/Behavior.h"

// Plays steps of joint targets with speed limits; a step ends when every joint
// is within its tolerance, or 2 s after it began. Timed by the game clock.
class StepBehavior : public Behavior {
 public:
  struct Step {
    float wait = -1;  // seconds before the targets apply; -1 none
    float mode = 0;   // 0 PID commit, otherwise the fast controller
    float pow = 100;
    float addPow = 0.05f;
    float tolerance = 1.5f;
    std::vector<std::pair<int, float>> moves;
    std::vector<std::pair<int, float>> speeds;
  };

  StepBehavior();
  explicit StepBehavior(const std::string& name);

  void parse(xmlDoc* doc);
  using Behavior::parse;

  void addStep(float wait, float mode, float tolerance, float pow, float addPow);
  void addMove(int step, int joint, float angle, float speed);

  void init() override;
  void execute() override;
  bool finished() override;

  const std::vector<Step>& getSteps() const { return steps; }
  int getCurrentStep() const { return currentStep; }

 private:
  // Reads one element's step text; returns false when it stopped on text that
  // breaks the grammar.
  bool readSteps(const std::string& text);

  std::vector<Step> steps;
  int currentStep = 0;
  float stepStartTime = 0;
  float stepApplyTime = 0;
  float lastExecTime = 0;
  bool finishReported = false;
};

#endif
