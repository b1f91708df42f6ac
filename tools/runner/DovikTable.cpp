/*
 * Reads a text table of joint speeds into blocks, each with an early and a late phase, and
 * evaluates it with network-style arithmetic: relu gates, sums and a final tanh. A successful load
 * has to come first, since it fills the blocks and the switches between them. For each joint,
 * speeds then adds up what every block and phase contributes, with the gates silencing those not
 * in force. The static network entry does this on the one shared instance, so its table must be
 * loaded through instance().
 */
#include "tools/runner/DovikTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int kStepInput = 66;
constexpr int kAngleInput = 3;    // joint i's angle (degrees) is input 3 + i
constexpr int kGyroX = 24;        // the gyro's x rate (degrees per second) follows joint 23
constexpr int kBallY = 1;         // the ball's sideways place (m, right positive)
constexpr float kNoCap = 11;      // a ball line's TO when it has none: past the input's clip of 10
constexpr float kLimit = 0.999f;  // as the generator: +-1 has no network form
constexpr double kScale = 100;    // the network sees angles / 100, clipped at +-10
constexpr double kGate = 16;

// Takes the whole field or nothing: trailing spaces pass, but an empty field, trailing text, inf
// and nan are refused.
bool number(const std::string& s, float& v) {
  const char* b = s.c_str();
  char* e = nullptr;
  v = std::strtof(b, &e);
  while (*e == ' ') ++e;
  return e != b && *e == '\0' && std::isfinite(v);
}

double relu(double v) { return v > 0 ? v : 0; }
double clamp01(double v) { return std::min(1.0, relu(v)); }
// Scaling back after the clip returns degrees unchanged up to 1000 either way, and holds them
// there beyond that.
double seen(const float* input, int joint) {
  return kScale * std::max(-10.0, std::min(10.0, input[kAngleInput + joint] / kScale));
}

}  // namespace

bool DovikTable::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int row = 0, lineNo = 0;
  blockCount_ = 1;
  const std::string where = path + ":";
  while (std::getline(in, line)) {
    ++lineNo;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::stringstream ss(line);
    // No valid line has more than eight fields; the ninth slot makes a longer one show as n == 9
    // and be refused rather than cut short.
    std::string field[9];
    int n = 0;
    while (n < 9 && std::getline(ss, field[n], ',')) ++n;
    if (field[0] == "switch") {
      float a = 0, b = 0, degrees = 0, late = 0;
      // Without LATE, the one angle serves both phases.
      if (n == 4) field[4] = field[3];
      if (blockCount_ == kMaxBlocks || row != kJoints || (n != 4 && n != 5) || !number(field[1], a) ||
          !number(field[2], b) || !number(field[3], degrees) || !number(field[4], late) || a < 2 || a > 23 || b < 2 ||
          b > 23 || a != std::floor(a) || b != std::floor(b) || std::fabs(degrees) > 180 || std::fabs(late) > 180) {
        error = where + std::to_string(lineNo) +
                ": at most two switch,A,B,DEGREES[,LATE] lines (joints 2..23), each after a block of 22 rows";
        return false;
      }
      // The switch belongs to the block above it: that block runs while A - B is past the angle,
      // and otherwise the choice falls to the blocks below.
      Switch& sw = switches_[blockCount_ - 1];
      sw.a = static_cast<int>(a);
      sw.b = static_cast<int>(b);
      sw.degrees = degrees;
      sw.late = late;
      blocks_[blockCount_] = Block();
      ++blockCount_;
      row = 0;
      continue;
    }
    if (field[0] == "pitch") {
      float rate = 0;
      if (blockCount_ == kMaxBlocks || row != kJoints || n != 2 || !number(field[1], rate) || std::fabs(rate) > 900) {
        error = where + std::to_string(lineNo) +
                ": a pitch,RATE line (within +-900 degrees per second) stands where a switch may, after a block of "
                "22 rows";
        return false;
      }
      Switch& sw = switches_[blockCount_ - 1];
      // Joint 0 marks a pitch line, which a switch line cannot produce because its joints start at
      // 2. The 900 limit stays inside the 1000 at which the rate is clipped.
      sw.a = sw.b = 0;
      sw.degrees = sw.late = rate;
      blocks_[blockCount_] = Block();
      ++blockCount_;
      row = 0;
      continue;
    }
    if (field[0] == "ball") {
      float joint = 0, early = 0, late = 0, from = 0, to = 0;
      const bool capped = n == 6;
      if (row != kJoints || (n != 5 && n != 6) || !number(field[1], joint) || !number(field[2], early) ||
          !number(field[3], late) || !number(field[4], from) || (capped && !number(field[5], to)) || joint < 2 ||
          joint > 23 || joint != std::floor(joint) || std::fabs(early) > 100 || std::fabs(late) > 100 ||
          std::fabs(from) > 1 || (capped && !(to > from && to <= 1))) {
        error = where + std::to_string(lineNo) +
                ": ball,JOINT,EARLY,LATE,FROM[,TO] after a block's 22 rows (TO past FROM)";
        return false;
      }
      Block& b = blocks_[blockCount_ - 1];
      const int i = static_cast<int>(joint) - 2;
      // Steering is multiplied by the joint's gain, so with a zero gain it would do nothing; the
      // check needs the joint rows read first.
      if ((early != 0 && b.gain[0][i] == 0) || (late != 0 && b.gain[1][i] == 0)) {
        error = where + std::to_string(lineNo) + ": a ball line steers a joint that has no gain in that phase";
        return false;
      }
      b.steer[0][i] = early;
      b.steer[1][i] = late;
      b.steerFrom[i] = from;
      b.steerTo[i] = capped ? to : kNoCap;
      continue;
    }
    float joint = 0, v[6] = {0, 0, 0, 0, 0, 0};
    // The short form leaves target and gain at 0, which makes the output simply the given speed.
    bool ok = (n == 4 || n == 8) && number(field[0], joint);
    for (int i = 0; ok && i < n - 2; ++i) ok = number(field[2 + i], v[i]) && std::fabs(v[i]) <= 1000;
    if (!ok) {
      error = where + std::to_string(lineNo) +
              ": need joint,name,early,late[,early_target,early_gain,late_target,late_gain]";
      return false;
    }
    if (row >= kJoints || joint != static_cast<float>(row + 2)) {
      error = where + std::to_string(lineNo) + ": need one row per joint 2..23, in order";
      return false;
    }
    // atanh grows without bound towards 1, so the limit keeps the sum in speeds finite.
    if (!(std::fabs(v[0]) <= kLimit && std::fabs(v[1]) <= kLimit)) {
      error = where + std::to_string(lineNo) + ": speeds must lie within -0.999..0.999";
      return false;
    }
    Block& b = blocks_[blockCount_ - 1];
    for (int phase = 0; phase < 2; ++phase) {
      b.speed[phase][row] = v[phase];
      b.target[phase][row] = v[2 + 2 * phase];
      b.gain[phase][row] = v[3 + 2 * phase];
    }
    ++row;
  }
  if (row != kJoints) {
    error = path + ": need one row per joint 2..23" + (blockCount_ > 1 ? " in each block" : "");
    return false;
  }
  return true;
}

