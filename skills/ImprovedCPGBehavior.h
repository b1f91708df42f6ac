#ifndef SKILLS_IMPROVEDCPGBEHAVIOR_H
#define SKILLS_IMPROVEDCPGBEHAVIOR_H

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "geometry/Vector3f.h"
#include "skills/Behavior.h"
#include "skills/LuaSandbox.h"
#include "skills/PatternGenerator.h"
#include "skills/SlotBehavior.h"

// The expression texts of one joint's sine term.
struct PatternExpressionsCache {
  std::string amplitude;
  std::string period;
  std::string phase;
  std::string offset;
};

// Oscillator behaviour whose numbers are Lua expressions over named
// constants, read from an XML file on disk. Constants can be changed and the
// patterns re-evaluated; it then runs like CPGBehavior.
class ImprovedCPGBehavior : public Behavior {
 public:
  ImprovedCPGBehavior();
  explicit ImprovedCPGBehavior(const std::string& name);
  ~ImprovedCPGBehavior() override;
  ImprovedCPGBehavior(const ImprovedCPGBehavior&) = delete;
  ImprovedCPGBehavior& operator=(const ImprovedCPGBehavior&) = delete;

  // Reads the behaviour file at `path`; a broken file ends the process.
  void parse(const std::string& path) override;

  void initLua();
  void loadConstantValues();
  float processValue(std::string expression);
  void setConstant(std::string constantName, float value);
  void reloadExpressions();
  // Joints 1 to 21 only; takes ownership of the generator in every case.
  void setPattern(int joint, PatternGenerator<float, float>* generator, PatternExpressionsCache& cache, float kp,
                  float ki, float kd);
  void setDelta(float d) { delta = d; }

  void init() override;
  void execute() override;
  bool finished() override;

  static std::string getStringUntil(std::istringstream& stream, char delimiter);

  const std::map<int, PatternGenerator<float, float>*>& getPatterns() const { return patterns; }
  const std::map<int, PatternExpressionsCache>& getExpressions() const { return expressions; }
  const std::map<std::string, float>& getConstants() const { return constants; }
  float getDelta() const { return delta; }
  const SlotBehavior& getTransition() const { return transition; }
  const LuaSandbox& getInterpreter() const { return *interpreter; }

 private:
  void readPatterns(const std::string& text);
  PatternGenerator<float, float>* evaluate(const PatternExpressionsCache& cache);
  void buildTransition();

  std::map<int, PatternGenerator<float, float>*> patterns;
  std::map<int, Vector3f> gains;
  std::map<int, PatternExpressionsCache> expressions;
  float delta = 0;
  std::map<std::string, float> constants;
  std::unique_ptr<LuaSandbox> interpreter;
  SlotBehavior transition;
  float lastExecTime = 0;
};

#endif
