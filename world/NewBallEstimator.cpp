/*
 * Keeps a short history of ball sightings and answers questions about the ball's future from it.
 * update() feeds the history and empties it when the motion breaks off; processNN() picks the
 * network that fits the number of sightings and returns the position at a whole step. The other
 * forecasts call processNN() at several steps and mostly interpolate between two neighbours. Since
 * each call overwrites lastEstimate, that field holds whichever step was asked for last.
 */
#include "world/NewBallEstimator.h"

#include <cstdio>
#include <sstream>

#include "agent/SharedObjects.h"
#include "geometry/Singleton.h"
#include "skills/networks/NeuralNetwork.h"
#include "world/WorldState.h"

namespace {

// Indexed by the number of sightings less 3, so three sightings use entry 0 and ten use entry 7.
const NewBallEstimator::BallNetwork kCompiled[8] = {
    NeuralNetwork::NoisyTimedBallEstimator3, NeuralNetwork::NoisyTimedBallEstimator4,
    NeuralNetwork::NoisyTimedBallEstimator5, NeuralNetwork::NoisyTimedBallEstimator6,
    NeuralNetwork::NoisyTimedBallEstimator7, NeuralNetwork::NoisyTimedBallEstimator8,
    NeuralNetwork::NoisyTimedBallEstimator9, NeuralNetwork::NoisyTimedBallEstimator10};

// Search bounds: from step 91 on the crossing candidate is the newest sighting and
// cannot change; the other searches give up after 100 steps (6 s).
const int kCrossingLastStep = 91;
const int kLastStep = 100;
const float kUnreachable = 100000.0f;

float horizontalDistance(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x - b.x, a.y - b.y, 0).length();
}

}  // namespace

NewBallEstimator::NewBallEstimator() : observations(kMaxObservations), lastEstimate(0, 0, 0) {
  for (int i = 0; i < 8; ++i) networks[i] = kCompiled[i];
}

NewBallEstimator::~NewBallEstimator() {}

void NewBallEstimator::setNetwork(int n, BallNetwork network) {
  if (n < 3 || n > 10) return;
  networks[n - 3] = network ? network : kCompiled[n - 3];
}

// Both checks compare p with the stored sightings, so they must run before it is pushed. After a
// clear, p is the only sighting and the networks are out of use until two more arrive.
void NewBallEstimator::update() {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  if (!ws.ball || !ws.me || !ws.ball->seen || ws.me->lastUpdateCycle != ws.cycle) return;
  if (observations.size() >= static_cast<size_t>(kMaxObservations)) observations.pop_back();
  const Vector3f p = ws.ball->position;
  if (checkVelChanges(p) || checkBeams(p)) observations.clear();
  observations.push_front(p);
}

// A jump above 2 m breaks the history, and so does a move below 1 cm: a resting ball is thus held
// as one sighting, which processNN() returns for any step.
bool NewBallEstimator::checkBeams(Vector3f p) const {
  if (observations.empty()) return false;
  const float d = horizontalDistance(p, observations[0]);
  return d > 2.0f || d < 0.01f;
}

// Compares the last two horizontal displacements, not speeds: 0.1 m followed by 0.6 m in the same
// direction differs by 0.5 and counts as a change.
bool NewBallEstimator::checkVelChanges(Vector3f p) const {
  if (observations.size() < 2) return false;
  const Vector3f& o0 = observations[0];
  const Vector3f& o1 = observations[1];
  const Vector3f previous(o0.x - o1.x, o0.y - o1.y, 0);
  const Vector3f now(p.x - o0.x, p.y - o0.y, 0);
  return (now - previous).length() > 0.4f;
}

bool NewBallEstimator::estimationAvailable() const { return observations.size() >= 3; }

// Writes the step, then the sightings from oldest to newest, with x and y relative to the own
// position and z as it is. Three sightings fill 10 floats; n must not exceed the number stored.
int NewBallEstimator::buildInput(int k, int n, float* input) const {
  const Vector3f own = Singleton<WorldState>::getInstance().me->position;
  input[0] = static_cast<float>(k);
  int at = 1;
  for (int i = n - 1; i >= 0; --i) {
    const Vector3f& o = observations[i];
    input[at++] = o.x - own.x;
    input[at++] = o.y - own.y;
    input[at++] = o.z;
  }
  return at;
}

Vector3f NewBallEstimator::processNN(int k) {
  const int n = static_cast<int>(observations.size());
  if (n == 0) return lastEstimate;
  if (n < 3) {
    lastEstimate = observations[0];
    return lastEstimate;
  }
  float input[3 * kMaxObservations + 1];
  buildInput(k, n, input);
  const float* out = networks[n - 3](input);
  const Vector3f own = Singleton<WorldState>::getInstance().me->position;
  // The network answers relative to the own position in x and y, so the shift made in buildInput()
  // is undone here.
  lastEstimate = Vector3f(own.x + out[0], own.y + out[1], out[2]);
  return lastEstimate;
}

