/*
 * Plays a motion made of timed slots, each moving a set of joints to target angles. parse or the
 * add methods fill the slots, prepareContext may shift the targets, and init starts the clock.
 * Each execute then checks a new slot's preconditions, sends sine-shaped targets to the joint
 * control and moves on when the slot's time is over. Gains are kept per joint, not per slot.
 */
#include "skills/SlotBehavior.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "geometry/XMLNode.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/TextCursor.h"
#include "skills/XmlDocumentReader.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// Used for a joint whose stored kp is -1, the mark for no value given.
const float kSlotDefaultKp = 0.456332326f;
const double kTwoPi = 2.0 * kPi;

float slotJointAngle(int id) {
  Joint* joint = Singleton<AgentModel>::getInstance().getJoint(id);
  return joint != nullptr ? joint->getAngle() : 0.0f;
}

float clampToJoint(int id, float angle) {
  Joint* joint = Singleton<AgentModel>::getInstance().getJoint(id);
  return joint != nullptr ? joint->validAngleClosestTo(angle) : angle;
}

// Converting a float outside the int range is undefined, so such values give 0. The negated test
// also catches NaN.
int truncatedId(const std::string& value) {
  float v = TextCursor::leadingFloat(value);
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int>(v);
}

}  // namespace

// Half a sine wave from start to target: the phase runs from a quarter to three quarters of a
// period, so the motion begins and ends gently. From 0 to 40 in 1 s it gives 0 at the start, 20 at
// 0.5 s and 40 at 1 s. A duration of zero or less returns the target and avoids the division.
float sineControl(float start, float target, float duration, float elapsed) {
  if (duration <= 0) return target;
  float h = 0.5f * (target - start);
  float twice = duration + duration;
  float x = 0.25f * twice + elapsed;
  double v = std::sin(static_cast<double>(x) * (kTwoPi / static_cast<double>(twice))) * static_cast<double>(-h) +
             static_cast<double>(start + h);
  return static_cast<float>(v);
}

// A key added here also needs its branch in preconditionsHold; a key without one never fails.
const std::array<const char*, 14> SlotBehavior::PRECONDITIONS = {
    "incl_front:gt",    "incl_front:lt",    "incl_side:gt",      "incl_side:lt",      "incl_front:outer",
    "incl_front:inner", "incl_side:outer",  "incl_side:inner",   "incl_front:abs_gt", "incl_front:abs_lt",
    "incl_side:abs_gt", "incl_side:abs_lt", "z_position:gt",     "z_position:lt"};

SlotBehavior::SlotBehavior() : SlotBehavior(std::string()) {}

SlotBehavior::SlotBehavior(const std::string& name) : Behavior(name) {
  for (int id = 0; id <= 21; ++id) {
    jointGains[id] = Vector3f(-1, -1, -1);
    slotStartAngles[id] = 0;
  }
}

SlotBehavior::~SlotBehavior() = default;

