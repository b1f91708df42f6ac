/*
 * Loads an oscillator motion from XML, keeps one sine-sum generator per joint and plays it against
 * the world clock. parse() fills the pattern and gain maps and then builds the transition slot
 * from them. init() fixes the time origin that execute() and finished() measure from, so it has to
 * run before either. The joint targets are computed and committed by CPGPatternDriver.
 */
#include "skills/CPGBehavior.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/Sine.h"
#include "geometry/Singleton.h"
#include "geometry/XMLNode.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/CPGPatternDriver.h"
#include "skills/TextCursor.h"
#include "skills/XmlDocumentReader.h"
#include "world/WorldState.h"

CPGBehavior::CPGBehavior() : Behavior(std::string()) {}

// Ids 0 to 21 get an entry up front, so a joint without a pattern shows as null and loops over the
// map must skip nulls.
CPGBehavior::CPGBehavior(const std::string& name) : Behavior(name) {
  for (int id = 0; id <= 21; ++id) {
    patterns[id] = nullptr;
    gains[id] = Vector3f(-1, -1, -1);
  }
}

CPGBehavior::~CPGBehavior() {
  for (auto& entry : patterns) delete entry.second;
}

void CPGBehavior::parse(xmlDoc* doc) {
  XMLNode root =
      XmlDocumentReader::requireRoot(doc, {"CPGBehavior"}, "D1, skills/CPGBehavior(49): Invalid file type %s\n");
  name = root.getAttributeValue("name");
  for (XMLNode child = root.getChildren(); !(child == XMLNode()); child = child.getNext()) {
    std::string childName = child.getName();
    if (childName == "delta") {
      delta = TextCursor::leadingFloat(child.getContent());
    } else if (childName == "patterns") {
      readPatterns(child.getContent());
    }
  }
  // Must follow the loop, because it samples the generators that readPatterns() has stored.
  buildTransition();
}

// A line is a joint id, ':', then groups of four numbers. After a group, ';' ends the line and any
// other character, such as ',', announces a further term for the same joint.
bool CPGBehavior::readPatterns(const std::string& text) {
  TextCursor in(text);
  const char* problem = nullptr;
  while (problem == nullptr && !in.atEnd()) {
    int joint = 0;
    char c = 0;
    if (!in.readInt(joint) || !in.readChar(c) || c != ':') {
      problem = "a line does not start with a joint id and ':'";
      break;
    }
    auto* generator = new PatternGenerator<float, float>();
    bool complete = false;
    while (!complete) {
      float amplitude = 0, period = 0, phase = 0, offset = 0;
      if (!in.readFloat(amplitude) || !in.readFloat(period) || !in.readFloat(phase) || !in.readFloat(offset)) {
        problem = "a sine term is incomplete";
        break;
      }
      generator->addTerm(new Sine(amplitude, period, phase, offset));
      char separator = 0;
      if (!in.readChar(separator)) {
        // The text ended after a whole term: keep the line it closes.
        problem = "the last line lacks its ';'";
        complete = true;
      } else if (separator == ';') {
        complete = true;
      }
    }
    // This generator was not handed to setPattern(), so it is freed here. Lines stored earlier
    // stay in effect.
    if (!complete) {
      delete generator;
      break;
    }
    setPattern(joint, generator, -1, -1, -1);
  }
  if (problem != nullptr) {
    std::fprintf(stderr, "CPG behaviour %s: pattern text stops where %s\n", name.c_str(), problem);
    return false;
  }
  return true;
}

void CPGBehavior::buildTransition() {
  std::vector<Joint*> joints;
  std::vector<float> angles;
  AgentModel& model = Singleton<AgentModel>::getInstance();
  for (const auto& entry : patterns) {
    if (entry.second == nullptr) continue;
    joints.push_back(model.getJoint(entry.first));
    // The slot's target is each pattern's value at t = 0.02 with an amplitude factor of 1; joints
    // and angles must stay parallel.
    angles.push_back(entry.second->sum(0.02f, 1.0f));
  }
  transition.setSineCorrection(true);
  transition.addSlot(joints, angles, 0.2f, "slot", 0.1f, 0.0f, 0.0f);
}

void CPGBehavior::setPattern(int joint, PatternGenerator<float, float>* generator, float kp, float ki, float kd) {
  if (joint < 1 || joint > 21) {
    delete generator;
    return;
  }
  PatternGenerator<float, float>*& slot = patterns[joint];
  // Setting the generator that is already stored must not free it.
  if (slot != generator) delete slot;
  slot = generator;
  gains[joint] = Vector3f(kp, ki, kd);
}

void CPGBehavior::init() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  startTime = ws.clockTime;
  ws.cpgStartTime = startTime;
  Singleton<JointControl>::getInstance().resetPID();
  transition.init();
}

void CPGBehavior::execute() {
  const float clock = Singleton<WorldState>::getInstance().clockTime;
  // Drives at most once per clock value, so a repeated call in the same cycle commits nothing.
  if (clock == lastExecTime) return;
  CPGPatternDriver::drive(patterns, gains, clock - startTime, *this);
  lastExecTime = clock;
}

bool CPGBehavior::finished() {
  // With delta left at 0 this is true as soon as init() has run.
  return Singleton<WorldState>::getInstance().clockTime - startTime >= delta;
}
