// Writes the team's Delaunay formation files (data/formations/*.conf) from the
// design described in README.md next to this file.
//
//   formation_gen <output-folder>
//
// The output is deterministic; the committed files are exactly what this
// program writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct P {
  double x = 0, y = 0;
};

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double f) { return {a.x * f, a.y * f}; }
double len(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }
P mirror(P a) { return {a.x, -a.y}; }

const int kPlayers = 11;
// Mirror partner of each role (index 1..11); a role on the axis is its own.
const int kPartner[12] = {0, 1, 3, 2, 5, 4, 6, 8, 7, 10, 9, 11};
const char* const kRoleLines[12] = {nullptr,           "1 Goalie 0",         "2 CenterBack -1",   "3 CenterBack 2",
                                    "4 SideBack -1",   "5 SideBack 4",       "6 DefensiveHalf 0", "7 OffensiveHalf -1",
                                    "8 OffensiveHalf 7", "9 SideForward -1", "10 SideForward 9",  "11 CenterForward 0"};

const P kGoalie = {-14.5, 0};
const double kHalfLength = 15.0, kHalfWidth = 10.0;
// Players stay this far inside the touch and goal lines.
const double kMargin = 0.2;
// Separations are aimed a little above the promised minimum, so rounding to
// centimetres cannot break them.
const double kMinSeparation = 0.5, kSeparationAim = 0.6;
const double kKickOffLine = -0.5;
// At kick-offs each role keeps at least this far back, so the lines stay apart.
const double kKickOffCap[12] = {0, -14.5, -8, -8, -6, -6, -4, -2, -2, -0.5, -0.5, -0.5};
const double kCentreCircle = 2.4, kCentreCircleAim = 2.5;
const double kBallDistance = 2.0, kBallDistanceAim = 2.1;
const P kPassPoint = {10, -4};  // and its mirror (10, 4)

// Home point, attraction toward the ball and bounds of the roles on the
// negative-y side and on the axis; the other roles are their mirrors.
struct Role {
  P home;
  P attraction;
  double xMin, xMax, yMin, yMax;
};
const Role kRoles[12] = {
    {},
    {kGoalie, {0, 0}, -14.5, -14.5, 0, 0},          // 1 goalkeeper (fixed)
    {{-11, -1.5}, {0.35, 0.2}, -13.5, 2, -5, 3},    // 2 centre back
    {},                                             // 3 mirror of 2
    {{-9, -5}, {0.4, 0.3}, -13, 5, -9, 1},          // 4 side back
    {},                                             // 5 mirror of 4
    {{-6, 0}, {0.5, 0.4}, -12, 8, -6, 6},           // 6 defensive half
    {{-2, -3}, {0.6, 0.5}, -10, 11, -8, 5},         // 7 offensive half
    {},                                             // 8 mirror of 7
    {{1, -5.5}, {0.65, 0.5}, -6, 13.5, -9, 3},      // 9 side forward
    {},                                             // 10 mirror of 9
    {{3, 0}, {0.7, 0.6}, -3, 14, -6, 6},            // 11 centre forward
};

enum class Rule { None, OurKickOff, TheirKickOff, TheirRestart, OurRestart };

struct FileDesign {
  const char* name;
  int samples;
  double shift;  // added to every home x
  double scale;  // scales every attraction
  Rule rule;
};

const FileDesign kFiles[] = {
    {"RoboCup2017_PlayOn.conf", 14, 0.0, 1.0, Rule::None},
    {"RoboCup2016_OurKickOff.conf", 26, 0.0, 1.0, Rule::OurKickOff},
    {"RoboCup2018_TheirKickOff.conf", 26, -1.0, 1.0, Rule::TheirKickOff},
    {"RoboCup2018_TheirKickIn.conf", 26, -1.0, 0.9, Rule::TheirRestart},
    {"RoboCup2018_OurKickIn.conf", 27, 0.5, 1.0, Rule::OurRestart},
    {"11PlayersF2GoalKick.conf", 17, 0.0, 1.0, Rule::OurRestart},
    {"RoboCup2018_OurGoalieKick.conf", 24, 0.0, 1.0, Rule::OurRestart},
    {"RoboCup2018_TheirGoalieKick.conf", 26, -1.5, 0.9, Rule::TheirRestart},
    {"TheirKickInTest.conf", 20, -0.5, 0.95, Rule::TheirRestart},
};

