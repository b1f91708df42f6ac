// The embedded behaviour files as the agent loads them: every key of robot types 0, 2 and 4 through the factory,
// the context kicks at their callers' window corners, and the poses checked with the body model's kinematics.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SkillsFixture.h"
#include "geometry/Resources.h"
#include "physics/AgentModel.h"
#include "physics/BodyPart.h"
#include "physics/Joint.h"
#include "skills/CPGBehavior.h"
#include "skills/MDLParser.h"
#include "skills/PatternGenerator.h"
#include "skills/SkillsManager.h"
#include "skills/SlotBehavior.h"
#include "skills/StepBehavior.h"
#include "support/RobotSetup.h"

namespace {

using skills_test::SkillsTest;

// Tolerances of the pose checks (data/README.md states them).
const double kFlatDeg = 2.0;
const double kCoplanar = 0.005;
const double kComMargin = 0.01;
const double kSwingClear = 0.005;
const double kUprightDeg = 25.0;
const double kPi = 3.14159265358979;

std::vector<std::string> keysOfType(int type) {
  std::vector<std::string> keys;
  std::string own = "movs/type" + std::to_string(type) + "/";
  for (const auto& e : RESOURCES) {
    const std::string& k = e.first;
    if (k.rfind("movs/", 0) != 0 || k.size() < 4 || k.compare(k.size() - 4, 4, ".xml") != 0) continue;
    if (k.rfind("movs/type", 0) != 0 || k.rfind(own, 0) == 0 || k == "movs/type4/kick/oKick20RightRPF8Ver2.xml")
      keys.push_back(k);
  }
  return keys;
}

// Root name and type read with libxml2 first, so a broken file fails here by its key instead of ending the process
// inside the factory.
std::string rootType(const std::string& key) {
  const ResourceData& d = RESOURCES.at(key);
  xmlDocPtr doc = xmlReadDoc(reinterpret_cast<const xmlChar*>(d.data()), nullptr, nullptr,
                             XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return "";
  std::string type;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root && xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("behavior")) == 0) {
    xmlChar* t = xmlGetProp(root, reinterpret_cast<const xmlChar*>("type"));
    if (t) type = reinterpret_cast<const char*>(t);
    xmlFree(t);
  }
  xmlFreeDoc(doc);
  return type;
}

class MotionFiles : public SkillsTest {};

TEST_F(MotionFiles, EveryKeyOfTypesZeroTwoFourLoadsThroughTheFactory) {
  for (int type : {0, 2, 4}) {
    testing_support::loadRobot(type);
    std::vector<std::string> keys = keysOfType(type);
    EXPECT_EQ(keys.size(), 99u) << "type " << type;  // 87 common, the own directory and the tuned kick
    for (const std::string& key : keys) {
      std::string t = rootType(key);
      ASSERT_FALSE(t.empty()) << key << " has no behaviour root";
      std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
      ASSERT_TRUE(b) << key;
      if (t == "CPGBehavior") {
        auto* c = dynamic_cast<CPGBehavior*>(b.get());
        ASSERT_TRUE(c) << key;
        EXPECT_GT(c->getDelta(), 0.0f) << key;
        EXPECT_FALSE(c->getPatterns().empty()) << key;
        EXPECT_EQ(c->getTransition().getNumberOfSlots(), 1) << key;
      } else if (t == "StepBehavior") {
        auto* s = dynamic_cast<StepBehavior*>(b.get());
        ASSERT_TRUE(s) << key;
        EXPECT_EQ(s->getSteps().size(), 3u) << key;
      } else {
        auto* s = dynamic_cast<SlotBehavior*>(b.get());
        ASSERT_TRUE(s) << key;
        EXPECT_GT(s->getNumberOfSlots(), 0) << key;
        EXPECT_EQ(s->getExpediteTime(), t == "SlotBehavior" ? 0.0f : 0.02f) << key;
        EXPECT_EQ(s->getSineCorrection(), t == "ExpediteSlotBehavior2") << key;
        for (const auto& slot : s->getSlots())
          for (const auto& m : slot.moves) {
            Joint* j = Singleton<AgentModel>::getInstance().getJoint(m.first);
            ASSERT_TRUE(j);
            EXPECT_TRUE(m.second >= j->getMin() && m.second <= j->getMax()) << key << " joint " << m.first;
          }
      }
    }
  }
}