Vector3f NewBallEstimator::estimatedPos(float t) {
  if (observations.empty()) return lastEstimate;
  // For t = 0.15, k is 2 and phi is 0.5, the midpoint of steps 2 and 3.
  const int k = static_cast<int>(static_cast<double>(t) / 0.06);
  const Vector3f p0 = processNN(k);
  const Vector3f p1 = processNN(k + 1);
  const float phi = static_cast<float>((static_cast<double>(t) - 0.06 * k) / 0.06);
  return p0 + (p1 - p0) * phi;
}

Vector3f NewBallEstimator::estimatedVel(float t) {
  if (observations.empty()) return lastEstimate;
  const int k = static_cast<int>(static_cast<double>(t) / 0.06);
  const Vector3f p1 = processNN(k + 1);
  const Vector3f p0 = processNN(k);
  // The factor is 1 / 0.06, turning metres per step into metres per second.
  return (p1 - p0) * 16.666666f;
}

Vector3f NewBallEstimator::estimatedPosInX(float X, float* time) {
  if (observations.empty()) {
    if (time) *time = -1.0f;
    return lastEstimate;
  }
  const Vector3f newest = observations[0];
  // Starts the search at one step per 3 m of x still to go, so 7.5 m starts at step 2; a negative
  // distance starts at 0.
  int i = static_cast<int>(static_cast<double>(X - newest.x) / 3.0);
  if (i < 0) i = 0;
  Vector3f p = processNN(i);
  Vector3f prev(0, 0, 0);
  const bool side = p.x < X;
  while ((p.x < X) == side) {
    if (i >= kCrossingLastStep) {
      if (time) *time = -1.0f;
      return newest;
    }
    prev = p;
    ++i;
    p = processNN(i);
    if (i > 90) p = newest;
  }
  // The loop body has run at least once, so prev is the step before p. With prev.x = 5, p.x = 7, X
  // = 6 and i = 4, f is 0.5 and the time 0.18 + 0.03 = 0.21 s.
  const float f = (X - prev.x) / (p.x - prev.x);
  if (time) *time = static_cast<float>((i - 1) * 0.06 + f * 0.06);
  return prev + (p - prev) * f;
}

float NewBallEstimator::estimatedTime(float d) {
  if (observations.empty()) return kUnreachable;
  const Vector3f newest = observations[0];
  int k = static_cast<int>(d * 0.25f);
  if (k < 0) k = 0;
  Vector3f p = processNN(k);
  // If the starting step is already far enough, its time is returned as it stands, without looking
  // at earlier steps.
  if (!(d > (p - newest).length())) return static_cast<float>(k * 0.06);
  Vector3f prev(0, 0, 0);
  while (d > (p - newest).length()) {
    if (k >= kLastStep) return kUnreachable;
    prev = p;
    ++k;
    p = processNN(k);
  }
  const float a = d - (prev - newest).length();
  const float b = (p - newest).length() - (prev - newest).length();
  return static_cast<float>((k - 1) * 0.06 + (a / b) * 0.06);
}

Vector3f NewBallEstimator::estimatedFinalPos() {
  if (observations.empty()) return lastEstimate;
  Vector3f r = processNN(1);
  Vector3f prev = processNN(0);
  int k = 1;
  // The ball counts as stopped once a step moves it 5 mm or less; otherwise the position at step
  // 100 is returned.
  while ((r - prev).length() > 0.005f && k < kLastStep) {
    prev = r;
    ++k;
    r = processNN(k);
  }
  return r;
}

std::vector<float> NewBallEstimator::observe(int step, int n) const {
  // Clamping n keeps buildInput() inside the stored sightings; with none, the result holds just
  // the step.
  if (n > static_cast<int>(observations.size())) n = static_cast<int>(observations.size());
  if (n < 0) n = 0;
  std::vector<float> input(3 * n + 1);
  buildInput(step, n, input.data());
  return input;
}

Vector3f NewBallEstimator::noisyInput(Vector3f p) const {
  const Vector3f own = Singleton<WorldState>::getInstance().me->position;
  return Vector3f(p.x - own.x, p.y - own.y, p.z);
}

void NewBallEstimator::printDeque() const {
  std::ostringstream os;
  os << "Deque: ";
  for (const Vector3f& o : observations) os << o.x << " " << o.y << " " << o.z << "|";
  os << "\n";
  std::FILE* f = agent::textOutput();
  std::fputs(os.str().c_str(), f);
  std::fflush(f);
}