void SlotBehavior::parse(xmlDoc* doc, bool /*flag*/) {
  XMLNode root = XmlDocumentReader::requireRoot(doc, {"SlotBehavior", "ExpediteSlotBehavior", "ExpediteSlotBehavior2"},
                                                "D1, skills/SlotBehavior(90): Invalid file type %s\n");
  const std::string type = root.getAttributeValue("type");
  // For both Expedite types the elapsed time of a slot starts one cycle ahead, so the first
  // command already moves the joint.
  if (type != "SlotBehavior") expediteTime = kCycleSecondsFloat;
  if (type == "ExpediteSlotBehavior2") sineCorrection = true;

  name = root.getAttributeValue("name");
  bool correct = true;
  if (root.hasAttribute("correctAnglesOutOfRange"))
    correct = strcasecmp(root.getAttributeValue("correctAnglesOutOfRange").c_str(), "true") == 0;

  for (XMLNode slotNode = root.getChildren(); !(slotNode == XMLNode()); slotNode = slotNode.getNext()) {
    if (slotNode.getName() != "slot") continue;
    int k = static_cast<int>(slots.size());
    std::string slotName = slotNode.hasAttribute("name") ? slotNode.getAttributeValue("name") : "slot";
    float delta = slotNode.hasAttribute("delta") ? TextCursor::leadingFloat(slotNode.getAttributeValue("delta")) : 1000;
    if (slotNode.hasAttribute("o_delta"))
      getOptimizationVector(truncatedId(slotNode.getAttributeValue("o_delta")))
          ->push_back(ParamToOptimize{0, k, 0, delta});

    // The conditions are gathered in the order of PRECONDITIONS, not of the file. "10;20" gives 10
    // and 20, a single "10" gives 10 and 0, and text after a second semicolon is ignored.
    std::vector<Precondition> preconditions;
    for (const char* key : PRECONDITIONS) {
      if (!slotNode.hasAttribute(key)) continue;
      std::string value = slotNode.getAttributeValue(key);
      std::array<float, 2> ab = {0, 0};
      std::size_t split = value.find(';');
      if (split == std::string::npos) {
        ab[0] = TextCursor::leadingFloat(value);
      } else {
        ab[0] = TextCursor::leadingFloat(value.substr(0, split));
        std::string rest = value.substr(split + 1);
        ab[1] = TextCursor::leadingFloat(rest.substr(0, rest.find(';')));
      }
      preconditions.emplace_back(key, ab);
    }
    addSlot(delta, slotName, preconditions);

    int m = 0;
    for (XMLNode moveNode = slotNode.getChildren(); !(moveNode == XMLNode()); moveNode = moveNode.getNext()) {
      if (moveNode.getName() != "move") continue;
      auto number = [&moveNode](const char* attr, float absent) {
        return moveNode.hasAttribute(attr) ? TextCursor::leadingFloat(moveNode.getAttributeValue(attr)) : absent;
      };
      int id = moveNode.hasAttribute("id") ? TextCursor::leadingInt(moveNode.getAttributeValue("id")) : 0;
      float angle = number("angle", 0);
      float kp = number("kp", -1);
      float ki = number("ki", -1);
      float kd = number("kd", -1);
      if (moveNode.hasAttribute("o_angle"))
        getOptimizationVector(truncatedId(moveNode.getAttributeValue("o_angle")))
            ->push_back(ParamToOptimize{1, k, m, angle});
      std::vector<float> weights;
      // Weights are numbered from 1 without gaps; reading stops at the first missing number.
      for (int n = 1;; ++n) {
        std::string attr = "contextWeight" + std::to_string(n);
        if (!moveNode.hasAttribute(attr)) break;
        weights.push_back(TextCursor::leadingFloat(moveNode.getAttributeValue(attr)));
      }
      // Weighted moves are tuned against the raw angles; from the first one on
      // nothing in the file is limited any more.
      if (!weights.empty()) correct = false;
      addMove(k, id, angle, correct, kp, ki, kd, weights);
      ++m;
    }
    // Keeps the angles as loaded, so prepareContext can start from them each time.
    slots[k].baseMoves = slots[k].moves;
  }
}

void SlotBehavior::addSlot(float delta, std::string slotName) { addSlot(delta, std::move(slotName), {}); }

void SlotBehavior::addSlot(float delta, std::string slotName, std::vector<Precondition> preconditions) {
  Slot slot;
  slot.delta = delta;
  slot.name = std::move(slotName);
  slot.preconditions = std::move(preconditions);
  slots.push_back(std::move(slot));
}

// Pairs joints with angles up to the shorter list; null joints and ids outside 0 to 21 are passed
// over. The angles are stored without limiting them.
void SlotBehavior::addSlot(std::vector<Joint*> joints, std::vector<float> angles, float delta, std::string slotName,
                           float kp, float ki, float kd) {
  addSlot(delta, std::move(slotName));
  Slot& slot = slots.back();
  std::size_t n = std::min(joints.size(), angles.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (joints[i] == nullptr) continue;
    int id = joints[i]->getId();
    if (id < 0 || id > 21) continue;
    slot.moves.emplace_back(id, angles[i]);
    slot.contextWeights.emplace_back(id, std::vector<float>());
    jointGains[id] = Vector3f(kp, ki, kd);
  }
}

// A slot or joint out of range is ignored. moves and contextWeights must grow together, because
// prepareContext matches them by position.
void SlotBehavior::addMove(int slot, int joint, float angle, bool correct, float kp, float ki, float kd,
                           std::vector<float> weights) {
  if (slot < 0 || slot >= static_cast<int>(slots.size()) || joint < 0 || joint > 21) return;
  if (correct) angle = clampToJoint(joint, angle);
  slots[slot].moves.emplace_back(joint, angle);
  slots[slot].contextWeights.emplace_back(joint, std::move(weights));
  // The last move added for a joint sets its gains for the whole behaviour, earlier slots
  // included.
  jointGains[joint] = Vector3f(kp, ki, kd);
}

// The angle is limited whatever the flag says, and the model joint is moved at once, even when the
// slot index is out of range and nothing is stored.
void SlotBehavior::addMoveAndApplyInModel(int slot, int joint, float angle, bool /*correct*/) {
  Joint* modelJoint = Singleton<AgentModel>::getInstance().getJoint(joint);
  if (modelJoint == nullptr) return;
  angle = modelJoint->validAngleClosestTo(angle);
  if (slot >= 0 && slot < static_cast<int>(slots.size()) && joint >= 0 && joint <= 21) {
    slots[slot].moves.emplace_back(joint, angle);
    slots[slot].contextWeights.emplace_back(joint, std::vector<float>());
    jointGains[joint] = Vector3f(-1, -1, -1);
  }
  modelJoint->setAngle(angle);
}

