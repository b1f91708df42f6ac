/*
 * Produces training samples by letting the analytic walk act as teacher while a neural skill only
 * observes. Each cycle of rollout() integrates the pose from the walk's plan, fakes the foot
 * sensors, lets the skill build its observation, then steers and runs the walk and moves the
 * joints to its targets. A sample therefore pairs an observation with the command that follows it.
 * policyOutputs() and policyTargets() convert between joint targets and raw policy outputs and
 * must stay exact inverses step by step. The model, world state and message builder are
 * singletons, so rollouts share them and cannot run in parallel.
 */
#include "tools/netdata/TeacherRollout.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <memory>
#include <random>

#include "agent/Actions.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "skills/NeuralRun.h"
#include "skills/NeuralSprint.h"
#include "skills/OmniWalkZMP.h"
#include "skills/SYM_MLZ5_R4_C.h"
#include "tools/netdata/RobotLoading.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace teacher {

namespace {

constexpr float kBodyWeight = 45.0f;  // newtons on the stance foot

// Brings an angle in degrees into (-180, 180]: -180 becomes 180, and 190 becomes -170.
float wrap(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a <= -180.0f) a += 360.0f;
  return a;
}

// The angle the walk sends joint j toward (its updatePose offsets applied).
float walkTarget(const OmniWalkZMP& walk, int j) {
  float t = walk.jointTargets[j];
  switch (j) {
    case 4:
    case 5:
      return t + walk.jointOffsets[0];
    case 6:
    case 7:
      return t + walk.jointOffsets[1];
    case 10:
    case 11:
      return t + walk.jointOffsets[3];
    case 12:
    case 13:
      return t + walk.jointOffsets[2];
    case 14:
    case 15:
      return t - 90.0f;
    default:
      return t;
  }
}

// Stance foot loaded, swing foot free; in double support the load is shared.
// The centre of pressure follows the centre of mass under each loaded foot,
// so the sensed values change from cycle to cycle as the server's do.
void setFeet(const OmniWalkZMP& walk, const Vector& com) {
  AgentModel& model = Singleton<AgentModel>::getInstance();
  const bool left = walk.leftSteps[0].support, right = walk.rightSteps[0].support;
  const OmniWalkZMP::Foot* feet[2] = {&walk.leftSteps[0], &walk.rightSteps[0]};
  // A foot is loaded if it supports or if the other one does not, so neither foot supporting
  // counts as double support and each gets 22.5 instead of 45.
  const bool loaded[2] = {left || !right, right || !left};
  const float share = (loaded[0] && loaded[1]) ? 0.5f : 1.0f;
  for (int side = 0; side < 2; ++side) {
    const Types::Side s = side == 0 ? Types::LEFT : Types::RIGHT;
    if (!loaded[side]) {
      model.setFootForce(s, Vector3f(0, 0, 0));
      model.setFootContact(s, Vector3f(0, 0, 0));
      continue;
    }
    // Both points are in the walk's own frame, which is why the caller passes the walk's centre of
    // mass and not the integrated field position. Turning by the negative foot angle gives foot
    // coordinates, which are then clamped to the contact area.
    Vector d = com - feet[side]->position;
    d.rotate(static_cast<float>(-feet[side]->angle));
    const float cx = std::max(-0.08f, std::min(0.08f, d.x));
    const float cy = std::max(-0.04f, std::min(0.04f, d.y));
    model.setFootContact(s, Vector3f(cx, cy, -0.01f));
    model.setFootForce(s, Vector3f(0, 0, kBodyWeight * share));
  }
}

bool negated(int c) { return c == 3 || c == 11 || c == 15 || c == 17 || c == 19; }

// The bias commit_action adds to channels 0, 4, 6 and 13.
void addBias(float* a, float k) {
  a[0] -= k * 1;
  a[4] += k * 4;
  a[6] -= k * 2;
  a[13] += k * 3;
}

}  // namespace

