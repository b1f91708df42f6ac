/*
 * Plays a list of slots, each holding joint targets and a duration, by steering the joints along a
 * sine curve towards them. parse loads the constants first, then fills the slots from the XML
 * tree, which stays in memory so that reloadExpressions can walk it again and overwrite the
 * numbers in place. init rewinds to the first slot and must run before each playback. execute then
 * advances once per clock time: it sets the targets, updates elapsed and moves to the next slot
 * when the duration has passed. Gains and start angles are kept per joint, not per slot.
 */
#include "skills/ImprovedSlotBehavior.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "agent/Actions.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/SlotBehavior.h"
#include "skills/TextCursor.h"
#include "skills/XmlDocumentReader.h"
#include "world/WorldState.h"

namespace {

// Used by execute for a joint whose stored kp is -1.
const float kDefaultKp = 0.456332326f;

}  // namespace

ImprovedSlotBehavior::ImprovedSlotBehavior() : ImprovedSlotBehavior(std::string()) {}

ImprovedSlotBehavior::ImprovedSlotBehavior(const std::string& name) : Behavior(name) {
  for (int id = 0; id <= 21; ++id) {
    gains[id] = Vector3f(-1, -1, -1);
    startAngles[id] = 0;
  }
  initLua();
}

ImprovedSlotBehavior::~ImprovedSlotBehavior() = default;

void ImprovedSlotBehavior::initLua() {
  interpreter.reset();
  interpreter = std::make_unique<LuaSandbox>();
}

void ImprovedSlotBehavior::loadConstantValues() {
  for (const auto& constant : constants) interpreter->setGlobal(constant.first, constant.second);
}

float ImprovedSlotBehavior::processValue(std::string expression) { return evaluate(expression); }

float ImprovedSlotBehavior::evaluate(const std::string& expression) {
  LuaSandbox::Result result;
  float value = interpreter->evaluate(expression, &result);
  if (result == LuaSandbox::Result::NoValue)
    std::fprintf(stderr, "ImprovedSlotBehavior %s: expression \"%s\" gives no value; 0 is used.\n", name.c_str(),
                 expression.c_str());
  return value;
}

// Stored only; the slots keep their numbers until reloadExpressions runs.
void ImprovedSlotBehavior::setConstant(std::string constantName, float value) { constants[constantName] = value; }

void ImprovedSlotBehavior::parse(const std::string& path, bool /*flag*/) {
  std::string error;
  // Kept as a member because root and the nodes reached from it point into this tree.
  document.reset(XmlDocumentReader::readFile(path, error));
  if (!document) {
    std::fprintf(stderr, "Cannot read behaviour file %s\n", path.c_str());
    std::fprintf(stderr, "Behaviour file %s: %s\n", path.c_str(), error.c_str());
    std::exit(1);
  }
  root = XmlDocumentReader::requireRoot(
      document.get(), {"ImprovedSlotBehavior", "ImprovedExpediteSlotBehavior", "ImprovedExpediteSlotBehavior2"},
      "D1, skills/ImprovedSlotBehavior(164): Invalid file type %s\n");
  const std::string type = root.getAttributeValue("type");
  // The attribute decides here, not the element name: every type except ImprovedSlotBehavior
  // starts its slots one cycle in, and ImprovedExpediteSlotBehavior2 also starts its curves from
  // recorded angles.
  if (type != "ImprovedSlotBehavior") expediteTime = kCycleSecondsFloat;
  if (type == "ImprovedExpediteSlotBehavior2") sineCorrection = true;
  name = root.getAttributeValue("name");

  for (XMLNode child = root.getChildren(); !(child == XMLNode()); child = child.getNext()) {
    if (child.getName() != "constant") continue;
    if (!child.hasAttribute("name") || !child.hasAttribute("value")) {
      std::fprintf(stderr, "ImprovedSlotBehavior %s: error loading constants.\n", name.c_str());
      std::exit(1);
    }
    constants[child.getAttributeValue("name")] = TextCursor::leadingFloat(child.getAttributeValue("value"));
  }
  loadConstantValues();

  // Counts slot elements alone, so that with an empty list at the start k is the index of the slot
  // just added.
  int k = 0;
  for (XMLNode slotNode = root.getChildren(); !(slotNode == XMLNode()); slotNode = slotNode.getNext()) {
    if (slotNode.getName() != "slot") continue;
    addSlot(slotNode.hasAttribute("delta") ? evaluate(slotNode.getAttributeValue("delta")) : 1000);
    for (XMLNode move = slotNode.getChildren(); !(move == XMLNode()); move = move.getNext()) {
      if (move.getName() != "move") continue;
      // A missing gain becomes -1, which execute replaces for kp and passes on as it is for ki and
      // kd.
      auto number = [&move](const char* attr) {
        return move.hasAttribute(attr) ? TextCursor::leadingFloat(move.getAttributeValue(attr)) : -1.0f;
      };
      int id = move.hasAttribute("id") ? TextCursor::leadingInt(move.getAttributeValue("id")) : 0;
      float angle = move.hasAttribute("angle") ? evaluate(move.getAttributeValue("angle")) : 0;
      addMove(k, id, angle, true, number("kp"), number("ki"), number("kd"));
    }
    ++k;
  }
}

