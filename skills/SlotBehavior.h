#ifndef SKILLS_SLOTBEHAVIOR_H
#define SKILLS_SLOTBEHAVIOR_H

#include <libxml/tree.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/SimulationCycle.h"
#include "geometry/Vector3f.h"
#include "skills/Behavior.h"

class Joint;

// Half-cosine path from `start` (elapsed 0) to `target` (elapsed = duration).
// A duration of 0 or less gives the target itself.
float sineControl(float start, float target, float duration, float elapsed);

// Keyframe motion: slots played one after the other, each a duration and a set
// of joint targets reached on a half-cosine curve.
class SlotBehavior : public Behavior {
 public:
  // Values a and b of one posture check; single-number checks leave b at 0.
  using Precondition = std::pair<std::string, std::array<float, 2>>;

  struct Slot {
    float delta = 0;
    std::string name;
    std::vector<std::pair<int, float>> moves;
    std::vector<std::pair<int, float>> baseMoves;
    std::vector<std::pair<int, std::vector<float>>> contextWeights;
    std::vector<Precondition> preconditions;
  };

  struct ParamToOptimize {
    int kind;  // 0 a slot duration, 1 a move's angle
    int slotIndex;
    int moveIndex;
    float value;
  };

  static const std::array<const char*, 14> PRECONDITIONS;

  SlotBehavior();
  explicit SlotBehavior(const std::string& name);
  ~SlotBehavior() override;

  // Fills the behaviour from a keyframe document; `flag` is not used.
  void parse(xmlDoc* doc, bool flag);
  using Behavior::parse;

  void addSlot(float delta, std::string slotName);
  void addSlot(float delta, std::string slotName, std::vector<Precondition> preconditions);
  void addSlot(std::vector<Joint*> joints, std::vector<float> angles, float delta, std::string slotName, float kp,
               float ki, float kd);
  void addMove(int slot, int joint, float angle, bool correct, float kp, float ki, float kd,
               std::vector<float> weights);
  void addMoveAndApplyInModel(int slot, int joint, float angle, bool correct);
  std::vector<ParamToOptimize>* getOptimizationVector(int id);
  Slot* getSlotByIndex(const unsigned& i);
  std::pair<int, float>* getSlotTarget(const unsigned& i, int joint);
  std::pair<int, float>* getSlotTarget(const unsigned& i, float angle);
  int getNumberOfSlots() const;
  void changeDelta(int i, float delta);
  void changeMove(int i, int joint, float angle);

  void init() override;
  void execute() override;
  bool finished() override;
  virtual void prepareContext(std::vector<double> context);

  float getLastSlotTime() const { return lastSlotTime; }
  void enableBeam() { beamEnabled = true; }
  void disableBeam() { beamEnabled = false; }
  bool isBeamEnabled() const { return beamEnabled; }
  void setBeamPos(Vector3f p) { beamPosition = p; }
  void switchToExpediteMode() { expediteTime = kCycleSecondsFloat; }
  void switchToTransitionMode(bool on) { transitionMode = on; }
  void setSineCorrection(bool on) { sineCorrection = on; }

  // Read-only views for checks of behaviour data.
  const std::vector<Slot>& getSlots() const { return slots; }
  const std::map<int, Vector3f>& getJointGains() const { return jointGains; }
  const std::map<int, std::vector<ParamToOptimize>>& getOptimizationLists() const { return optimizationLists; }
  float getExpediteTime() const { return expediteTime; }
  bool getSineCorrection() const { return sineCorrection; }
  bool isTransitionMode() const { return transitionMode; }
  int getCurrentSlot() const { return currentSlot; }
  float getSlotElapsed() const { return slotElapsed; }
  Vector3f getBeamPos() const { return beamPosition; }

 protected:
  bool preconditionsHold(const Slot& slot) const;

  std::map<int, std::vector<ParamToOptimize>> optimizationLists;
  std::vector<Slot> slots;
  std::map<int, Vector3f> jointGains;
  std::map<int, float> slotStartAngles;
  int currentSlot = 0;
  bool newSlot = true;
  float slotElapsed = 0;
  float lastSlotTime = 0;
  float lastExecTime = 0;
  bool beamEnabled = false;
  bool sineCorrection = false;
  Vector3f beamPosition;
  float expediteTime = 0;
  bool transitionMode = false;
  bool preconditionFailed = false;
};

#endif
