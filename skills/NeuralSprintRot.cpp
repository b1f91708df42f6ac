/*
 * Runs the sprint and the kick as phases that share one observation, held in gait.obs. Each
 * execute() call from phase 0 to 3 first refreshes that observation; the gait policy then drives
 * phases 0 and 1 itself. In phases 2 and 3 a separate network gets a modified copy of it, and its
 * outputs go back through gait.run_external() to become speeds. The positions recorded from the
 * warm-up on give the direction of travel that steering relies on.
 */
#include "skills/NeuralSprintRot.h"

#include <cmath>

#include "agent/Actions.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointId.h"
#include "physics/Types.h"
#include "skills/NeuralSkillSupport.h"
#include "skills/TovGymCommons.h"
#include "skills/networks/NeuralNetwork.h"
#include "world/Ball.h"
#include "world/LocalizerV2.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

WorldState& rotWorld() { return Singleton<WorldState>::getInstance(); }
LocalizerV2& localizer() { return Singleton<LocalizerV2>::getInstance(); }

// The type alone is not enough: the toe joint must also be present in the body model.
bool rotTypeWithToes() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
  return model.robotType == 4 && model.getJoint(RLEG7) != nullptr;
}

}  // namespace

NeuralSprintRot::NeuralSprintRot(Network sprint, Network kick, SYM_MLZ5_R4_C::GaitNetwork gaitNet,
                                 SYM_MLZ5_R4_C::AuxNetwork auxNet)
    : Behavior("NeuralSprintRot"),
      phase(4),
      gaitCount(0),
      posIndex(0),
      sync_target(50, 50),
      gait(gaitNet, auxNet),
      waitSwitch(false),
      kickStep(0),
      sprintNet(sprint ? sprint : &NeuralNetwork::sym_ext19),
      kickNet(kick ? kick : &NeuralNetwork::sym_ext19_kick) {
  setVar("x", 0);
  setVar("y", 0);
  setVar("lockhead", 1);
}

void NeuralSprintRot::init() {
  // Only the body with toes has the joints and the networks for this skill.
  if (!rotTypeWithToes()) {
    // Phase 4 makes finished() true at once and execute() do nothing.
    phase = 4;
    return;
  }
  phase = NeuralSkillSupport::leadInStart(handover, rotWorld().clockTime);
  posIndex = 0;
  gait.init(true, 0);
  // (50, 50) marks that no target has been taken yet; get_sym_dev() tests x for it. The zero ball
  // vectors below serve execute_kick() as the same kind of mark.
  sync_target = Vector(50, 50);
  prevBall = lastBall = Vector3f(0, 0, 0);
  kickStep = 0;
  setVar("lockhead", 1);
  Actions& actions = Singleton<Actions>::getInstance();
  actions.moveJoint(0, 0);
  actions.moveJoint(1, 0);
}

void NeuralSprintRot::sendSpeeds() {
  Actions& actions = Singleton<Actions>::getInstance();
  for (int c = 0; c < SYM_MLZ5_R4_C::kChannels; ++c) actions.moveJoint(c + 2, gait.speed[c]);
}

void NeuralSprintRot::compute_behavior_obs() {
  const AgentModel& model = Singleton<AgentModel>::getInstance();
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
  for (int j = 2; j <= 23; ++j) {
    const Joint* joint = model.getJoint(j);
    // The 18 sensor values fill entries 0 to 17, so joint 2 lands in 18 and joint 23 in 39, the
    // last one.
    raw[16 + j] = joint ? joint->getAngle() : 0.0f;
  }
  gait.compute_obs(raw);
}

void NeuralSprintRot::update_pos_history() {
  if (!localizer().is_up_to_date) return;
  posHistory[posIndex] = rotWorld().myPosition;
  // The index wraps after 5, so it points at the oldest entry once the ring has filled. Entries
  // count localizer updates, not cycles.
  posIndex = posIndex == 5 ? 0 : posIndex + 1;
}

float NeuralSprintRot::get_sym_dev() {
  const Vector own = rotWorld().myPosition;
  // Direction of travel, measured from the oldest recorded position to the present one. It has to
  // be read before update_pos_history() below overwrites that entry.
  const float heading = GetNormalizeAngleDeg((own - posHistory[posIndex % 6]).getDirection());
  // The target is taken over only on a step switch, so changes to "x" and "y" within a step wait
  // for the next one.
  if (gait.obs[79] == 0) sync_target = Vector(getVar("x", 0), getVar("y", 0));
  float dev = 0;
  // Until the first step switch has taken a target there is nothing to turn to.
  if (sync_target.x != 50) {
    dev = GetNormalizeAngleDeg((sync_target - own).getDirection() - heading);
    if (dev > 10) dev = 10;
    if (dev < -10) dev = -10;
  }
  update_pos_history();
  // The same sign flip that execute_kick() applies to the ball's y, so both inputs follow the
  // gait's current side.
  if (gait.unmirrored == 1) dev = -dev;
  return dev;
}