// The distance-tuned kick registers its 25 parameters: the "KICK" duration under 0, then the leg angles.
TEST_F(MotionFiles, DistanceTunedKickHasTwentyFiveParameters) {
  std::unique_ptr<Behavior> b(MDLParser::parse("movs/type4/kick/oKick20RightRPF8Ver2.xml", false));
  auto* s = dynamic_cast<SlotBehavior*>(b.get());
  ASSERT_TRUE(s);
  const auto& lists = s->getOptimizationLists();
  ASSERT_EQ(lists.size(), 25u);
  int id = 0;
  for (const auto& [n, params] : lists) {
    EXPECT_EQ(n, id);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].kind, id == 0 ? 0 : 1);
    const std::string& slotName = s->getSlots()[params[0].slotIndex].name;
    EXPECT_EQ(slotName, id == 0 || id > 12 ? "KICK" : "KneeUp") << n;
    ++id;
  }
}

// prepareContext at every corner of the callers' windows gives exactly base + weights x context: the final clamp
// of the reader never has to act.
TEST_F(MotionFiles, ContextKicksNeedNoClampAtTheWindowCorners) {
  struct Family {
    const char* stem;
    std::vector<std::pair<double, double>> window;  // (T.x, s*T.y[, distance]); the 4th entry is always 0
  };
  const std::vector<Family> families = {{"fastKickContext", {{0.15, 0.26}, {0.02, 0.08}}},
                                        {"fastKickContextDist3-8", {{0.18, 0.23}, {0.0, 0.06}, {0.0, 7.5}}},
                                        {"fastKickContextDist", {{0.18, 0.23}, {0.0, 0.06}, {7.5, 30.0}}}};
  for (int type : {0, 2, 4})
    for (const Family& f : families)
      for (const char* suffix : {"", "_left"}) {
        std::string key = "movs/type" + std::to_string(type) + "/kick/" + f.stem + suffix + ".xml";
        std::unique_ptr<Behavior> b(MDLParser::parse(key, false));
        auto* s = dynamic_cast<SlotBehavior*>(b.get());
        ASSERT_TRUE(s) << key;
        for (unsigned corner = 0; corner < (1u << f.window.size()); ++corner) {
          std::vector<double> c;
          for (std::size_t n = 0; n < f.window.size(); ++n)
            c.push_back((corner >> n) & 1 ? f.window[n].second : f.window[n].first);
          if (f.window.size() == 3) c.push_back(0);
          s->prepareContext(c);
          for (const auto& slot : s->getSlots())
            for (std::size_t k = 0; k < slot.moves.size(); ++k) {
              double want = slot.baseMoves[k].second;
              const auto& w = slot.contextWeights[k].second;
              for (std::size_t n = 0; n < std::min(w.size(), c.size()); ++n) want += w[n] * c[n];
              EXPECT_NEAR(slot.moves[k].second, want, 1e-3) << key << " " << slot.name << " joint " << slot.moves[k].first;
            }
        }
      }
}

// ---- poses through the body model ----

struct V {
  double x, y, z;
};
V v(const Vector3f& a) { return {a.x, a.y, a.z}; }
V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Sole {
  V centre, ex, ey, n;
  std::vector<V> corners;
};

struct Body {
  Sole sole[2];  // 0 left, 1 right
  V com, torsoUp;
};

// Type 4's sole is foot and toe together (toe angle 0): centred half a toe length ahead of its foot part.
double soleAhead() { return Singleton<AgentModel>::getInstance().robotType == 4 ? 0.017758828 : 0.0; }