void ImprovedSlotBehavior::reloadExpressions(bool /*flag*/) {
  loadConstantValues();
  if (root == XMLNode()) return;
  int k = 0;
  for (XMLNode slotNode = root.getChildren(); !(slotNode == XMLNode()); slotNode = slotNode.getNext()) {
    if (slotNode.getName() != "slot") continue;
    // Counted before the range check, in the same way as in parse, so element and slot stay
    // paired.
    const int index = k++;
    if (index >= static_cast<int>(slots.size())) continue;
    slots[index].delta = slotNode.hasAttribute("delta") ? evaluate(slotNode.getAttributeValue("delta")) : 1000;
    for (XMLNode move = slotNode.getChildren(); !(move == XMLNode()); move = move.getNext()) {
      if (move.getName() != "move") continue;
      int id = move.hasAttribute("id") ? TextCursor::leadingInt(move.getAttributeValue("id")) : 0;
      float angle = move.hasAttribute("angle") ? evaluate(move.getAttributeValue("angle")) : 0;
      setMove(index, id, angle, true);
    }
  }
}

void ImprovedSlotBehavior::addSlot(float delta) {
  Slot slot;
  slot.delta = delta;
  slots.push_back(std::move(slot));
}

void ImprovedSlotBehavior::addSlot(std::vector<Joint*> joints, std::vector<float> angles, float delta, float kp,
                                   float ki, float kd) {
  addSlot(delta);
  std::size_t n = std::min(joints.size(), angles.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (joints[i] == nullptr) continue;
    int id = joints[i]->getId();
    if (id < 0 || id > 21) continue;
    slots.back().moves.emplace_back(id, angles[i]);
    gains[id] = Vector3f(kp, ki, kd);
  }
}

void ImprovedSlotBehavior::addMove(int slot, int joint, float angle, bool clamp, float kp, float ki, float kd) {
  if (slot < 0 || slot >= static_cast<int>(slots.size()) || joint < 0 || joint > 21) return;
  if (clamp) {
    if (Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint)) angle = j->validAngleClosestTo(angle);
  }
  slots[slot].moves.emplace_back(joint, angle);
  // Gains belong to the joint: the last move added for it sets them for all slots.
  gains[joint] = Vector3f(kp, ki, kd);
}

// Clamps whatever the flag says. The model joint is set even if the slot index is out of range;
// then no move is stored.
void ImprovedSlotBehavior::addMoveAndApplyInModel(int slot, int joint, float angle, bool /*clamp*/) {
  Joint* modelJoint = Singleton<AgentModel>::getInstance().getJoint(joint);
  if (modelJoint == nullptr) return;
  angle = modelJoint->validAngleClosestTo(angle);
  if (slot >= 0 && slot < static_cast<int>(slots.size()) && joint >= 0 && joint <= 21) {
    slots[slot].moves.emplace_back(joint, angle);
    gains[joint] = Vector3f(-1, -1, -1);
  }
  modelJoint->setAngle(angle);
}

void ImprovedSlotBehavior::setMove(int slot, int joint, float angle, bool clamp) {
  if (slot < 0 || slot >= static_cast<int>(slots.size()) || joint < 0 || joint > 21) return;
  if (clamp) {
    if (Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint)) angle = j->validAngleClosestTo(angle);
  }
  // Changes the first move of this joint; if the slot has none, nothing is added.
  for (auto& move : slots[slot].moves) {
    if (move.first == joint) {
      move.second = angle;
      return;
    }
  }
}

