/*
 * Drives an inner walk toward a target by setting its amplitude and steering angle before each of
 * its cycles. The amplitude follows a smooth curve of the remaining distance, and brakeProgress
 * remembers the strongest braking of the present approach.
 */
#include "skills/WalkTo.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "geometry/Vector.h"
#include "skills/MDLParser.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

const char* const kWalkFile = "movs/test/Walk.xml";

}  // namespace

WalkTo::WalkTo() : Behavior("WalkTo"), walk(MDLParser::parse(kWalkFile, true)), brakeProgress(0) {}

WalkTo::WalkTo(const ResourceMap& files)
    : Behavior("WalkTo"), walk(MDLParser::parse(files, kWalkFile, true)), brakeProgress(0) {}

WalkTo::~WalkTo() = default;

float WalkTo::var(const std::string& name, float fallback, bool divisor) const {
  const float v = getVar(name, fallback);
  // A zero divisor or a NaN would otherwise reach the gait amplitude.
  if (!std::isfinite(v) || (divisor && v == 0)) return fallback;
  return v;
}

void WalkTo::init() {
  walk->init();
  brakeProgress = 0;
}

bool WalkTo::finished() { return walk->finished(); }

void WalkTo::execute() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector target(var("PosX", ws.ballPosition.x), var("PosY", ws.ballPosition.y));
  const float b = var("BrakeDistance", 0.4012f);
  const float q = var("DivFactor", 1, true);
  const float s0 = var("StartSpeed", 0.3f);
  const float s1 = var("TargetSpeed", 0);

  const float d = ws.myPosition.getDistanceTo(target);
  float g = 0;
  if (d < b) g = static_cast<float>(1.0 - static_cast<double>(d / b));
  double h;
  if (d < b && g != 0) {
    // The brake only tightens during one approach.
    if (g > brakeProgress) brakeProgress = g;
    // h falls from 4 at the braking edge to -4 at the target. Halfway it is 0, so sigma is 0.5 and
    // the default speeds give 0.15.
    h = (0.5 - brakeProgress) * 8;
  } else {
    // Leaving the braking distance ends the approach, so the next one brakes afresh.
    brakeProgress = 0;
    h = 4;
  }
  const double sigma = 1 - 1 / (std::exp(h) + 1);
  const float amplitude = static_cast<float>((sigma * (s0 - s1) + s1) / q);

  const Player* me = ws.getMe();
  const float heading = me ? me->orientation : 0.0f;
  const float steer = Deg2Rad(GetNormalizeAngleDeg((target - ws.feetCenter).getDirection() - heading));

  walk->setVar("AmpMod", amplitude);
  walk->setVar("SteerAngle", steer);
  walk->setVar("Strength", 2.5f);
  // Restarts a completed inner walk so that stepping continues without a gap.
  if (walk->finished()) walk->init();
  walk->execute();
}