Body pose(const std::map<int, float>& angles) {
  AgentModel& m = Singleton<AgentModel>::getInstance();
  for (int j = 0; j < m.getNumberOfJoints(); ++j) m.getJoint(j)->angle = 0;
  for (const auto& [j, a] : angles) m.getJoint(j)->angle = a;
  m.updatePosture();
  Body b;
  const double ahead = soleAhead();
  for (int side = 0; side < 2; ++side) {
    BodyPart* foot = m.getBodyPart(side == 0 ? 21 : 22);
    auto at = [&](double x, double y, double z) {
      return v(m.getRelPositionOfBodyPoint(foot, Vector3f(float(x + ahead), float(y), float(z))));
    };
    Sole& s = b.sole[side];
    s.centre = at(0, 0, -0.01);
    s.ex = sub(at(1, 0, -0.01), s.centre);
    s.ey = sub(at(0, 1, -0.01), s.centre);
    s.n = sub(at(0, 0, 0.99), s.centre);
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0}) s.corners.push_back(at(0.08 * sx, 0.04 * sy, -0.01));
  }
  double total = 0;
  V sum{0, 0, 0};
  for (int i = 0; i < m.getNumberOfBodyParts(); ++i) {
    BodyPart* p = m.getBodyPart(i);
    V r = v(p->getRelPosition());
    sum = {sum.x + r.x * p->getMass(), sum.y + r.y * p->getMass(), sum.z + r.z * p->getMass()};
    total += p->getMass();
  }
  b.com = {sum.x / total, sum.y / total, sum.z / total};
  BodyPart* torso = m.getBodyPart(2);
  b.torsoUp = sub(v(m.getRelPositionOfBodyPoint(torso, Vector3f(0, 0, 1))), v(torso->getRelPosition()));
  return b;
}

std::pair<double, double> inPlane(const Sole& s, V p) {
  V d = sub(p, s.centre);
  return {dot(d, s.ex), dot(d, s.ey)};
}

// Distance of a point inside a convex polygon from its nearest edge (negative outside).
double insideBy(std::pair<double, double> p, std::vector<std::pair<double, double>> pts) {
  std::sort(pts.begin(), pts.end());
  auto cross = [](auto o, auto a, auto b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> hull;
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t base = hull.size();
    for (const auto& q : pts) {
      while (hull.size() >= base + 2 && cross(hull[hull.size() - 2], hull.back(), q) <= 0) hull.pop_back();
      hull.push_back(q);
    }
    hull.pop_back();
    std::reverse(pts.begin(), pts.end());
  }
  double best = 1e9;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    auto a = hull[i], b = hull[(i + 1) % hull.size()];
    double ex = b.first - a.first, ey = b.second - a.second, len = std::hypot(ex, ey);
    best = std::min(best, (ex * (p.second - a.second) - ey * (p.first - a.first)) / len);
  }
  return best;
}

double angleDeg(V a, V b) {
  double c = dot(a, b) / std::sqrt(dot(a, a) * dot(b, b));
  return std::acos(std::max(-1.0, std::min(1.0, c))) * 180 / kPi;
}

enum Support { Both, Left, Right };

// Checks one pose for its support; returns a description of the first fault or "".
std::string checkSupport(const Body& b, Support support) {
  char buf[160];
  if (support == Both) {
    const Sole& l = b.sole[0];
    const Sole& r = b.sole[1];
    double tilt = angleDeg(l.n, r.n);
    double off = 0;
    for (const V& c : r.corners) off = std::max(off, std::fabs(dot(sub(c, l.centre), l.n)));
    if (tilt > kFlatDeg || off > kCoplanar) {
      std::snprintf(buf, sizeof buf, "soles not coplanar: %.1f deg, %.1f mm", tilt, off * 1000);
      return buf;
    }
    std::vector<std::pair<double, double>> pts;
    for (const Sole* s : {&l, &r})
      for (const V& c : s->corners) pts.push_back(inPlane(l, c));
    double in = insideBy(inPlane(l, b.com), pts);
    if (in < kComMargin) {
      std::snprintf(buf, sizeof buf, "centre of mass %.1f mm inside the feet", in * 1000);
      return buf;
    }
    return "";
  }
  const Sole& s = b.sole[support == Left ? 0 : 1];
  const Sole& other = b.sole[support == Left ? 1 : 0];
  std::vector<std::pair<double, double>> pts;
  for (const V& c : s.corners) pts.push_back(inPlane(s, c));
  double in = insideBy(inPlane(s, b.com), pts);
  double clear = 1e9;
  for (const V& c : other.corners) clear = std::min(clear, dot(sub(c, s.centre), s.n));
  double upright = angleDeg(b.torsoUp, s.n);
  if (in < kComMargin || clear < kSwingClear || upright > kUprightDeg) {
    std::snprintf(buf, sizeof buf, "one foot: COM %.1f mm inside, swing sole %.1f mm up, torso %.0f deg", in * 1000,
                  clear * 1000, upright);
    return buf;
  }
  return "";
}