// The pointer can go stale when addSlot makes the vector grow.
ImprovedSlotBehavior::Slot* ImprovedSlotBehavior::getSlotByIndex(const unsigned& i) {
  return i < slots.size() ? &slots[i] : nullptr;
}

std::pair<int, float>* ImprovedSlotBehavior::getSlotTarget(const unsigned& slot, int joint) {
  if (slot >= slots.size()) return nullptr;
  for (auto& move : slots[slot].moves)
    if (move.first == joint) return &move;
  return nullptr;
}

// Compares for exact equality, so the angle has to be the stored value, after any clamping.
std::pair<int, float>* ImprovedSlotBehavior::getSlotTarget(const unsigned& slot, float angle) {
  if (slot >= slots.size()) return nullptr;
  for (auto& move : slots[slot].moves)
    if (move.second == angle) return &move;
  return nullptr;
}

float ImprovedSlotBehavior::sineControl(float start, float target, float duration, float elapsedTime) const {
  // The leading :: picks the free function; without it the method would call itself.
  return ::sineControl(start, target, duration, elapsedTime);
}

float ImprovedSlotBehavior::jointAngle(int joint) const {
  Joint* j = Singleton<AgentModel>::getInstance().getJoint(joint);
  return j != nullptr ? j->getAngle() : 0.0f;
}

void ImprovedSlotBehavior::init() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  const float t = ws.clockTime;
  currentSlot = 0;
  elapsed = expediteTime;
  beamEnabled = false;
  // With an expedite time of 0.02 the slot counts as started 0.02 before now, which agrees with
  // the elapsed set above; the shared world state receives the unshifted time.
  startTime = slotStartTime = t - expediteTime;
  ws.slotStartTime = t;
  Singleton<JointControl>::getInstance().resetPID();
}

void ImprovedSlotBehavior::execute() {
  const float now = Singleton<WorldState>::getInstance().clockTime;
  JointControl& control = Singleton<JointControl>::getInstance();
  // A repeated clock time or a finished list skips the motion, but the beam and the commit below
  // still run.
  if (now != lastExecTime && currentSlot < static_cast<int>(slots.size())) {
    Slot& slot = slots[currentSlot];
    const bool ramp = currentSlot == 0 && transitionMode;
    float transitionTime = 0.1f;
    if (ramp && !slot.moves.empty()) {
      float m = 0;
      for (const auto& move : slot.moves) m = std::max(m, std::fabs(move.second - jointAngle(move.first)));
      // Six degrees per cycle plus 0.1: a largest change of 60 takes ten cycles plus 0.1 s. This
      // shapes the curve; the slot still ends by its own delta.
      transitionTime = static_cast<float>(static_cast<double>(m / 6.0f) * kCycleSeconds + 0.1);
    }
    // Holds in the first cycle of a slot: elapsed was assigned from expediteTime itself, so an
    // exact comparison works.
    if (elapsed == expediteTime)
      for (const auto& move : slot.moves) startAngles[move.first] = jointAngle(move.first);
    for (const auto& move : slot.moves) {
      const int j = move.first;
      const float duration = ramp ? transitionTime : slot.delta;
      Vector3f g = gains[j];
      const float kp = g.getX() == -1 ? kDefaultKp : g.getX();
      // The curve starts from the angle recorded at the start of the slot, or from the angle
      // measured now.
      const float base = sineCorrection ? startAngles[j] : jointAngle(j);
      control.setJointTarget(j, sineControl(base, move.second, duration, elapsed), kp, g.getY(), g.getZ());
    }
    elapsed = static_cast<float>(static_cast<double>(now) + kCycleSeconds - static_cast<double>(slotStartTime));
    // The margin absorbs rounding: with delta 0.1 and cycles of 0.02, an elapsed of 0.1 stays in
    // the slot and 0.12 ends it.
    if (static_cast<double>(elapsed) > static_cast<double>(slot.delta) + 0.01) {
      ++currentSlot;
      slotStartTime = now;
      elapsed = expediteTime;
    }
  }
  if (beamEnabled)
    Singleton<Actions>::getInstance().BeamIn(beamPosition.getX(), beamPosition.getY(), beamPosition.getZ());
  control.commit();
  lastExecTime = now;
}

// Equality is enough, as currentSlot grows only while it is below the size; an empty list is
// finished at once.
bool ImprovedSlotBehavior::finished() { return currentSlot == static_cast<int>(slots.size()); }
