/*
 * Evaluates the oscillator once per fallower() call and sends the result to 14 joints. The gains,
 * `rotAmplitude`, `oscParams` and `refHalfPeriod` are the inputs and have to be set beforehand.
 * Generator values pass through `lastTargets`, and predictEffector() then combines each with the
 * measured joint angle before it is sent. `reverse` changes which generator of a pair a joint
 * reads, not the oscillator itself.
 */
#include "skills/TFSSkill.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "geometry/TFSOscillator.h"
#include "skills/OscillatorWalkCommon.h"
#include "world/WorldState.h"

namespace {

using OWC = OscillatorWalkCommon;

// The order has to match the master/slave pairs in `values`, because the index is computed from
// it: ANKLE_Y is 3, so its slave target sits at 2 * 3 + 1 = 7.
enum Generator { HIP_X, KNEE, ANKLE, ANKLE_Y, HIP_Y, ARM, ROT };

}  // namespace

TFSSkill::TFSSkill()
    : Behavior("SKILL_TFS_WALK"),
      timeR(0),
      elapsed(0),
      rotAmplitude(0),
      factors{1, 1, 1, 1},
      gains{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      oscParams{},
      refHalfPeriod(0),
      startTime(0),
      reverse(false),
      effAngle{},
      effRate{},
      lastTargets{} {}

void TFSSkill::setOSCParamsByHipY(double* p) { OWC::setOSCParamsByHipY(oscParams, refHalfPeriod, timeR, p); }

double TFSSkill::predictEffector(int slot, double current, double target) {
  return OWC::predictEffector(slot, current, target, effAngle, effRate);
}

void TFSSkill::fallower() {
  elapsed = Singleton<WorldState>::getInstance().clockTime - startTime + OWC::clockStep();
  TFSOscillator osc(elapsed);
  const double* G = gains;
  osc.setR(G[0], G[1], G[2], G[3], G[4], G[5], G[6], G[7], G[8], G[9], G[10], G[11], G[12], G[13]);
  osc.setRotAmp(rotAmplitude);
  double p[10];
  for (int i = 0; i < 9; ++i) p[i] = oscParams[i];
  // The half period travels as the tenth parameter, behind the nine in `oscParams`.
  p[9] = refHalfPeriod;
  osc.setOscParameters(p);
  // Without a usable half period the legs keep their last targets.
  if (refHalfPeriod > 0 && std::isfinite(refHalfPeriod)) {
    osc.calcOSC();
    const double values[14] = {osc.masterHipXGEN(),   osc.slaveHipXGEN(),   osc.masterKneeGEN(), osc.slaveKneeGEN(),
                               osc.masterAnkleGEN(),  osc.slaveAnkleGEN(),  osc.masterAnkleYGEN(),
                               osc.slaveAnkleYGEN(),  osc.masterHipYGEN(),  osc.slaveHipYGEN(),
                               osc.masterArmGEN(),    osc.slaveArmGEN(),    osc.masterRotGEN(), osc.slaveRotGEN()};
    for (int i = 0; i < 14; ++i) lastTargets[i] = values[i];
  }
  // Generator g of the master (true) or slave leg.
  auto gen = [&](Generator g, bool master) { return lastTargets[2 * g + (master ? 0 : 1)]; };
  const bool m = !reverse;  // the right leg follows the master generators
  auto command = [&](int joint, Generator g, bool master) {
    double angle = OWC::jointAngle(joint);
    // The arm generator swings about 0 while the arm hangs at -90.
    if (joint == 14 || joint == 15) angle = normalizeAngle(angle + 90);
    OWC::send(joint, predictEffector(OWC::slotOf(joint), angle, gen(g, master)));
  };
  command(7, HIP_X, m);
  command(6, HIP_X, !m);
  command(9, KNEE, m);
  command(8, KNEE, !m);
  command(11, ANKLE, m);
  // Joints 13 and 10 get the same commands in both branches; only the order of sending differs.
  if (reverse) {
    command(13, ANKLE_Y, m);
    command(10, ANKLE, !m);
  } else {
    command(10, ANKLE, !m);
    command(13, ANKLE_Y, m);
  }
  command(12, ANKLE_Y, !m);
  command(4, HIP_Y, !m);
  command(5, HIP_Y, m);
  command(15, ARM, m);
  command(14, ARM, !m);
  command(3, ROT, m);
  command(2, ROT, !m);
}