std::map<int, float> slotPose(const SlotBehavior& s, const std::string& slotName) {
  std::map<int, float> angles;
  for (const auto& slot : s.getSlots()) {
    for (const auto& m : slot.moves) angles[m.first] = m.second;
    if (slot.name == slotName) return angles;
  }
  ADD_FAILURE() << "no slot " << slotName;
  return angles;
}

// Where the kicking sole's leading point is, in the support sole's plane: (along the kick, across it, height).
struct Lead {
  double along, across, height;
};
enum KickDir { Forward, Sideways, Backward };

Lead leadPoint(bool kickLeft, KickDir dir, const Sole& ground) {
  AgentModel& m = Singleton<AgentModel>::getInstance();
  BodyPart* foot = m.getBodyPart(kickLeft ? 21 : 22);
  double out = kickLeft ? 1 : -1;
  const float ahead = float(soleAhead());
  Vector3f local = dir == Forward ? Vector3f(ahead + 0.08f, 0, -0.01f)
                 : dir == Backward ? Vector3f(ahead - 0.08f, 0, -0.01f)
                                   : Vector3f(ahead, float(0.04 * out), -0.01f);
  V p = v(m.getRelPositionOfBodyPoint(foot, local));
  auto xy = inPlane(ground, p);
  double h = dot(sub(p, ground.centre), ground.n);
  if (dir == Forward) return {xy.first, xy.second, h};
  if (dir == Backward) return {-xy.first, xy.second, h};
  return {out * xy.second, xy.first, h};
}