// Turns raw network outputs into joint targets: add the cycle row (none if row is negative), add
// the bias, swap sides, flip signs, smooth, then scale. prevAction is read and updated, so calls
// must follow the order of the cycles.
void policyTargets(const float* out, int row, bool unmirrored, float* prevAction, float* targets) {
  constexpr int n = SYM_MLZ5_R4_C::kChannels;
  float a[n];
  for (int c = 0; c < n; ++c) a[c] = out[c] + (row >= 0 ? SYM_MLZ5_R4_C::hardcoded_cycle[row][c] : 0.0f);
  addBias(a, 1);
  if (!unmirrored)
    for (int c = 0; c < n; c += 2) std::swap(a[c], a[c + 1]);
  for (int c = 0; c < n; ++c) {
    if (negated(c)) a[c] = -a[c];
    // The stored value is the smoothed one, after swap and sign flip, and policyOutputs() keeps
    // the same quantity. With 1 stored and 5 coming in, the result is 0.5 * 5 + 0.5 * 1 = 3.
    a[c] = 0.5f * a[c] + 0.5f * prevAction[c];
    prevAction[c] = a[c];
    float t = a[c] * SYM_MLZ5_R4_C::kScale[c] / 20 + SYM_MLZ5_R4_C::kOffset[c];
    if (c >= 20) t = std::max(1.0f, std::min(68.0f, t));
    targets[c] = t;
  }
}

// Undoes policyTargets() in reverse order. The round trip holds only if both start from the same
// prevAction and the targets of channels 20 and up lie within 1..68, because the clamp there
// cannot be undone.
void policyOutputs(const float* targets, int row, bool unmirrored, float* prevAction, float* out) {
  constexpr int n = SYM_MLZ5_R4_C::kChannels;
  float a[n];
  for (int c = 0; c < n; ++c) {
    const float smoothed = (targets[c] - SYM_MLZ5_R4_C::kOffset[c]) * 20 / SYM_MLZ5_R4_C::kScale[c];
    // Solves the smoothing for its input: a smoothed 3 after a stored 1 gives 2 * 3 - 1 = 5.
    a[c] = 2 * smoothed - prevAction[c];
    prevAction[c] = smoothed;
    if (negated(c)) a[c] = -a[c];
  }
  if (!unmirrored)
    for (int c = 0; c < n; c += 2) std::swap(a[c], a[c + 1]);
  addBias(a, -1);
  for (int c = 0; c < n; ++c) out[c] = a[c] - (row >= 0 ? SYM_MLZ5_R4_C::hardcoded_cycle[row][c] : 0.0f);
}

// Inverse of the scaling rollout() uses for the sprint and run samples; the factor 7 must match
// there.
float outputToTarget(int index, float out) {
  return out / 7.0f * NeuralSprint::kOutScale[index] + NeuralSprint::kPosture[index];
}