std::vector<SlotBehavior::ParamToOptimize>* SlotBehavior::getOptimizationVector(int id) {
  return &optimizationLists[id];
}

SlotBehavior::Slot* SlotBehavior::getSlotByIndex(const unsigned& i) {
  return i < slots.size() ? &slots[i] : nullptr;
}

// Points at the first matching move inside the slot, so writing through it changes the played
// target but not baseMoves.
std::pair<int, float>* SlotBehavior::getSlotTarget(const unsigned& i, int joint) {
  if (i >= slots.size()) return nullptr;
  for (auto& move : slots[i].moves)
    if (move.first == joint) return &move;
  return nullptr;
}

// Compares floats exactly, so the angle must be the stored value, after any limiting.
std::pair<int, float>* SlotBehavior::getSlotTarget(const unsigned& i, float angle) {
  if (i >= slots.size()) return nullptr;
  for (auto& move : slots[i].moves)
    if (move.second == angle) return &move;
  return nullptr;
}

int SlotBehavior::getNumberOfSlots() const { return static_cast<int>(slots.size()); }

void SlotBehavior::changeDelta(int i, float delta) {
  if (i < 0 || i >= static_cast<int>(slots.size())) return;
  // Durations are held between 0 and 3, so 5 becomes 3.
  slots[i].delta = std::min(std::max(delta, 0.0f), 3.0f);
}

// Changes every move of that joint in the slot. baseMoves is untouched, so a later prepareContext
// brings the loaded angle back.
void SlotBehavior::changeMove(int i, int joint, float angle) {
  if (i < 0 || i >= static_cast<int>(slots.size()) || joint < 0 || joint > 21) return;
  angle = clampToJoint(joint, angle);
  for (auto& move : slots[i].moves)
    if (move.first == joint) move.second = angle;
}

void SlotBehavior::init() {
  WorldState& ws = Singleton<WorldState>::getInstance();
  float t = ws.clockTime;
  ws.slotStartTime = t;
  currentSlot = 0;
  newSlot = true;
  // slotElapsed equal to expediteTime marks the first cycle of a slot; execute relies on it to
  // record the start angles.
  slotElapsed = expediteTime;
  preconditionFailed = false;
  beamEnabled = false;
  // Start times are set back by expediteTime so that they agree with the elapsed time above.
  startTime = lastSlotTime = t - expediteTime;
  Singleton<JointControl>::getInstance().resetPID();
}

// All conditions must hold; without a player object there is nothing to test and they count as
// held.
bool SlotBehavior::preconditionsHold(const Slot& slot) const {
  if (slot.preconditions.empty()) return true;
  const Player* me = Singleton<WorldState>::getInstance().getMe();
  if (me == nullptr) return true;
  const float F = me->inclinationFront;
  const float S = me->inclinationSide;
  const float z = me->position.getZ();
  for (const Precondition& p : slot.preconditions) {
    const std::string& key = p.first;
    const float a = p.second[0];
    const float b = p.second[1];
    // Each branch tests for failure. The gt and lt kinds fail on equality: incl_front:gt with 30
    // fails at 30 and holds at 31. With -20 and 20, outer fails at 5 and holds at 25, while inner
    // does the reverse and accepts the two limits themselves.
    bool fails = false;
    if (key == "incl_front:gt") fails = a >= F;
    else if (key == "incl_front:lt") fails = F >= a;
    else if (key == "incl_side:gt") fails = a >= S;
    else if (key == "incl_side:lt") fails = S >= a;
    else if (key == "incl_front:abs_gt") fails = a >= std::fabs(F);
    else if (key == "incl_front:abs_lt") fails = std::fabs(F) >= a;
    else if (key == "incl_side:abs_gt") fails = a >= std::fabs(S);
    else if (key == "incl_side:abs_lt") fails = std::fabs(S) >= a;
    else if (key == "z_position:gt") fails = a >= z;
    else if (key == "z_position:lt") fails = z >= a;
    else if (key == "incl_front:outer") fails = a < F && F < b;
    else if (key == "incl_front:inner") fails = F < a || F > b;
    else if (key == "incl_side:outer") fails = a < S && S < b;
    else if (key == "incl_side:inner") fails = S < a || S > b;
    if (fails) return false;
  }
  return true;
}