int NeuralSprintRot::execute_sprint_rotate() {
  float input[80];
  for (int i = 0; i < 80; ++i) input[i] = gait.obs[i];
  if (gait.obs[79] == 0) waitSwitch = false;
  // While waiting for the first step switch the network gets no turn, and get_sym_dev() is not
  // called, so the position history stands still as well.
  input[2] = waitSwitch ? 0.0f : get_sym_dev();
  const float* out = sprintNet(input);
  float action[SYM_MLZ5_R4_C::kChannels];
  for (int c = 0; c < SYM_MLZ5_R4_C::kChannels; ++c) action[c] = out[c];
  gait.run_external(action);
  sendSpeeds();

  const WorldState& ws = rotWorld();
  // Written as a negation so that a NaN distance stays in the sprint.
  if (!(ws.ball->relativePosition.length() < 1.0f)) return 2;
  const Vector3f moved = localizer().get_velocity(3);
  Vector v(moved.x, moved.y);
  Vector d = ws.ball->position.to2d() - ws.myPosition;
  const double lv = v.length(), ld = d.length();
  // No recent displacement or no direction to the ball: no kick yet.
  if (!(lv >= 1e-6) || !(ld >= 1e-6)) return 2;
  double dot = (static_cast<double>(v.x) * d.x + static_cast<double>(v.y) * d.y) / (lv * ld);
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  if (dot > 1) dot = 1;
  if (dot < -1) dot = -1;
  // The value returned is the next phase. 0.52 rad is about 30 degrees: moving 20 degrees off the
  // ball's direction starts the kick, 40 degrees keeps sprinting.
  return std::acos(dot) < 0.52 ? 3 : 2;
}

void NeuralSprintRot::execute_kick() {
  float input[80];
  for (int i = 0; i < 80; ++i) input[i] = gait.obs[i];
  const Vector3f ball = tovgym::commons::ball_rel_pos();
  if (prevBall == Vector3f(0, 0, 0)) prevBall = lastBall = ball;
  // The pair shifts only when the measured ball changes, so prevBall stays the measurement before
  // the current one.
  if (!(ball == lastBall)) {
    prevBall = lastBall;
    lastBall = ball;
  }
  const int k = localizer().cycles_since_update;
  // Spreads a new measurement over three cycles: with x going from 0.30 to 0.24, k = 0, 1 and 2
  // give 0.28, 0.26 and 0.24. Later cycles use the measurement itself.
  Vector3f est = prevBall + (ball - prevBall) * static_cast<float>(k + 1) / 3.0f;
  if (k > 2) est = ball;

  input[0] = static_cast<float>(kickStep);
  ++kickStep;
  input[2] = est.z;
  input[37] = est.x;
  input[38] = gait.unmirrored == 1 ? -est.y : est.y;
  const float* out = kickNet(input);
  // The counter was already raised, so this is the 20th call: 19 cycles are driven by the network,
  // and this one stops the joints and ends the skill.
  if (kickStep == 20) {
    Actions& actions = Singleton<Actions>::getInstance();
    for (int j = 2; j <= 23; ++j) actions.moveJoint(j, 0);
    phase = 4;
    return;
  }
  float action[SYM_MLZ5_R4_C::kChannels];
  for (int c = 0; c < SYM_MLZ5_R4_C::kChannels; ++c) action[c] = out[c];
  gait.run_external(action);
  sendSpeeds();
}

void NeuralSprintRot::execute() {
  if (phase < 0) {
    NeuralSkillSupport::stepInPlace(*handover);
    ++phase;
    return;
  }
  // Has to precede the switch, since the phases below work on gait.obs.
  if (phase <= 3) compute_behavior_obs();
  switch (phase) {
    case 0:
      if (gait.execute() == 3) {
        phase = 1;
        gaitCount = 69;
      }
      sendSpeeds();
      break;
    case 1:
      gait.execute();
      sendSpeeds();
      --gaitCount;
      if (gaitCount == 0) {
        phase = 2;
        waitSwitch = true;
      }
      // Reached after 59 of the 69 warm-up cycles, which leaves the head free for the last 10.
      if (gaitCount == 10) setVar("lockhead", 0);
      update_pos_history();
      break;
    case 2:
      phase = execute_sprint_rotate();
      break;
    case 3:
      execute_kick();
      break;
    default:
      break;
  }
}