// Kicks with their nominal ball (torso frame of the stance they start and end in): the kicking sole's leading
// point is first behind the ball and later past its centre, at ball height and overlapping it sideways, at a slot's
// pose or on the way between two. The context kicks are prepared with the centre of their callers' window.
TEST_F(MotionFiles, KicksPassThroughTheirBall) {
  struct Row {
    const char* key;
    bool kickLeft;
    double bx, by;
    KickDir dir;
    std::vector<double> context;
  };
  const double ball = 0.042;
  std::vector<Row> rows = {
      {"kick/SuperKickRight64", false, 0.19, -0.04, Forward, {}},
      {"kick/SuperKickLeft64", true, 0.19, 0.04, Forward, {}},
      {"kick/ForwardKickKungFuRight5", false, 0.2, -0.05, Forward, {}},
      {"kick/ForwardKickKungFuLeft5", true, 0.2, 0.05, Forward, {}},
      {"kick/ForwardKickKungFuRight1", false, 0.2, -0.05, Forward, {}},
      {"kick/ThreeMeterKickRight", false, 0.2, -0.05, Forward, {}},
      {"kick/ThreeMeterKickLeft", true, 0.2, 0.05, Forward, {}},
      {"kick/Kick7m", false, 0.2, -0.045, Forward, {}},
      {"kick/SideKick", false, 0.04, -0.12, Sideways, {}},
      {"kick/BackKick", false, -0.1, -0.055, Backward, {}},
      {"kick/Kick2", false, 0.2, -0.045, Forward, {}},
      {"kick/Kick20RightComplete", false, 0.2, -0.04, Forward, {}},
      {"kick/Kick20LeftRPF", true, 0.2, 0.04, Forward, {}},
      {"kick/New5mKickRight2ZMP", false, 0.2, -0.045, Forward, {}},
      {"kick/New5mKickRightHighQMD", false, 0.2, -0.045, Forward, {}},
      {"kick/New5mKickRightHighQMD_mid", false, 0.2, -0.045, Forward, {}},
      {"kick/UbberKickRightQMD", false, 0.2, -0.045, Forward, {}},
      {"kick/UbberKickLeftQMD", true, 0.2, 0.045, Forward, {}},
      {"zelmo_10m_kick_type2", false, 0.2, -0.04, Forward, {}},
      {"type4/kick/oKick20RightRPF8Ver2", false, 0.205, -0.04, Forward, {}},
  };
  for (const char* t : {"type0", "type2", "type4"}) {
    static std::vector<std::string> names;
    names.reserve(64);
    auto add = [&](const std::string& n, bool left, double bx, double by, std::vector<double> c) {
      names.push_back(std::string(t) + "/kick/" + n);
      rows.push_back({names.back().c_str(), left, bx, by, Forward, c});
    };
    add("oKick20RightRPF", false, 0.2, -0.04, {});
    add("superKick", false, 0.2, -0.045, {});
    add("fastKickRBF", false, 0.2, -0.05, {});
    add("fastKickContext", false, 0.205, -0.05, {0.205, 0.05});
    add("fastKickContext_left", true, 0.205, 0.05, {0.205, 0.05});
    add("fastKickContextDist3-8", false, 0.205, -0.03, {0.205, 0.03, 5, 0});
    add("fastKickContextDist3-8_left", true, 0.205, 0.03, {0.205, 0.03, 5, 0});
    add("fastKickContextDist", false, 0.205, -0.03, {0.205, 0.03, 10, 0});
    add("fastKickContextDist_left", true, 0.205, 0.03, {0.205, 0.03, 10, 0});
  }
  for (int type : {0, 2, 4}) {
    testing_support::loadRobot(type);
    AgentModel& m = Singleton<AgentModel>::getInstance();
    for (const Row& r : rows) {
      std::string key = std::string("movs/") + r.key + ".xml";
      std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
      auto* s = dynamic_cast<SlotBehavior*>(b.get());
      ASSERT_TRUE(s) << key;
      if (!r.context.empty()) s->prepareContext(r.context);
      // the ball on the ground of the stance the kick ends in (the one it starts from)
      Body stance = pose(slotPose(*s, s->getSlots().back().name));
      const Sole ground = stance.sole[r.kickLeft ? 1 : 0];
      V p = v(m.getRelPositionOfBodyPoint(m.getBodyPart(2), Vector3f(float(r.bx), float(r.by), 0)));
      double h = dot(sub(p, ground.centre), ground.n);
      V centre = {p.x - ground.n.x * (h - ball), p.y - ground.n.y * (h - ball), p.z - ground.n.z * (h - ball)};
      auto bxy = inPlane(ground, centre);
      Lead ballAt = r.dir == Forward    ? Lead{bxy.first, bxy.second, 0}
                    : r.dir == Backward ? Lead{-bxy.first, bxy.second, 0}
                                        : Lead{(r.kickLeft ? 1 : -1) * bxy.second, bxy.first, 0};
      double half = r.dir == Sideways ? 0.08 : 0.04;
      bool behind = false, through = false;
      std::map<int, float> angles;
      for (const auto& slot : s->getSlots()) {
        const std::map<int, float> from = angles;
        for (const auto& mv : slot.moves) angles[mv.first] = mv.second;
        // A strike aimed past the ball and above it meets the ball on the way: the joints move together.
        const int steps = 10;
        for (int k = 1; k <= steps; ++k) {
          std::map<int, float> at = angles;
          for (auto& [joint, a] : at) {
            auto f = from.find(joint);
            if (f != from.end()) a = f->second + (a - f->second) * float(k) / float(steps);
          }
          Body now = pose(at);
          // the support sole stays where it stood: measure in its plane of this pose
          const Sole& support = now.sole[r.kickLeft ? 1 : 0];
          Lead l = leadPoint(r.kickLeft, r.dir, support);
          const bool across = std::fabs(l.across - ballAt.across) < ball + half;
          // Past the centre at ball height, or into the ball on the way: a foot that meets the ball low at its back
          // sends it off before it could pass the centre (type 2's long kick on the server).
          const bool into = std::hypot(l.along - ballAt.along, l.height - ball) < ball;
          if (l.along < ballAt.along - ball) behind = true;
          else if (behind && across &&
                   ((l.along > ballAt.along && l.height >= -0.002 && l.height <= 2 * ball) || into))
            through = true;
        }
      }
      EXPECT_TRUE(behind && through) << key << " type " << type;
    }
  }
}