std::vector<Sample> rollout(const Scenario& sc) {
  netdata::loadRobot(sc.robotType);
  AgentModel& model = Singleton<AgentModel>::getInstance();
  WorldState& ws = Singleton<WorldState>::getInstance();
  Player* me = ws.getMe();
  std::mt19937 rng(sc.seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);

  ws.clockTime = 0;
  ws.deltaTime = kCycleSecondsFloat;
  me->inclinationFront = 0;
  me->inclinationSide = 0;
  model.setGyroRate(Vector3f(0, 0, 0));
  model.setAccRate(Vector3f(0, 0, 9.81f));
  const float bearing = sc.targetBearing * 0.017453292f;
  const Vector target(sc.targetDistance * std::cos(bearing), sc.targetDistance * std::sin(bearing));

  OmniWalkZMP walk;
  walk.init();
  std::unique_ptr<NeuralSprint> sprint;
  std::unique_ptr<NeuralRun> run;
  std::unique_ptr<SYM_MLZ5_R4_C> gait;
  const bool policy = sc.skill == Skill::Gait4 || sc.skill == Skill::SprintRot4;
  float prevAction[SYM_MLZ5_R4_C::kChannels] = {};
  Vector history[6];
  int historyIndex = 0;
  if (policy) {
    // Straight into the gait, as after the posture hold.
    gait.reset(new SYM_MLZ5_R4_C());
    gait->init(true, 2);
    gait->execute();
  } else if (sc.skill == Skill::Sprint) {
    // The histories are reset through a static call before the object is built, so that a rollout
    // does not begin with those of an earlier one.
    NeuralSprint::resetHistories();
    sprint.reset(new NeuralSprint("skills/neuralEngine/"));
    sprint->setVar("x", target.x);
    sprint->setVar("y", target.y);
  } else {
    NeuralRun::resetHistories();
    run.reset(new NeuralRun("skills/neuralEngine/"));
    run->setVar("x", target.x);
    run->setVar("y", target.y);
  }

  // Standing start: the joints at the walk's first targets.
  for (int j = 0; j < model.getNumberOfJoints(); ++j) model.setHingeJointAngle(j, 0);
  // Run once before the loop so that jointTargets holds values for the starting pose. Its message
  // text is thrown away, as only the targets matter here.
  walk.execute();
  netdata::takeCycleText();
  for (int j = 2; j <= 21; ++j) model.setHingeJointAngle(j, walkTarget(walk, j));
  // The walk leaves the toes alone; they rest at the policy's posture.
  const float toe = SYM_MLZ5_R4_C::kPosture[20];

  std::vector<Sample> samples;
  Vector position(0, 0), lastCom = walk.GetPosition();
  float heading = 0;
  int step = 0, interval = 0;
  float speed = sc.speed;
  for (int cycle = 0; cycle < sc.cycles; ++cycle) {
    ws.clockTime = static_cast<float>(cycle + 1) * kCycleSecondsFloat;
    // Own pose integrated from the walk: its plan goes straight in its own
    // frame while the feet's yaw turns the body by `turn` each step.
    const Vector walkCom = walk.GetPosition();
    Vector moved = walkCom - lastCom;
    moved.rotate(heading);
    position += moved;
    lastCom = walkCom;
    // The turn of one step is spread evenly over the cycles of its period. The displacement above
    // was rotated with the heading before this update.
    heading = wrap(heading + static_cast<float>(walk.turn * kCycleSecondsFloat / walk.period));
    me->position = Vector3f(position.x, position.y, 0.5f);
    me->orientation = heading;
    ws.myPosition = position;
    ws.myOrientation = heading;
    setFeet(walk, walkCom);

    // The skill's observation of this cycle, at its cadence.
    bool record = false;
    float policyInput2 = 0;
    if (policy) {
      float raw[40];
      const Vector3f v[6] = {model.getGyroRate(),
                             model.getAccRate(),
                             model.getFootContact(Types::LEFT),
                             model.getFootForce(Types::LEFT),
                             model.getFootContact(Types::RIGHT),
                             model.getFootForce(Types::RIGHT)};
      for (int i = 0; i < 6; ++i) {
        raw[3 * i] = v[i].x;
        raw[3 * i + 1] = v[i].y;
        raw[3 * i + 2] = v[i].z;
      }
      // Joints 2..21 land in raw[18..37], right after the eighteen sensor values; the two toes
      // fill the last places.
      for (int j = 2; j <= 21; ++j) raw[16 + j] = model.getJoint(j)->getAngle();
      raw[38] = raw[39] = toe;
      gait->compute_obs(raw);
      // The sprint's target input: the bearing of the target from the way
      // walked over the last six cycles, within +-10 degrees.
      const Vector walked = position - history[historyIndex];
      float dev = 0;
      // The ring slot still holds the position of six cycles ago until it is overwritten below.
      // Before cycle 6 it holds none, and without movement there is no direction, so dev stays 0.
      if (cycle >= 6 && walked.length() > 1e-4f) {
        const Vector toTarget = target - position;
        dev = wrap(std::atan2(toTarget.y, toTarget.x) * 57.29578f - std::atan2(walked.y, walked.x) * 57.29578f);
        dev = std::max(-10.0f, std::min(10.0f, dev));
      }
      history[historyIndex] = position;
      historyIndex = (historyIndex + 1) % 6;
      policyInput2 = gait->unmirrored == 1 ? -dev : dev;
      record = true;
    } else if (cycle == 0) {
      if (sprint) {
        sprint->process_feet_data(true);
        sprint->compute_obs(-1);
      } else {
        run->process_feet_data(true);
        run->compute_obs(-1);
      }
    } else if (cycle == 1) {
      if (sprint) {
        sprint->process_feet_data(false);
        sprint->compute_obs(0);
        step = 1;
      } else {
        run->process_feet_data(false);
        run->compute_obs(0);
        step = 50;
      }
      // The countdown makes records fall on cycles 1, 4, 7 and so on, one every three cycles. The
      // sprint's step counts up from 1, the run's down from 50 and stops at 0.
      interval = 2;
      record = true;
    } else {
      if (sprint) {
        sprint->process_feet_data(false);
        sprint->compute_obs(step);
      } else {
        run->process_feet_data(false);
        run->compute_obs(step);
        run->compute_stop_obs(step);
        run->compute_kick_obs(step);
      }
      if (interval >= 1) {
        --interval;
      } else {
        interval = 2;
        record = true;
        if (sprint)
          ++step;
        else if (step > 0)
          --step;
      }
    }
    std::vector<float> obs;
    if (policy) {
      obs.assign(gait->obs, gait->obs + 80);
      if (sc.skill == Skill::SprintRot4) obs[2] = policyInput2;
    } else if (sprint) {
      obs.assign(sprint->obs, sprint->obs + 80);
    } else {
      obs.assign(run->run_obs, run->run_obs + 68);
    }

    // The teacher: the default gait's command, steered toward the target.
    if (cycle % 50 == 0) speed = std::max(0.2f, std::min(1.0f, sc.speed + 0.1f * unit(rng)));
    const Vector toTarget = target - position;
    // Leaves before the walk runs, so this cycle's observation is dropped instead of being stored
    // without a command.
    if (toTarget.length() < 0.5f) break;  // arrived
    const float error = wrap(std::atan2(toTarget.y, toTarget.x) * 57.29578f - me->orientation);
    // Errors up to one degree are ignored to keep the walk straight; beyond 21.25 degrees the rate
    // saturates at 85. An error of 10 gives 40, and 1.5 * 40 * 0.14 = 8.4 as turn below.
    const float turnRate = std::max(-85.0f, std::min(85.0f, std::fabs(error) <= 1 ? 0.0f : 4.0f * error));
    const double p = 0.14;
    walk.setWalkParameter(p, 0.7 * speed * 1.6 * p * 0.5, 0, 1.5 * turnRate * p, true);
    walk.stepHeight = 0.065;
    walk.comHeight = 0.2;
    walk.execute();
    netdata::takeCycleText();

    if (record) {
      Sample s;
      s.obs = obs;
      if (policy) {
        s.target.resize(SYM_MLZ5_R4_C::kChannels);
        s.out.resize(SYM_MLZ5_R4_C::kChannels);
        // Channel c belongs to joint c + 2, the joints below 2 being left out.
        for (int c = 0; c < 20; ++c) s.target[c] = walkTarget(walk, c + 2);
        s.target[20] = s.target[21] = toe;
        int row = -1;
        // The row is read from the observation itself and limited to 0..6; with -1 policyOutputs()
        // subtracts no cycle row.
        if (sc.skill == Skill::SprintRot4) row = std::max(0, std::min(6, static_cast<int>(gait->obs[79])));
        s.row = row;
        s.unmirrored = gait->unmirrored == 1;
        // prevAction carries the smoothing from sample to sample. This works because policy skills
        // record every cycle; skipping one would break the chain.
        policyOutputs(s.target.data(), row, s.unmirrored, prevAction, s.out.data());
      } else {
        s.target.resize(20);
        s.out.resize(20);
        for (int i = 0; i < 20; ++i) {
          s.target[i] = walkTarget(walk, i + 2);
          s.out[i] = 7.0f * (s.target[i] - NeuralSprint::kPosture[i]) / NeuralSprint::kOutScale[i];
        }
      }
      samples.push_back(s);
    }
    // Perfect tracking: the joints stand at the targets by the next cycle.
    for (int j = 2; j <= 21; ++j) model.setHingeJointAngle(j, walkTarget(walk, j));
  }
  return samples;
}

}  // namespace teacher
