/*
 * Runs a kick as a small state machine over behaviours parsed from motion files. init() starts the
 * approach; execute() plays it to its end, picks the kicking foot from where the feet are then,
 * and plays that kick until it finishes. Before init() and after DONE, execute() commands nothing,
 * and a fall ends the behaviour from whichever state it is in. The raw pointers only refer to
 * objects that the owned pointers keep alive.
 */
#include "skills/ForwardKick.h"

#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "skills/MDLParser.h"
#include "world/Player.h"
#include "world/WorldState.h"

float ForwardKick::kickDelta = 0.0f;

namespace {

Vector partPosition(Types::BodyParts part) {
  const BodyPart* p = Singleton<AgentModel>::getInstance().getBodyPart(part);
  // A body part the model lacks counts as the origin.
  return p ? p->getPosition().to2d() : Vector(0, 0);
}

float orientation(const WorldState& ws) { return ws.getMe() ? ws.getMe()->orientation : 0.0f; }

}  // namespace

ForwardKick::ForwardKick()
    : Behavior("ForwardKick"),
      approach(nullptr),
      chosenKick(nullptr),
      leftKick(nullptr),
      rightKick(nullptr),
      state(BUILT) {
  ownedApproach.reset(MDLParser::parse("movs/zero/ZeroWalkForKick.xml", true));
  ownedLeft.reset(MDLParser::parse("movs/kick/SuperKickLeft64.xml", true));
  ownedRight.reset(MDLParser::parse("movs/kick/SuperKickRight64.xml", true));
  approach = ownedApproach.get();
  leftKick = ownedLeft.get();
  rightKick = ownedRight.get();
  chosenKick = rightKick;
}

ForwardKick::~ForwardKick() = default;

void ForwardKick::init() {
  if (approach) approach->init();
  state = APPROACH;
}

void ForwardKick::execute() {
  if (Singleton<AgentModel>::getInstance().fallen) {
    state = DONE;
    return;
  }
  switch (state) {
    case APPROACH:
      // Without an approach behaviour the kick is chosen in the first cycle.
      if (approach == nullptr || approach->finished()) {
        // The smaller deviation wins, and a tie goes to the right foot.
        chosenKick = lateralDeviationFromBallTo(Types::LFOOT) < lateralDeviationFromBallTo(Types::RFOOT)
                         ? leftKick
                         : rightKick;
        if (chosenKick == nullptr) {
          state = DONE;
          return;
        }
        // This cycle only initialises the kick; its first execute() comes with the next call.
        chosenKick->init();
        state = KICK;
      } else {
        approach->execute();
      }
      break;
    case KICK:
      if (chosenKick == nullptr || chosenKick->finished())
        state = DONE;
      else
        chosenKick->execute();
      break;
    default:
      break;
  }
}

float ForwardKick::lateralDeviationFromBallTo(Types::BodyParts part) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  return Line(partPosition(part), orientation(ws)).getDistanceWithPoint(ws.ballPosition);
}

bool ForwardKick::isPossible() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  return ws.myPosition.getDistanceTo(ws.ballPosition) < 0.17f;
}

bool ForwardKick::canKickWithThe(Types::BodyParts part) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const float dir = ws.getRelDir(ws.ballPosition);
  // Written as a negated range so that a direction that is not a number is refused too.
  if (!(dir > -80 && dir < 80)) return false;
  // Being near is not enough: a foot 0.15 m from the ball passes here but fails below if 0.14 m of
  // that is sideways.
  if (partPosition(part).getDistanceTo(ws.ballPosition) > 0.18f) return false;
  return lateralDeviationFromBallTo(part) <= 0.135f;
}