void SlotBehavior::execute() {
  const float t = Singleton<WorldState>::getInstance().clockTime;
  JointControl& control = Singleton<JointControl>::getInstance();

  // A slot time of zero or less counts as not started, so timing begins with this call.
  if (lastSlotTime <= 0) startTime = lastSlotTime = t - expediteTime;

  const int count = static_cast<int>(slots.size());
  // Conditions are tested only on entry to a slot, not while it runs. A failure ends the behaviour
  // until init clears it.
  if (count > 0 && currentSlot < count && newSlot && !preconditionsHold(slots[currentSlot]))
    preconditionFailed = true;

  // finished() may be overridden; the index is checked on its own as well.
  if (t != lastExecTime && !finished() && currentSlot >= 0 && currentSlot < count) {
    const int i = currentSlot;
    Slot& slot = slots[i];

    float ramp = 0.1f;
    if (i == 0 && transitionMode && !slots[0].moves.empty()) {
      float m = 0;
      for (const auto& move : slots[0].moves) m = std::max(m, std::fabs(move.second - slotJointAngle(move.first)));
      // The time for the transition grows with the farthest joint: 60 degrees takes ten cycles
      // plus 0.1 s. It is worked out again each cycle from the current angles and shapes the curve
      // only; the slot still ends by its own delta.
      ramp = static_cast<float>(static_cast<double>(m / 6.0f) * kCycleSeconds + 0.1);
    }

    if (slotElapsed == expediteTime)
      for (const auto& move : slot.moves) slotStartAngles[move.first] = slotJointAngle(move.first);

    const bool kick = slot.name == "KICK";
    for (const auto& move : slot.moves) {
      const int j = move.first;
      const float g = move.second;
      const float a = slotJointAngle(j);
      const float d = (i == 0 && transitionMode) ? ramp : slot.delta;
      Vector3f gains = jointGains[j];
      float kp = gains.getX() == -1 ? kSlotDefaultKp : gains.getX();
      // With sineCorrection the curve runs from the angle recorded at the start of the slot;
      // otherwise it is computed afresh from the angle measured in this cycle.
      float s = sineCorrection ? slotStartAngles[j] : a;
      control.setJointTarget(j, sineControl(s, g, d, slotElapsed), kp, gains.getY(), gains.getZ());
      // A KICK slot follows the eased target with the final angle, asking for the full movement at
      // once.
      if (kick) control.setJointTarget(j, g, kp, gains.getY(), gains.getZ());
    }

    // This is the elapsed time for the next call, hence the added cycle. A slot with delta 0.2
    // ends once the value exceeds 0.21.
    slotElapsed = static_cast<float>(static_cast<double>(t) + kCycleSeconds - static_cast<double>(lastSlotTime));
    if (static_cast<double>(slotElapsed) > static_cast<double>(slot.delta) + 0.01) {
      currentSlot = i + 1;
      newSlot = true;
      lastSlotTime = t;
      slotElapsed = expediteTime;
    } else {
      newSlot = false;
    }
  }

  // The beam request is repeated in every call while enabled. init switches it off, so it has to
  // be enabled after init.
  if (beamEnabled)
    Singleton<Actions>::getInstance().BeamIn(beamPosition.getX(), beamPosition.getY(), beamPosition.getZ());
  // A second call at the same clock time sets no new slot targets but still commits.
  control.commit();
  lastExecTime = t;
}

// With no slots this is true directly after init, as both numbers are 0.
bool SlotBehavior::finished() {
  if (currentSlot == static_cast<int>(slots.size())) return true;
  return preconditionFailed;
}

// Adds weight times context value to each loaded angle: angle 10 with weight 2 and context 3
// becomes 16. Starting from baseMoves keeps repeated calls from adding up. Weights or context
// values without a counterpart are ignored.
void SlotBehavior::prepareContext(std::vector<double> context) {
  for (Slot& slot : slots) {
    slot.moves = slot.baseMoves;
    for (std::size_t k = 0; k < slot.moves.size(); ++k) {
      float& target = slot.moves[k].second;
      if (!context.empty() && k < slot.contextWeights.size() && !slot.contextWeights[k].second.empty()) {
        const std::vector<float>& weights = slot.contextWeights[k].second;
        std::size_t n = std::min(weights.size(), context.size());
        for (std::size_t w = 0; w < n; ++w)
          target = static_cast<float>(static_cast<double>(weights[w]) * context[w] + static_cast<double>(target));
      }
    }
    // Limiting comes after the whole sum, so an intermediate value may leave the joint's range. It
    // applies to moves without weights too, even if parse left them unlimited.
    for (auto& move : slot.moves) move.second = clampToJoint(move.first, move.second);
  }
}