// One table of keyframe files: which slot stands on which support.
TEST_F(MotionFiles, PosesStandOnTheirSupport) {
  struct Row {
    const char* key;
    const char* slot;
    Support support;
  };
  std::vector<Row> rows;
  for (const char* z : {"ZeroPosition", "ZeroPositionFast", "ZeroZMPWalk", "ZeroZMPWalkFast", "ZeroWalkPosition",
                        "ZeroWalkFastPosition", "ZeroWalkSide", "ZeroTurnPosition", "ZeroOptPosition", "ZeroKick",
                        "ZeroKick2", "ZeroWalkForKick", "ZeroTest"}) {
    static std::vector<std::string> names;
    names.push_back(std::string("zero/") + z);
    rows.push_back({names.back().c_str(), "", Both});
  }
  // right-foot kicks stand on the left foot while striking; left-foot kicks on the right one
  const std::vector<std::pair<const char*, Support>> kicks = {
      {"kick/SuperKickRight64", Left},      {"kick/SuperKickLeft64", Right},
      {"kick/ForwardKickKungFuRight5", Left}, {"kick/ForwardKickKungFuLeft5", Right},
      {"kick/ForwardKickKungFuRight1", Left}, {"kick/ThreeMeterKickRight", Left},
      {"kick/ThreeMeterKickLeft", Right},   {"kick/Kick7m", Left},
      {"kick/SideKick", Left},              {"kick/BackKick", Left},
      {"kick/Kick2", Left},                 {"kick/Kick20RightComplete", Left},
      {"kick/Kick20LeftRPF", Right},        {"kick/New5mKickRight2ZMP", Left},
      {"kick/New5mKickRightHighQMD", Left}, {"kick/New5mKickRightHighQMD_mid", Left},
      {"kick/UbberKickRightQMD", Left},     {"kick/UbberKickLeftQMD", Right},
      {"zelmo_10m_kick_type2", Left},       {"type0/kick/oKick20RightRPF", Left},
      {"type4/kick/oKick20RightRPF8Ver2", Left}, {"type2/kick/superKick", Left},
      {"type4/kick/fastKickRBF", Left}};
  for (const auto& [k, s] : kicks) {
    rows.push_back({k, "shift", Both});
    rows.push_back({k, "KICK", s});
    rows.push_back({k, "settle", Both});
  }
  // The get-ups were tuned on the server: their crouch is a moving pose, only the end stands still.
  for (const char* g : {"type0/getup/GetupFront", "type4/getup/GetupFront", "type2/getup/SuperGetUpBack2"})
    rows.push_back({g, "", Both});
  for (const char* g : {"getup/GetUpFromHockey", "goalie/GoalieHockeyGetUp"}) rows.push_back({g, "settle", Both});
  // The side blocks go down to the ground: they stand on nothing.
  for (const char* g : {"goalie/GoalieHockey", "goalie/GoalieHockeyDefend"}) rows.push_back({g, "hold", Both});
  rows.push_back({"test/TurnLeftF", "lift", Right});
  rows.push_back({"test/TurnLeftF", "lift2", Left});
  rows.push_back({"test/TurnRightF", "lift", Left});
  rows.push_back({"test/TurnRightF", "settle", Both});
  rows.push_back({"test/RotatePrepare", "", Both});

  for (int type : {0, 2, 4}) {
    testing_support::loadRobot(type);
    for (const Row& r : rows) {
      std::string key = std::string("movs/") + r.key + ".xml";
      std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
      auto* s = dynamic_cast<SlotBehavior*>(b.get());
      ASSERT_TRUE(s) << key;
      std::string slot = *r.slot ? r.slot : s->getSlots().back().name;
      std::string fault = checkSupport(pose(slotPose(*s, slot)), r.support);
      EXPECT_EQ(fault, "") << key << " slot " << slot << " type " << type;
    }
  }
}

