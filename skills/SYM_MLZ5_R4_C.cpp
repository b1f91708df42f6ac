/*
 * Turns sensor values into joint speeds for a walk driven by a neural network. compute_obs stores
 * the joint angles, decides the stance side and fills obs; execute then steps toward kPosture,
 * holds still, or feeds obs to the gait network, whose outputs commit_action turns into speed.
 * compute_obs has to run first in a cycle, because the posture step and commit_action both measure
 * from the angles it stored. The flag unmirrored ties the halves together: observation and action
 * must be swapped under the same value.
 */
#include "skills/SYM_MLZ5_R4_C.h"

#include <cmath>

#include "skills/networks/NeuralNet.h"

namespace {

float clampSpeed(float v) {
  if (v > SYM_MLZ5_R4_C::kSpeedLimit) return SYM_MLZ5_R4_C::kSpeedLimit;
  if (v < -SYM_MLZ5_R4_C::kSpeedLimit) return -SYM_MLZ5_R4_C::kSpeedLimit;
  return v;
}

// Channels whose joint turns the other way in the mirror image.
bool negatedChannel(int c) { return c == 3 || c == 11 || c == 15 || c == 17 || c == 19; }

// The mirror image of the 38 body values.
void mirror(const float* u, float* m) {
  // The full copy keeps the values that have no partner, such as 0, 4 and 5. u and m must be
  // different arrays, since the swaps below read u after m has been written.
  for (int i = 0; i < 38; ++i) m[i] = u[i];
  m[1] = -u[1];
  m[2] = -u[2];
  m[3] = -u[3];
  for (int i = 0; i < 6; ++i) {
    m[6 + i] = u[12 + i];
    m[12 + i] = u[6 + i];
  }
  // Ten pairs cover channels 0 to 19; the toe channels 20 and 21 are not among the 38 values.
  for (int i = 18; i < 38; i += 2) {
    m[i] = u[i + 1];
    m[i + 1] = u[i];
  }
}

}  // namespace

// Rows 0 and 6 are trained values. Rows 1 to 5 are a smooth stand-in, the
// linear blend row k = row 0 + k / 6 * (row 6 - row 0) rounded to five
// decimals, to be replaced when the type-4 networks are retrained.
const float SYM_MLZ5_R4_C::hardcoded_cycle[7][kChannels] = {
    {3.8165f, -0.8674f, 0.0696f, 5.8404f, -2.9576f, 1.505f, -1.5407f, 3.8291f, -4.8503f, -6.8506f, -0.228f, -3.9821f,
     1.6656f, 5.9177f, -2.0245f, 0.4319f, -6.7784f, -3.5706f, 0.8992f, -0.6468f, -3.3626f, 0.2069f},
    {2.34682f, -0.71733f, -0.10178f, 4.71447f, -1.86165f, 0.47383f, 0.20087f, 2.78117f, -4.56265f, -5.7682f,
     -0.09543f, -3.41003f, 2.3947f, 5.12062f, -1.0233f, 0.8046f, -5.96517f, -3.22197f, 0.83577f, -0.49548f, -2.1535f,
     0.65337f},
    {0.87713f, -0.56727f, -0.27317f, 3.58853f, -0.7657f, -0.55733f, 1.94243f, 1.73323f, -4.275f, -4.6858f, 0.03713f,
     -2.83797f, 3.1238f, 4.32353f, -0.0221f, 1.1773f, -5.15193f, -2.87333f, 0.77233f, -0.34417f, -0.9444f, 1.09983f},
    {-0.59255f, -0.4172f, -0.44455f, 2.4626f, 0.33025f, -1.5885f, 3.684f, 0.6853f, -3.98735f, -3.6034f, 0.1697f,
     -2.2659f, 3.8529f, 3.52645f, 0.9791f, 1.55f, -4.3387f, -2.5247f, 0.7089f, -0.19285f, 0.2647f, 1.5463f},
    {-2.06223f, -0.26713f, -0.61593f, 1.33667f, 1.4262f, -2.61967f, 5.42557f, -0.36263f, -3.6997f, -2.521f, 0.30227f,
     -1.69383f, 4.582f, 2.72937f, 1.9803f, 1.9227f, -3.52547f, -2.17607f, 0.64547f, -0.04153f, 1.4738f, 1.99277f},
    {-3.53192f, -0.11707f, -0.78732f, 0.21073f, 2.52215f, -3.65083f, 7.16713f, -1.41057f, -3.41205f, -1.4386f,
     0.43483f, -1.12177f, 5.3111f, 1.93228f, 2.9815f, 2.2954f, -2.71223f, -1.82743f, 0.58203f, 0.10978f, 2.6829f,
     2.43923f},
    {-5.0016f, 0.033f, -0.9587f, -0.9152f, 3.6181f, -4.682f, 8.9087f, -2.4585f, -3.1244f, -0.3562f, 0.5674f,
     -0.5497f, 6.0402f, 1.1352f, 3.9827f, 2.6681f, -1.899f, -1.4788f, 0.5186f, 0.2611f, 3.892f, 2.8857f},
};

