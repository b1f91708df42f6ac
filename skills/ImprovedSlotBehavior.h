/*
 * Declares a keyframe player whose timing and angles come from Lua expressions that can be
 * evaluated again. Slots are filled by parse or by the add methods, then init, execute and
 * finished play them. Changed constants reach the slots through reloadExpressions, which relies on
 * the parsed document kept here.
 */
#ifndef SKILLS_IMPROVEDSLOTBEHAVIOR_H
#define SKILLS_IMPROVEDSLOTBEHAVIOR_H

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/SimulationCycle.h"
#include "geometry/Vector3f.h"
#include "geometry/XMLNode.h"
#include "skills/Behavior.h"
#include "skills/LuaSandbox.h"

class Joint;

// Keyframe behaviour whose slot durations and joint angles are Lua
// expressions over named constants, read from an XML file on disk; the file
// is kept so the expressions can be evaluated again after constants change.
class ImprovedSlotBehavior : public Behavior {
 public:
  // One keyframe: a duration and the joint ids with their target angles. An id may occur twice;
  // lookups then find the first.
  struct Slot {
    float delta = 0;
    std::vector<std::pair<int, float>> moves;
  };

  ImprovedSlotBehavior();
  explicit ImprovedSlotBehavior(const std::string& name);
  ~ImprovedSlotBehavior() override;
  // The interpreter and the document have a single owner, and root points into the document, so
  // copies are ruled out.
  ImprovedSlotBehavior(const ImprovedSlotBehavior&) = delete;
  ImprovedSlotBehavior& operator=(const ImprovedSlotBehavior&) = delete;

  // Reads the behaviour file at `path`; a broken file ends the process. The
  // flag has no effect.
  void parse(const std::string& path, bool flag);
  using Behavior::parse;
  void reloadExpressions(bool flag);

  void setConstant(std::string constantName, float value);
  void loadConstantValues();
  void initLua();
  float processValue(std::string expression);

  void addSlot(float delta);
  void addSlot(std::vector<Joint*> joints, std::vector<float> angles, float delta, float kp, float ki, float kd);
  void addMove(int slot, int joint, float angle, bool clamp, float kp, float ki, float kd);
  void addMoveAndApplyInModel(int slot, int joint, float angle, bool clamp);
  void setMove(int slot, int joint, float angle, bool clamp);
  Slot* getSlotByIndex(const unsigned& i);
  std::pair<int, float>* getSlotTarget(const unsigned& slot, int joint);
  std::pair<int, float>* getSlotTarget(const unsigned& slot, float angle);
  int getNumberOfSlots() const { return static_cast<int>(slots.size()); }

  // init clears this again, so call it after init.
  void enableBeam() { beamEnabled = true; }
  bool isBeamEnabled() const { return beamEnabled; }
  void setBeamPos(Vector3f pos) { beamPosition = pos; }
  // Call it before init, which copies the value into elapsed and the start time.
  void switchToExpediteMode() { expediteTime = kCycleSecondsFloat; }
  void switchToTransitionMode(bool on) { transitionMode = on; }
  void setSineCorrection(bool on) { sineCorrection = on; }
  float sineControl(float start, float target, float duration, float elapsed) const;

  void init() override;
  void execute() override;
  bool finished() override;

  const std::vector<Slot>& getSlots() const { return slots; }
  const std::map<int, Vector3f>& getGains() const { return gains; }
  const std::map<std::string, float>& getConstants() const { return constants; }
  float getExpediteTime() const { return expediteTime; }
  bool getSineCorrection() const { return sineCorrection; }
  int getCurrentSlot() const { return currentSlot; }
  float getElapsed() const { return elapsed; }
  const LuaSandbox& getInterpreter() const { return *interpreter; }

 private:
  // A libxml2 tree has to be released with xmlFreeDoc, not with delete.
  struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
  };

  float evaluate(const std::string& expression);
  float jointAngle(int joint) const;

  std::vector<Slot> slots;
  // x, y and z hold kp, ki and kd; -1 in x selects the default.
  std::map<int, Vector3f> gains;
  // Angles measured in the first cycle of a slot for its joints; the curve starts from them if
  // sineCorrection is set.
  std::map<int, float> startAngles;
  int currentSlot = 0;
  float elapsed = 0;
  float slotStartTime = 0;
  float lastExecTime = 0;
  bool beamEnabled = false;
  bool sineCorrection = false;
  Vector3f beamPosition;
  // Either 0 or one cycle: the elapsed value with which a slot starts.
  float expediteTime = 0;
  bool transitionMode = false;
  std::map<std::string, float> constants;
  std::unique_ptr<LuaSandbox> interpreter;
  std::unique_ptr<xmlDoc, DocFree> document;
  XMLNode root;
};

#endif