// Each gait's offset pose stands on both feet, and every lifted foot moves the gait's way relative to the other
// foot: a table per file, which also states the side of every Left/Right pair in the robot's own frame.
TEST_F(MotionFiles, GaitsStepTheirWay) {
  enum Dir { Fwd, Back, ToLeft, ToRight, TurnLeft, TurnRight, AroundLeft, AroundRight };
  std::vector<std::pair<std::string, Dir>> rows = {{"goalie/GoalieHockeyStepLeft", ToLeft},
                                                   {"goalie/GoalieHockeyStepRight", ToRight},
                                                   {"goalie/GoalieHockeyRotateLeft", TurnLeft},
                                                   {"goalie/GoalieHockeyRotateRight", TurnRight},
                                                   {"test/TurnLeft", TurnLeft},
                                                   {"test/TurnRight", TurnRight}};
  for (const char* v : {"", "S", "F", "VF"}) {
    rows.push_back({std::string("prepkick/FrontWalk") + v, Fwd});
    rows.push_back({std::string("prepkick/BackWalk") + v, Back});
  }
  for (const char* v : {"", "S", "F"}) {
    rows.push_back({std::string("prepkick/SideLeft") + v, ToLeft});
    rows.push_back({std::string("prepkick/SideRight") + v, ToRight});
    rows.push_back({std::string("prepkick/RotateLeft") + v, TurnLeft});
    rows.push_back({std::string("prepkick/RotateRight") + v, TurnRight});
    rows.push_back({std::string("prepkick/RotAroundLeft") + v, AroundLeft});
    rows.push_back({std::string("prepkick/RotAroundRight") + v, AroundRight});
  }
  testing_support::loadRobot(0);
  for (const auto& [name, dir] : rows) {
    std::string key = "movs/" + name + ".xml";
    std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
    auto* c = dynamic_cast<CPGBehavior*>(b.get());
    ASSERT_TRUE(c) << key;
    auto at = [&](double t, float gain) {
      std::map<int, float> a;
      for (const auto& [j, g] : c->getPatterns())
        if (g) a[j] = g->sum(float(t), gain);
      return a;
    };
    EXPECT_EQ(checkSupport(pose(at(0, 0)), Both), "") << key << " offsets";
    double period = c->getDelta();
    for (int side = 0; side < 2; ++side) {
      std::vector<std::vector<double>> lifted;  // x, y, yaw of the lifted sole in the other sole's frame
      for (int i = 0; i <= 40; ++i) {
        Body body = pose(at(period * i / 40, 1));
        const Sole& me = body.sole[side];
        const Sole& other = body.sole[1 - side];
        double h = 1e9;
        for (const V& p : me.corners) h = std::min(h, dot(sub(p, other.centre), other.n));
        if (h <= kSwingClear) continue;
        auto xy = inPlane(other, me.centre);
        double yaw = std::atan2(dot(me.ex, other.ey), dot(me.ex, other.ex)) * 180 / kPi;
        lifted.push_back({xy.first, xy.second, yaw});
      }
      ASSERT_GE(lifted.size(), 2u) << key << " never lifts foot " << side;
      double dx = lifted.back()[0] - lifted.front()[0], dy = lifted.back()[1] - lifted.front()[1],
             dyaw = lifted.back()[2] - lifted.front()[2];
      switch (dir) {
        case Fwd: EXPECT_GT(dx, 0) << key; break;
        case Back: EXPECT_LT(dx, 0) << key; break;
        case ToLeft: EXPECT_GT(dy, 0) << key; break;
        case ToRight: EXPECT_LT(dy, 0) << key; break;
        case TurnLeft: EXPECT_GT(dyaw, 0) << key; break;
        case TurnRight: EXPECT_LT(dyaw, 0) << key; break;
        case AroundLeft: EXPECT_TRUE(dyaw > 0 && dy < 0) << key << " " << dyaw << " " << dy; break;
        case AroundRight: EXPECT_TRUE(dyaw < 0 && dy > 0) << key << " " << dyaw << " " << dy; break;
      }
    }
  }
}