const float SYM_MLZ5_R4_C::kPosture[kChannels] = {0, 0,   0,  0,   30,  30,  -60, -60, 30, 30, 0,
                                                  0, -90, -90, 0, 0, -90, 90, -89, 89, 1,  1};
const float SYM_MLZ5_R4_C::kScale[kChannels] = {90, 90,  45,  45, 80, 80, 100, 100, 75, 75, 20,
                                                20, 100, 100, 50, 50, 50, 50,  90,  90, 50, 50};
// The target of a zero action. It differs from kPosture only in channels 12 and 13 and in the
// toes, so the gait starts close to its centre.
const float SYM_MLZ5_R4_C::kOffset[kChannels] = {0, 0,   0,   0, 30, 30,  -60, -60, 30, 30, 0,
                                                 0, -70, -70, 0, 0,  -90, 90,  -89, 89, 10, 10};

SYM_MLZ5_R4_C::SYM_MLZ5_R4_C(GaitNetwork gait, AuxNetwork aux)
    : speed(),
      obs(),
      unmirrored(1),
      armed(0),
      angle(),
      prevAngle(),
      stuckCount(),
      prevAction(),
      state(0),
      holdCount(31),
      prevRaw(),
      prevObs(),
      auxMirror(false),
      gaitNet(gait ? gait : &NeuralNet::sym_mlz5_r4_c),
      auxNet(aux ? aux : &NeuralNet::mlz) {}

// A startState of 3 skips posture and hold, and with them the counter reset done in state 2.
// auxMirror keeps the starting side, while unmirrored flips at step switches.
void SYM_MLZ5_R4_C::init(bool asIs, int startState) {
  for (int c = 0; c < kChannels; ++c) {
    speed[c] = 0;
    stuckCount[c] = 0;
    prevAction[c] = 0;
  }
  unmirrored = asIs ? 1 : 0;
  auxMirror = !asIs;
  armed = 0;
  state = startState;
  holdCount = 31;
}

void SYM_MLZ5_R4_C::compute_obs(float* raw) {
  // obs[0] counts cycles and stops at 93. obs[79] counts cycles since the last step switch; a
  // switch below zeroes it after this increment, so that cycle sees 0.
  if (obs[0] < 93) obs[0] += 1;
  obs[79] += 1;

  // A NaN counts as load.
  const bool leftLoaded = raw[9] != 0 || raw[10] != 0 || raw[11] != 0;
  const bool rightLoaded = raw[15] != 0 || raw[16] != 0 || raw[17] != 0;
  for (int c = 0; c < kChannels; ++c) angle[c] = raw[18 + c];

  // A step switch: the watched foot was loaded, is now free and its hip has
  // swung more than 15 degrees ahead of the other.
  const float leftHip = angle[4], rightHip = angle[5];
  // armed demands that the watched foot has carried load since the last switch, so one swing
  // cannot switch twice. With the left foot watched, hips at 10 and 30 switch, because 10 < 30 -
  // 15.
  if (unmirrored == 0) {
    if (leftLoaded) {
      armed = 1;
    } else if (armed == 1 && leftHip < rightHip - 15) {
      unmirrored = 1;
      armed = 0;
      obs[79] = 0;
    }
  } else {
    if (rightLoaded) {
      armed = 1;
    } else if (armed == 1 && rightHip < leftHip - 15) {
      unmirrored = 0;
      armed = 0;
      obs[79] = 0;
    }
  }

  float u[38];
  for (int i = 0; i < 12; ++i) u[i] = raw[i];
  for (int i = 12; i < 18; ++i) u[i] = raw[i];
  // The sign changes here and in the joint loop bring both sides to one convention, so mirror can
  // swap them without touching signs.
  u[12] = -raw[12];
  u[15] = -raw[15];
  for (int c = 0; c < 20; ++c) u[18 + c] = negatedChannel(c) ? -raw[18 + c] : raw[18 + c];

  float d[38];
  // Differences are taken before mirroring, and prevObs is kept unmirrored. Otherwise a step
  // switch would subtract one side's values from the other's and show a false jump.
  for (int i = 0; i < 38; ++i) d[i] = u[i] - prevObs[i];
  if (unmirrored == 1) {
    for (int i = 0; i < 38; ++i) {
      obs[3 + i] = u[i];
      obs[41 + i] = d[i];
    }
  } else {
    mirror(u, obs + 3);
    mirror(d, obs + 41);
  }
  for (int i = 0; i < 38; ++i) prevObs[i] = u[i];

  // The auxiliary input uses the raw signs; auxMirror carries the side instead. prevRaw starts at
  // raw[9], so raw[15] is found at prevRaw[6] and raw[18] at prevRaw[9].
  float aux[42];
  for (int i = 0; i < 6; ++i) aux[i] = raw[i];
  for (int i = 0; i < 3; ++i) {
    aux[6 + i] = raw[9 + i];
    aux[9 + i] = raw[15 + i];
    aux[24 + i] = raw[9 + i] - prevRaw[i];
    aux[27 + i] = raw[15 + i] - prevRaw[6 + i];
  }
  for (int i = 0; i < 12; ++i) {
    aux[12 + i] = raw[18 + i];
    aux[30 + i] = raw[18 + i] - prevRaw[9 + i];
  }
  for (int i = 0; i < 29; ++i) prevRaw[i] = raw[9 + i];
  obs[1] = auxNet(aux, auxMirror);
  obs[2] = 0;
}