// Ball points above the axis (each also used mirrored) and on the axis, in
// the order files take them. The first two are corners: with their mirrors
// every ball the strategy clamps into the pitch lies inside the samples' hull.
const P kUpper[] = {{-15.5, 10.5}, {15.5, 10.5}, {0, 10.5},  {-8, 6},      {8, 6},   {-12, 3.5},
                    {-4, 3},       {4, 3},       {12, 3.5},  {-8, 10.5},   {8, 10.5}, {-15.5, 5},
                    {15.5, 5},     {0, 6},       {-12, 8},   {12, 8}};
const P kAxis[] = {{-15.5, 0}, {15.5, 0}, {0, 0}, {-8, 0}, {8, 0}};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::string num(double v) {
  v = round2(v);
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

P clampRole(int r, P p) {
  const Role& role = kRoles[r];
  return {std::clamp(p.x, role.xMin, role.xMax), std::clamp(p.y, role.yMin, role.yMax)};
}

P clampPitch(P p) {
  return {std::clamp(p.x, -kHalfLength + kMargin, kHalfLength - kMargin),
          std::clamp(p.y, -kHalfWidth + kMargin, kHalfWidth - kMargin)};
}

// Role r's place with the ball at b before the situation rules: home plus
// attraction, inside the role's bounds. Roles on the positive side are the
// mirrors of their partners.
P basePlace(const FileDesign& d, int r, P b) {
  if (r == 1) return kGoalie;
  if (kPartner[r] < r) return mirror(basePlace(d, kPartner[r], mirror(b)));
  const Role& role = kRoles[r];
  P p = {role.home.x + d.shift + role.attraction.x * d.scale * b.x, role.home.y + role.attraction.y * d.scale * b.y};
  return clampRole(r, p);
}

P awayFrom(P centre, P p, double distance, P fallback) {
  P d = p - centre;
  double l = len(d);
  if (l < 1e-9) {
    d = fallback;
    l = len(d);
  }
  return centre + d * (distance / l);
}

// Applies the situation's rule and the pitch to field player r.
P constrain(const FileDesign& d, int r, P p, P b) {
  p = clampPitch(p);
  switch (d.rule) {
    case Rule::None:
      break;
    case Rule::OurKickOff:
      p.x = std::min(p.x, kKickOffCap[r]);
      break;
    case Rule::TheirKickOff:
      p.x = std::min(p.x, kKickOffCap[r]);
      if (len(p) < kCentreCircleAim) p = awayFrom({0, 0}, p, kCentreCircleAim, {-1, 0});
      break;
    case Rule::TheirRestart:
      if (len(p - b) < kBallDistanceAim) {
        p = clampPitch(awayFrom(b, p, kBallDistanceAim, {-1, 0}));
        // Pressed against a line near the ball: step back toward our half.
        if (len(p - b) < kBallDistanceAim) p = clampPitch(awayFrom(b, b + P{-1, 0}, kBallDistanceAim, {-1, 0}));
        if (len(p - b) < kBallDistanceAim) {
          P inward = P{-5, 0} - b;
          p = clampPitch(b + inward * (kBallDistanceAim / len(inward)));
        }
      }
      break;
    case Rule::OurRestart:
      break;
  }
  return p;
}

// Receivers of our restarts move part of the way toward the pass points.
P receiverShift(const FileDesign& d, int r, P p) {
  if (d.rule != Rule::OurRestart) return p;
  double share = (r == 9 || r == 10) ? 0.4 : (r == 7 || r == 8) ? 0.2 : 0.0;
  if (share == 0.0) return p;
  P target = (r == 9 || r == 7) ? kPassPoint : mirror(kPassPoint);
  return p + (target - p) * share;
}

std::vector<P> samplePlaces(const FileDesign& d, P b, P goalie = kGoalie) {
  std::vector<P> p(kPlayers + 1);
  for (int r = 1; r <= kPlayers; ++r) p[r] = receiverShift(d, r, basePlace(d, r, b));
  for (int r = 2; r <= kPlayers; ++r) p[r] = constrain(d, r, p[r], b);
  p[1] = goalie;

  bool onAxis = b.y == 0;
  for (int iter = 0; iter < 500; ++iter) {
    bool moved = false;
    for (int i = 1; i <= kPlayers; ++i) {
      for (int j = i + 1; j <= kPlayers; ++j) {
        P diff = p[j] - p[i];
        double dist = len(diff);
        if (dist >= kSeparationAim) continue;
        // Coincident or axis-symmetric pairs separate along the other axis.
        P dir = dist > 1e-9 ? diff * (1.0 / dist) : P{0, 1};
        double push = kSeparationAim - dist + 0.01;
        if (i == 1) {
          p[j] = p[j] + dir * push;
        } else {
          p[i] = p[i] - dir * (push / 2);
          p[j] = p[j] + dir * (push / 2);
        }
        moved = true;
      }
    }
    for (int r = 2; r <= kPlayers; ++r) p[r] = constrain(d, r, p[r], b);
    if (onAxis) {
      for (int r = 2; r <= kPlayers; ++r) {
        int q = kPartner[r];
        if (q == r) {
          p[r].y = 0;
        } else if (q > r) {
          P m = (p[r] + mirror(p[q])) * 0.5;
          p[r] = m;
          p[q] = mirror(m);
        }
      }
    }
    if (!moved) break;
  }
  p[1] = goalie;
  for (int r = 1; r <= kPlayers; ++r) p[r] = {round2(p[r].x), round2(p[r].y)};
  return p;
}

struct Sample {
  P ball;
  std::vector<P> places;
};

std::vector<Sample> buildSamples(const FileDesign& d) {
  int axis = d.samples % 2 == 1 ? 5 : 4;
  int upper = (d.samples - axis) / 2;
  std::vector<Sample> out;
  for (int k = 0; k < upper; ++k) {
    P b = kUpper[k];
    Sample s{b, samplePlaces(d, b)};
    Sample m{mirror(b), std::vector<P>(kPlayers + 1)};
    for (int r = 1; r <= kPlayers; ++r) m.places[r] = mirror(s.places[kPartner[r]]);
    out.push_back(s);
    out.push_back(m);
  }
  for (int k = 0; k < axis; ++k) out.push_back({kAxis[k], samplePlaces(d, kAxis[k])});
  return out;
}

// The design's promises, checked on the rounded values that go to the file.
bool check(const FileDesign& d, const std::vector<Sample>& samples) {
  bool ok = true;
  auto fail = [&](const std::string& what) {
    std::cerr << d.name << ": " << what << "\n";
    ok = false;
  };
  if (static_cast<int>(samples.size()) != d.samples) fail("wrong sample count");
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const Sample& s = samples[k];
    const P b = s.ball;
    if (s.places[1].x != kGoalie.x || s.places[1].y != kGoalie.y) fail("goalkeeper moved");
    for (int i = 1; i <= kPlayers; ++i) {
      P p = s.places[i];
      if (std::fabs(p.x) > kHalfLength || std::fabs(p.y) > kHalfWidth) fail("player off the pitch");
      for (int j = i + 1; j <= kPlayers; ++j) {
        if (len(p - s.places[j]) < kMinSeparation) {
          fail("players " + std::to_string(i) + " and " + std::to_string(j) + " too close in sample " +
               std::to_string(k));
        }
      }
      if (i == 1) continue;
      if ((d.rule == Rule::OurKickOff || d.rule == Rule::TheirKickOff) && p.x > kKickOffLine) fail("kick-off x");
      if (d.rule == Rule::TheirKickOff && len(p) < kCentreCircle) fail("inside the centre circle");
      if (d.rule == Rule::TheirRestart && len(p - b) < kBallDistance) {
        fail("player " + std::to_string(i) + " near the ball in sample " + std::to_string(k));
      }
    }
  }
  return ok;
}

