#ifndef SKILLS_CPGBEHAVIOR_H
#define SKILLS_CPGBEHAVIOR_H

#include <libxml/tree.h>

#include <map>
#include <string>

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"
#include "skills/PatternGenerator.h"
#include "skills/SlotBehavior.h"

// Oscillator motion: every driven joint follows a sum of sine terms of the
// time since init(), bent by the variables "AmpMod", "SteerAngle" and
// "Strength". It owns its generators.
class CPGBehavior : public Behavior {
 public:
  CPGBehavior();
  explicit CPGBehavior(const std::string& name);
  ~CPGBehavior() override;
  CPGBehavior(const CPGBehavior&) = delete;
  CPGBehavior& operator=(const CPGBehavior&) = delete;

  void parse(xmlDoc* doc);
  using Behavior::parse;

  // Joints 1 to 21 only; takes ownership of the generator in every case.
  void setPattern(int joint, PatternGenerator<float, float>* generator, float kp, float ki, float kd);
  void setDelta(float d) { delta = d; }

  void init() override;
  void execute() override;
  bool finished() override;

  const std::map<int, PatternGenerator<float, float>*>& getPatterns() const { return patterns; }
  const std::map<int, Vector3f>& getGains() const { return gains; }
  float getDelta() const { return delta; }
  const SlotBehavior& getTransition() const { return transition; }

 private:
  // Reads one element's pattern lines; returns false when it stopped on text
  // that breaks the grammar.
  bool readPatterns(const std::string& text);
  void buildTransition();

  std::map<int, PatternGenerator<float, float>*> patterns;
  std::map<int, Vector3f> gains;
  float delta = 0;
  SlotBehavior transition;
  float lastExecTime = 0;
};

#endif
