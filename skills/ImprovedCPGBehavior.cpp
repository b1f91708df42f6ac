/*
 * Builds one sine generator per joint from text expressions and plays them against the world
 * clock. parse loads the constants into the Lua interpreter first, then evaluates the delta and
 * the patterns, and last builds a transition slot from the patterns. To change the motion later,
 * call setConstant and then reloadExpressions, which evaluates the stored texts again. init sets
 * the time origin that execute and finished measure from, so it has to run before them. The
 * generators in the pattern map are owned by this object.
 */
#include "skills/ImprovedCPGBehavior.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "agent/SharedObjects.h"
#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "geometry/XMLNode.h"
#include "physics/AgentModel.h"
#include "physics/JointControl.h"
#include "skills/CPGPatternDriver.h"
#include "skills/TextCursor.h"
#include "skills/XmlDocumentReader.h"
#include "world/WorldState.h"

namespace {

// Progress lines go to standard output, unless it carries the optimiser's
// reward; then they go to the error stream.
void say(const std::string& text) {
  std::FILE* out = agent::stdoutIsRewardChannel() ? stderr : stdout;
  std::fputs(text.c_str(), out);
  std::fflush(out);
}

std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

ImprovedCPGBehavior::ImprovedCPGBehavior() : Behavior(std::string()) { initLua(); }

ImprovedCPGBehavior::ImprovedCPGBehavior(const std::string& name) : Behavior(name) {
  initLua();
  // Null patterns are entered for all 22 ids, so code that walks the map has to expect null
  // entries.
  for (int id = 0; id <= 21; ++id) {
    patterns[id] = nullptr;
    gains[id] = Vector3f(-1, -1, -1);
  }
}

ImprovedCPGBehavior::~ImprovedCPGBehavior() {
  for (auto& entry : patterns) delete entry.second;
}

// A new interpreter starts without the constants; loadConstantValues has to run before an
// expression can use them.
void ImprovedCPGBehavior::initLua() {
  say("Improved CPG: Initializing Lua scripts engine.\n");
  interpreter.reset();
  interpreter = std::make_unique<LuaSandbox>();
}

void ImprovedCPGBehavior::loadConstantValues() {
  say("Improved CPG: Loading constants to Lua.\n");
  for (const auto& constant : constants) {
    interpreter->setGlobal(constant.first, constant.second);
    say("Improved CPG: Loaded constant \"" + constant.first + "=" + number(constant.second) + ".\n");
  }
}

float ImprovedCPGBehavior::processValue(std::string expression) {
  say("Improved CPG: Processing expression \"" + expression + "\".\n");
  LuaSandbox::Result result;
  float value = interpreter->evaluate(expression, &result);
  if (result == LuaSandbox::Result::NoValue)
    std::fprintf(stderr, "Improved CPG: expression \"%s\" gives no value; 0 is used.\n", expression.c_str());
  say("Improved CPG: Expression value: " + number(value) + ".\n");
  return value;
}

// Changes the map only. Lua sees the value after loadConstantValues, and the generators after
// reloadExpressions.
void ImprovedCPGBehavior::setConstant(std::string constantName, float value) {
  say("Improved CPG: Setting constant \"" + constantName + "\" to " + number(value) + ".\n");
  constants[constantName] = value;
}

// The delimiter is consumed but not returned. Without one, the rest of the text is returned and
// the stream is left at its end, which readPatterns uses to stop.
std::string ImprovedCPGBehavior::getStringUntil(std::istringstream& stream, char delimiter) {
  std::string text;
  char c;
  while (stream.get(c) && c != delimiter) text += c;
  return text;
}

// The caller receives ownership of the generator and passes it on to setPattern.
PatternGenerator<float, float>* ImprovedCPGBehavior::evaluate(const PatternExpressionsCache& cache) {
  float amplitude = processValue(cache.amplitude);
  float period = processValue(cache.period);
  float phase = processValue(cache.phase);
  float offset = processValue(cache.offset);
  auto* generator = new PatternGenerator<float, float>();
  generator->addTerm(new Sine(amplitude, period, phase, offset));
  return generator;
}

void ImprovedCPGBehavior::readPatterns(const std::string& text) {
  std::istringstream stream(text);
  // The text is a list such as "4:10 0.5 0 20;", which gives joint 4 amplitude 10, period 0.5,
  // phase 0 and offset 20. Expressions are split at white space, so none may contain a space. Text
  // after the last semicolon that has no colon ends the loop, and a last pattern without a
  // semicolon is still stored.
  while (!stream.eof()) {
    std::string jointText = getStringUntil(stream, ':');
    if (stream.eof()) {
      say("Improved CPG: Pattern loaded.\n");
      return;
    }
    if (jointText.empty()) std::fputs("Improved CPG: joint pattern parse error.\n", stderr);
    int joint = TextCursor::leadingInt(jointText);
    std::string patternText = getStringUntil(stream, ';');
    say("Improved CPG: reading pattern " + patternText + "\n");
    std::istringstream tokens(patternText);
    PatternExpressionsCache cache;
    tokens >> cache.amplitude >> cache.period >> cache.phase >> cache.offset;
    say("Improved CPG: Parsing Pattern Expression \n");
    setPattern(joint, evaluate(cache), cache, -1, -1, -1);
  }
}

void ImprovedCPGBehavior::parse(const std::string& path) {
  std::string error;
  std::unique_ptr<xmlDoc, DocFree> doc(XmlDocumentReader::readFile(path, error));
  if (!doc) {
    std::fprintf(stderr, "Cannot read behaviour file %s\n", path.c_str());
    std::fprintf(stderr, "Behaviour file %s: %s\n", path.c_str(), error.c_str());
    std::exit(1);
  }
  XMLNode root = XmlDocumentReader::requireRoot(doc.get(), {"ImprovedCPGBehavior"},
                                                "D1, skills/ImprovedCPGBehavior(74): Invalid file type %s\n");
  name = root.getAttributeValue("name");

  // Constants are collected in a pass of their own, so an expression may use one that stands later
  // in the file.
  for (XMLNode child = root.getChildren(); !(child == XMLNode()); child = child.getNext()) {
    if (child.getName() != "constant") continue;
    say("Improved CPG: processing constant\n");
    if (!child.hasAttribute("name") || !child.hasAttribute("value")) {
      std::fprintf(stderr, "ImprovedSlotBehavior %s: error loading constants.\n", name.c_str());
      std::exit(1);
    }
    // Constant values are read as plain numbers, not as Lua, and a repeated name keeps the last
    // one.
    constants[child.getAttributeValue("name")] = TextCursor::leadingFloat(child.getAttributeValue("value"));
  }
  loadConstantValues();

  for (XMLNode child = root.getChildren(); !(child == XMLNode()); child = child.getNext()) {
    std::string childName = child.getName();
    if (childName == "delta") {
      say("Improved CPG: processing delta\n");
      delta = processValue(child.getContent());
    } else if (childName == "patterns") {
      say("Improved CPG: processing pattern\n");
      readPatterns(child.getContent());
    }
  }
  buildTransition();
}

void ImprovedCPGBehavior::buildTransition() {
  std::vector<Joint*> joints;
  std::vector<float> angles;
  AgentModel& model = Singleton<AgentModel>::getInstance();
  for (const auto& entry : patterns) {
    // joints and angles are filled in step, so skipping an empty pattern keeps the indices
    // matched.
    if (entry.second == nullptr) continue;
    joints.push_back(model.getJoint(entry.first));
    angles.push_back(entry.second->sum(0.02f, 1.0f));
  }
  transition.setSineCorrection(true);
  transition.addSlot(joints, angles, 0.2f, "slot", 0.1f, 0.0f, 0.0f);
}

void ImprovedCPGBehavior::reloadExpressions() {
  loadConstantValues();
  for (auto& entry : expressions) {
    // setPattern assigns to a key that exists already, which leaves the iteration over the map
    // valid.
    PatternExpressionsCache cache = entry.second;
    setPattern(entry.first, evaluate(cache), cache, -1, -1, -1);
  }
}

void ImprovedCPGBehavior::setPattern(int joint, PatternGenerator<float, float>* generator,
                                     PatternExpressionsCache& cache, float kp, float ki, float kd) {
  if (joint < 1 || joint > 21) {
    delete generator;
    return;
  }
  PatternGenerator<float, float>*& slot = patterns[joint];
  // Setting the same generator again must not delete it, or the map would keep a freed pointer.
  if (slot != generator) delete slot;
  slot = generator;
  gains[joint] = Vector3f(kp, ki, kd);
  expressions[joint] = cache;
}

void ImprovedCPGBehavior::init() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  startTime = ws.clockTime;
  ws.cpgStartTime = startTime;
  Singleton<JointControl>::getInstance().resetPID();
  transition.init();
}

void ImprovedCPGBehavior::execute() {
  const float clock = Singleton<WorldState>::getInstance().clockTime;
  // A second call at the same clock time returns without driving the joints.
  if (clock == lastExecTime) return;
  CPGPatternDriver::drive(patterns, gains, clock - startTime, *this);
  lastExecTime = clock;
}

// With a start at 10 and a delta of 1.5 this turns true at 11.5.
bool ImprovedCPGBehavior::finished() {
  return Singleton<WorldState>::getInstance().clockTime - startTime >= delta;
}