// The penalty build's play-on formation: its own 26 ball points in file
// order, samples 0 and 19 kept as given, the keeper at (-13.7, 0), and ten
// pairs whose second sample is the mirror of the first.
const FileDesign kPenaltyPlayOn = {"RoboCup2017_PlayOn.conf", 26, 0.0, 1.0, Rule::None};
const P kPenaltyGoalie = {-13.7, 0};
const P kPenaltyBalls[26] = {{-8.74, 0},     {-15.5, -10.5}, {-9.41, 9.95},  {-9.41, -9.95},  {-15.5, 10.5},
                             {-15.5, 0},     {-15.07, -2.98}, {-14.9, -6.83}, {-14.9, 6.83},   {-15, -9.91},
                             {-13.06, -2.98}, {-13.06, 2.98}, {-12.82, 0},    {-10.38, 0},     {-0.07, -0.22},
                             {15, -9.91},    {15.5, 10.5},   {15.5, -10.5},  {15, 9.91},      {15.5, 0},
                             {-0.39, -10.5}, {-0.39, 10.5},  {0.07, -9.95},  {0.07, 9.95},    {-15, 9.91},
                             {-15.07, 2.98}};
// The sample each one mirrors, -1 for samples placed on their own.
const int kPenaltyMirrorOf[26] = {-1, -1, -1, 2, 1,  -1, -1, -1, 7,  -1, -1, 10, -1,
                                  -1, -1, -1, -1, 16, 15, -1, -1, 20, -1, 22, 9, 6};
