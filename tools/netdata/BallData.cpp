/*
 * Simulates random ball kicks and turns what a standing observer would see of them into network
 * samples. generate() draws a kick and an observer, lets step() fill a complete 12 s path, then
 * walks along that path taking a sighting every third step. Sightings pass through optional noise
 * into a history that restarts on implausible jumps; once it holds three entries, the history is
 * paired with the true ball some frames later. One generator seeded from the options feeds all
 * draws, so adding, removing or reordering a draw changes the data that follows it.
 */
#include "tools/netdata/BallData.h"

#include <cmath>
#include <array>
#include <deque>
#include <random>

#include "geometry/SimulationCycle.h"

namespace balldata {

namespace {

const double kPi = 3.14159265358979323846;
const double kFrame = 0.06;
const double kDecay = 1.05719;      // per second, rolling speed
const double kGravity = 9.81;
const double kRestitution = 0.6;    // assumed
const double kRadius = 0.04;
const double kCameraHeight = 0.54;  // head above the ground, standing
const double kMissRate = 0.05;

struct State {
  double x, y, z, vx, vy, vz;
};

// Moves the ball by one 0.02 s step.
void step(State& s) {
  const double f = std::exp(-kDecay * kCycleSeconds);
  s.vx *= f;
  s.vy *= f;
  s.x += s.vx * kCycleSeconds;
  s.y += s.vy * kCycleSeconds;
  // An airborne kick starts at z == kRadius with upward speed, so height alone would not start its
  // flight. A rolling ball meets neither condition and skips gravity.
  if (s.z > kRadius || s.vz != 0) {
    s.vz -= kGravity * kCycleSeconds;
    s.z += s.vz * kCycleSeconds;
    if (s.z <= kRadius) {
      s.z = kRadius;
      s.vz = -kRestitution * s.vz;
      // Impacts slower than 0.5 end the bouncing, since 0.6 * 0.5 = 0.3. The exact zero lets the
      // test above treat the ball as rolling again.
      if (s.vz < 0.3) s.vz = 0;
    }
  }
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

std::vector<Sample> generate(const Options& o) {
  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  std::normal_distribution<double> n01(0.0, 1.0);
  auto uni = [&](double a, double b) { return a + (b - a) * u01(rng); };
  std::vector<Sample> out;

  const int simSteps = 600;  // 12 s
  for (int t = 0; t < o.trajectories; ++t) {
    // The ball, its kick, and the observer.
    State s;
    s.x = uni(-13, 13);
    s.y = uni(-9, 9);
    s.z = kRadius;
    const double speed = uni(0.2, 12.0);
    const double dir = uni(-kPi, kPi);
    s.vx = speed * std::cos(dir);
    s.vy = speed * std::sin(dir);
    const bool airborne = u01(rng) < 0.2;
    s.vz = airborne ? uni(1.0, 5.0) : 0.0;
    const double obsDist = uni(0.5, 6.0), obsDir = uni(-kPi, kPi);
    const double ownX = s.x + obsDist * std::cos(obsDir), ownY = s.y + obsDist * std::sin(obsDir);
    // Localisation error of the observer, constant over the trajectory.
    const double errX = o.noisy ? 0.05 * n01(rng) : 0.0, errY = o.noisy ? 0.05 * n01(rng) : 0.0;
    const double errA = o.noisy ? (1.0 * kPi / 180.0) * n01(rng) : 0.0;
    const double estX = ownX + errX, estY = ownY + errY;

    std::vector<State> path(simSteps + 1);
    path[0] = s;
    bool everAirborne = airborne;
    std::vector<bool> airborneFrom(simSteps + 1, false);
    for (int i = 1; i <= simSteps; ++i) {
      step(s);
      path[i] = s;
    }
    // Whether the ball is on the ground from step i on.
    bool groundAfter = true;
    std::vector<bool> groundFrom(simSteps + 1);
    // Scanned backwards so that one flag is enough: an airborne step clears it for itself and all
    // earlier steps. Entry 0 is true only if the whole path stays on the ground.
    for (int i = simSteps; i >= 0; --i) {
      if (path[i].z > kRadius + 1e-9 || path[i].vz != 0) groundAfter = false;
      groundFrom[i] = groundAfter;
    }
    (void)everAirborne;
    (void)airborneFrom;

    // Sightings every three steps while targets 100 frames ahead stay inside the path.
    std::deque<std::array<float, 3>> hist;  // newest first
    for (int i = 0; i + 3 * 100 <= simSteps; i += 3) {
      if (o.noisy && u01(rng) < kMissRate) continue;
      const State& b = path[i];
      double rx = b.x - ownX, ry = b.y - ownY, rz = b.z - kCameraHeight;
      double d = std::sqrt(rx * rx + ry * ry + rz * rz);
      double th = std::atan2(ry, rx) * 180.0 / kPi, ph = std::asin(rz / d) * 180.0 / kPi;
      if (o.noisy) {
        d = round2(d * (1.0 + 0.000965 * n01(rng)));
        th = round2(th + 0.1225 * n01(rng));
        ph = round2(ph + 0.148 * n01(rng));
      }
      const double thR = th * kPi / 180.0 + errA, phR = ph * kPi / 180.0;
      const float px = static_cast<float>(estX + d * std::cos(phR) * std::cos(thR));
      const float py = static_cast<float>(estY + d * std::cos(phR) * std::sin(thR));
      const float pz = static_cast<float>(kCameraHeight + d * std::sin(phR));

      // The history rules of the predictor.
      if (hist.size() >= 10) hist.pop_back();
      bool reset = false;
      if (!hist.empty()) {
        const double hd = std::hypot(px - hist[0][0], py - hist[0][1]);
        reset = hd > 2.0 || hd < 0.01;
      }
      if (hist.size() >= 2) {
        const double ax = hist[0][0] - hist[1][0], ay = hist[0][1] - hist[1][1];
        const double bx = px - hist[0][0], by = py - hist[0][1];
        // Compares successive displacements. A ball at 7 m/s moves about 0.42 per frame, so one
        // missed frame lengthens the displacement by about as much and restarts the history.
        if (std::hypot(bx - ax, by - ay) > 0.4) reset = true;
      }
      if (reset) hist.clear();
      hist.push_front({px, py, pz});
      const int n = static_cast<int>(hist.size());
      if (n < 3) continue;

      for (int m = 0; m < o.samplesPerSighting; ++m) {
        const int k = m == 0 ? static_cast<int>(u01(rng) * 31) : static_cast<int>(u01(rng) * 101);
        Sample smp;
        smp.n = n;
        smp.input[0] = static_cast<float>(k);
        int at = 1;
        for (int j = n - 1; j >= 0; --j) {
          // Subtracting the estimated position takes errX and errY out again; of the localisation
          // error only errA still shapes the input. The target below uses the true position.
          smp.input[at++] = static_cast<float>(hist[j][0] - estX);
          smp.input[at++] = static_cast<float>(hist[j][1] - estY);
          smp.input[at++] = hist[j][2];
        }
        for (; at < 31; ++at) smp.input[at] = 0;
        // Three steps make one frame. The largest index is 300 + 3 * 100 = 600, the last entry of
        // path.
        const State& tb = path[i + 3 * k];
        smp.target[0] = static_cast<float>(tb.x - ownX);
        smp.target[1] = static_cast<float>(tb.y - ownY);
        smp.target[2] = static_cast<float>(tb.z);
        smp.rolling = groundFrom[0];
        out.push_back(smp);
      }
    }
  }
  return out;
}

}  // namespace balldata