void SYM_MLZ5_R4_C::commit_action(float* a) {
  // These shifts are in network order and must precede the swap, so that they change sides with
  // the action.
  a[0] -= 1;
  a[4] += 4;
  a[6] -= 2;
  a[13] += 3;
  if (unmirrored == 0) {
    for (int c = 0; c < kChannels; c += 2) {
      const float t = a[c];
      a[c] = a[c + 1];
      a[c + 1] = t;
    }
  }
  // Signs are flipped after the swap because negatedChannel names real joints, not network
  // channels.
  for (int c = 0; c < kChannels; ++c)
    if (negatedChannel(c)) a[c] = -a[c];
  for (int c = 0; c < kChannels; ++c) {
    // prevAction is stored in joint order, so the averaging stays with the same joint across a
    // step switch.
    a[c] = 0.5f * a[c] + 0.5f * prevAction[c];
    prevAction[c] = a[c];
    float target = a[c] * kScale[c] / 20 + kOffset[c];
    if (c >= 20) {
      if (target < 1) target = 1;
      if (target > 68) target = 68;
    }
    // The last speed is deducted from the new demand. From rest, an error of 5 gives about 4.36;
    // if the angle has not changed by the next call, that call gives 0.
    speed[c] = clampSpeed((target - angle[c]) * kGain - speed[c]);
  }
}

void SYM_MLZ5_R4_C::run_external(float* action) {
  int row = static_cast<int>(obs[79]);
  if (row > 6) row = 6;
  if (row < 0) row = 0;
  for (int c = 0; c < kChannels; ++c) action[c] += hardcoded_cycle[row][c];
  commit_action(action);
}

void SYM_MLZ5_R4_C::run() {
  float a[kChannels];
  // The output is copied because commit_action changes the array it is given.
  const float* out = gaitNet(obs);
  for (int c = 0; c < kChannels; ++c) a[c] = out[c];
  commit_action(a);
}

bool SYM_MLZ5_R4_C::postureStep(float tolerance) {
  float worst = 0;
  for (int c = 0; c < kChannels; ++c) {
    const float e = std::fabs((kPosture[c] - angle[c]) * kGain - speed[c]);
    if (e > worst) worst = e;
  }
  // One divisor for all channels keeps their demands in proportion. A worst demand of 20 gives 1 +
  // round(3.27) = 4, so that channel gets 5, within the limit.
  const float n = 1 + std::round(worst / kSpeedLimit);
  bool done = true;
  for (int c = 0; c < kChannels; ++c) {
    // Toes that have not moved for a while no longer hold the posture back.
    const bool released = c >= 20 && stuckCount[c] > 10;
    if (!released) {
      if (std::fabs(kPosture[c] - angle[c]) > tolerance || std::fabs(speed[c] / kGain) > tolerance) {
        done = false;
        stuckCount[c] = angle[c] == prevAngle[c] ? stuckCount[c] + 1 : 0;
      } else {
        stuckCount[c] = 0;
      }
    }
    speed[c] = clampSpeed(((kPosture[c] - angle[c]) * kGain - speed[c]) / n);
    // After more than four cycles without motion, a channel is driven toward angle zero at speed 1
    // instead.
    if (stuckCount[c] > 4) speed[c] = angle[c] < 0 ? 1.0f : -1.0f;
    prevAngle[c] = angle[c];
  }
  return done;
}

bool SYM_MLZ5_R4_C::reset(float tolerance) { return postureStep(tolerance); }

int SYM_MLZ5_R4_C::execute() {
  // Reaching the posture falls through into state 1 in the same call, so the hold starts at once
  // and replaces the posture speeds with zero. From 31, the 31st hold call moves on to state 2.
  if (state == 0 && postureStep(0.025f)) state = 1;
  if (state == 1) {
    for (float& s : speed) s = 0;
    if (--holdCount <= 0) state = 2;
  } else if (state == 2) {
    state = 3;
    // The next compute_obs raises this to 0, so the network's first cycle sees a count of 0.
    obs[0] = -1;
    obs[79] = 0;
  } else if (state == 3) {
    run();
  }
  return state;
}