const P kPenaltyGiven0[12] = {{},           {-13.7, 0},     {-13.36, -0.54}, {-12.16, 0.07}, {-11.65, -1.21},
                              {-11.65, 1.21}, {-10.53, 0},  {-10.01, -0.65}, {2.14, 1.02},   {-9.1, -0.27},
                              {-9.6, 0.52},  {-8.68, -0.02}};
const P kPenaltyGiven19[12] = {{},          {-13.7, 0},    {-6.64, -0.69}, {-1.28, 0.36},  {4.31, -4.24},
                               {4.31, 4.24}, {14.37, -0.07}, {13.83, -0.7}, {13.9, 0.74},   {15.17, -0.23},
                               {14.6, 0.6},  {15.5, -0.03}};

std::vector<Sample> buildPenaltySamples() {
  std::vector<Sample> out;
  for (int k = 0; k < 26; ++k) {
    const P b = kPenaltyBalls[k];
    Sample s{b, std::vector<P>(kPlayers + 1)};
    if (k == 0 || k == 19) {
      const P* given = k == 0 ? kPenaltyGiven0 : kPenaltyGiven19;
      s.places.assign(given, given + kPlayers + 1);
    } else if (kPenaltyMirrorOf[k] >= 0) {
      const Sample& first = out[kPenaltyMirrorOf[k]];
      for (int r = 1; r <= kPlayers; ++r) s.places[r] = mirror(first.places[kPartner[r]]);
    } else {
      s.places = samplePlaces(kPenaltyPlayOn, b, kPenaltyGoalie);
    }
    out.push_back(s);
  }
  return out;
}

// Pitch and spacing of the placed samples; the two given ones are kept as they are.
bool checkPenalty(const std::vector<Sample>& samples) {
  bool ok = true;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (k == 0 || k == 19) continue;
    const Sample& s = samples[k];
    for (int i = 1; i <= kPlayers; ++i) {
      if (std::fabs(s.places[i].x) > kHalfLength || std::fabs(s.places[i].y) > kHalfWidth) ok = false;
      for (int j = i + 1; j <= kPlayers; ++j) {
        if (len(s.places[i] - s.places[j]) < kMinSeparation) {
          std::cerr << "penalty sample " << k << ": players " << i << " and " << j << " too close\n";
          ok = false;
        }
      }
    }
  }
  return ok;
}

std::string render(const std::vector<Sample>& samples) {
  std::ostringstream os;
  os << "Formation DelaunayTriangulation N3\n";
  os << "Begin Roles\n";
  for (int r = 1; r <= kPlayers; ++r) os << kRoleLines[r] << "\n";
  os << "End Roles\n";
  os << "Begin Samples 2 " << samples.size() << "\n";
  for (std::size_t k = 0; k < samples.size(); ++k) {
    os << "----- " << k << " -----\n";
    os << "Ball " << num(samples[k].ball.x) << " " << num(samples[k].ball.y) << "\n";
    for (int r = 1; r <= kPlayers; ++r) {
      os << r << " " << num(samples[k].places[r].x) << " " << num(samples[k].places[r].y) << "\n";
    }
  }
  os << "End Samples\n";
  os << "Begin Player With Ball Samples 0\n";
  os << "End Player With Ball Samples\n";
  os << "End\n";
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--penalty") {
    const std::vector<Sample> samples = buildPenaltySamples();
    const std::string path = std::string(argv[2]) + "/" + kPenaltyPlayOn.name;
    std::ofstream out(path, std::ios::binary);
    out << render(samples);
    if (!out) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    return checkPenalty(samples) ? 0 : 1;
  }
  if (argc != 2) {
    std::cerr << "usage: formation_gen [--penalty] <output-folder>\n";
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  for (const FileDesign& d : kFiles) {
    std::vector<Sample> samples = buildSamples(d);
    if (!check(d, samples)) ok = false;
    std::string path = dir + "/" + d.name;
    std::ofstream out(path, std::ios::binary);
    out << render(samples);
    if (!out) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
  }
  return ok ? 0 : 1;
}