const float* DovikTable::speeds(const float* input) {
  // Shares as the network forms them: the late phase from step 3 on, a
  // switch's once A - B is a degree past its angle for the phase (blended
  // below); a block's is its switch's less every earlier switch's (the last
  // block: 1 less all).
  const double late = clamp01(1000.0 * input[kStepInput] - 50);
  double z[kMaxBlocks - 1];
  for (int m = 0; m < blockCount_ - 1; ++m) {
    const Switch& sw = switches_[m];
    // The gyro rate is negated, so a pitch line with RATE 200 takes effect as the rate falls from
    // -200 to -201.
    z[m] = sw.a == 0 ? -seen(input, kGyroX) : seen(input, sw.a) - seen(input, sw.b);
  }
  double share[2][kMaxBlocks];
  for (int phase = 0; phase < 2; ++phase) {
    double earlier = 0;
    for (int m = 0; m < blockCount_; ++m) {
      const double own =
          m < blockCount_ - 1 ? clamp01(z[m] - (phase == 0 ? switches_[m].degrees : switches_[m].late)) : 1;
      // If two switches both hold ahead of a last block, the shares are 1, 0 and -1, so the first
      // one wins and relu drops the rest.
      share[phase][m] = own - earlier;
      earlier += own;
    }
  }
  for (int i = 0; i < kJoints; ++i) {
    double pre = 0;
    const double x = seen(input, i + 2) / kScale;
    for (int m = 0; m < blockCount_; ++m) {
      const Block& b = blocks_[m];
      for (int phase = 0; phase < 2; ++phase) {
        const double blockShare = share[phase][m];
        const double phaseShare = phase == 0 ? 1 - late : late;
        const double gain = b.gain[phase][i];
        // Acts as an AND: the term is whole only when block and phase shares are both 1, and zero
        // once they sum to 1 or less. atanh cancels the final tanh, so a zero gain gives back the
        // table's speed.
        pre += relu(blockShare + phaseShare - 1) *
               (std::atanh(static_cast<double>(b.speed[phase][i])) + gain * b.target[phase][i]);
        // Zero when block and phase are both in force, at least 16 when either is fully off. That
        // exceeds any clipped x (10) and any ball excess (at most 11), so a closed gate passes
        // nothing.
        const double closed = kGate * (2 - blockShare - phaseShare);
        // With the gate open this is gain times the angle in degrees; with the bias above it makes
        // gain * (target - angle). Speed 0, gain 0.1, target 30 and angle 20 give tanh(1), about
        // 0.76.
        if (gain != 0) pre -= gain * kScale * (relu(x - closed) - relu(-x - closed));
        // Only a ball lying farther right than steerFrom moves the target.
        const double k = gain * b.steer[phase][i] * 100;
        if (k != 0) {
          const double y = std::max(-10.0f, std::min(10.0f, input[kBallY]));
          // Rises from 0 at steerFrom and stays level past steerTo. With steer 2, from 0.1 and y
          // 0.15, the target moves 2 * 100 * 0.05 = 10 degrees.
          const double past = relu(y - b.steerFrom[i]) - relu(y - b.steerTo[i]);
          pre += k * relu(past - closed);
        }
      }
    }
    out_[i] = static_cast<float>(std::tanh(pre));
  }
  return out_;
}

DovikTable& DovikTable::instance() {
  static DovikTable table;
  return table;
}

// The result lives in the shared instance, so the next call overwrites it.
float* DovikTable::network(const float* input) {
  DovikTable& t = instance();
  t.speeds(input);
  return t.out_;
}