// The short left dive rolls both legs so that the torso tips over its left side: the feet end to the torso's
// right, the right one farther out; the left block drops the torso toward the robot's left (the ground's up leans to the
// torso's right).
TEST_F(MotionFiles, LeftDivesAndBlocksGoToTheRobotsLeft) {
  testing_support::loadRobot(0);
  AgentModel& m = Singleton<AgentModel>::getInstance();
  for (const char* k : {"goalie/FallToLeft", "goalie/FallToRight"}) {
    std::string key = std::string("movs/") + k + ".xml";
    std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
    auto* s = dynamic_cast<SlotBehavior*>(b.get());
    ASSERT_TRUE(s);
    pose(slotPose(*s, s->getSlots().back().name));
    double left = m.getJoint(12)->getRelPosition().y, right = m.getJoint(13)->getRelPosition().y;
    if (std::string(k).find("Left") != std::string::npos)
      EXPECT_GT(std::fabs(right), std::fabs(left) + 0.02) << key;
    else
      EXPECT_GT(std::fabs(left), std::fabs(right) + 0.02) << key;
  }
  // The full dives fold the dive-side leg away: at the end of the dive (before it lies down flat) that ankle is
  // nearer the hips than the other one.
  for (const char* k : {"goalie/FallToLeft2", "goalie/FallToRight2"}) {
    std::string key = std::string("movs/") + k + ".xml";
    std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
    auto* s = dynamic_cast<SlotBehavior*>(b.get());
    ASSERT_TRUE(s);
    pose(slotPose(*s, "dive"));
    double left = m.getJoint(12)->getRelPosition().z, right = m.getJoint(13)->getRelPosition().z;
    if (std::string(k).find("Left") != std::string::npos)
      EXPECT_GT(std::fabs(right), std::fabs(left) + 0.05) << key;
    else
      EXPECT_GT(std::fabs(left), std::fabs(right) + 0.05) << key;
  }
  for (const char* k : {"goalie/GoalieHockeyLeft", "goalie/GoalieHockeyRight"}) {
    std::string key = std::string("movs/") + k + ".xml";
    std::unique_ptr<Behavior> b(MDLParser::parse(key, true));
    auto* s = dynamic_cast<SlotBehavior*>(b.get());
    ASSERT_TRUE(s);
    Body body = pose(slotPose(*s, "hold"));
    V up = body.sole[0].n;
    V torsoSide = sub(v(m.getRelPositionOfBodyPoint(m.getBodyPart(2), Vector3f(0, 1, 0))),
                      v(m.getBodyPart(2)->getRelPosition()));
    double lean = dot(up, torsoSide);  // < 0: the torso leans to its left
    if (std::string(k).find("Left") != std::string::npos)
      EXPECT_LT(lean, -0.1) << key;
    else
      EXPECT_GT(lean, 0.1) << key;
  }
}

// The skills manager builds its nine behaviours from the real embedded files.
TEST_F(MotionFiles, SkillsManagerLoadsTheEmbeddedFiles) {
  SkillsManager m;
  EXPECT_EQ(m.getRegistry().size(), 20u);
  for (const auto& [name, behaviour] : m.getRegistry()) EXPECT_TRUE(behaviour) << name;
}

}  // namespace
