// Invariants of the embedded behaviour files under movs/: key set, root types, text form, the rules
// every keyframe, step and oscillator file keeps, joint limits, mirrors and the pinned contents.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"

namespace {

const char* const kSlot = "SlotBehavior";
const char* const kExp = "ExpediteSlotBehavior";
const char* const kExp2 = "ExpediteSlotBehavior2";
const char* const kStep = "StepBehavior";
const char* const kCpg = "CPGBehavior";

// Key (under movs/) -> root type, written from the catalogue of behaviour files.
std::map<std::string, std::string> expectedKeys() {
  std::map<std::string, std::string> k;
  for (const char* n : {"ZeroJoints", "ZeroKick", "ZeroKick2", "ZeroOptPosition", "ZeroPosition", "ZeroPositionFast",
                        "ZeroTest", "ZeroTurnPosition", "ZeroWalkFastPosition", "ZeroWalkForKick", "ZeroWalkPosition",
                        "ZeroWalkSide", "ZeroZMPWalk", "ZeroZMPWalkFast"})
    k[std::string("zero/") + n + ".xml"] = kSlot;
  for (const char* n : {"FallBack", "FallFront", "GetUpSideLeft", "GetUpSideRight"})
    k[std::string("getup/") + n + ".xml"] = kSlot;
  k["getup/GetUpFromHockey.xml"] = kExp2;
  for (const char* t : {"type0", "type2", "type4"}) {
    k[std::string(t) + "/getup/GetupFront.xml"] = kSlot;
    k[std::string(t) + "/getup/SuperGetUpBack2.xml"] = kSlot;
    for (const char* n : {"fastKickContext", "fastKickContextDist", "fastKickContextDist3-8",
                          "fastKickContextDist3-8_left", "fastKickContextDist_left", "fastKickContext_left",
                          "fastKickRBF", "oKick20RightRPF", "superKick"})
      k[std::string(t) + "/kick/" + n + ".xml"] = kExp2;
  }
  k["type4/kick/oKick20RightRPF8Ver2.xml"] = kExp2;
  for (const char* n : {"BackKick", "ForwardKickKungFuLeft5", "ForwardKickKungFuRight1", "ForwardKickKungFuRight5",
                        "Kick7m", "SideKick", "SuperKickLeft64", "SuperKickRight64", "ThreeMeterKickLeft",
                        "ThreeMeterKickRight"})
    k[std::string("kick/") + n + ".xml"] = kExp;
  for (const char* n : {"Kick2", "Kick20LeftRPF", "Kick20RightComplete", "New5mKickRight2ZMP", "New5mKickRightHighQMD",
                        "New5mKickRightHighQMD_mid", "PrepKick20m", "UbberKickLeftQMD", "UbberKickRightQMD"})
    k[std::string("kick/") + n + ".xml"] = kExp2;
  k["zelmo_10m_kick_type2.xml"] = kExp2;
  k["goalie/CatchLeft.xml"] = kStep;
  k["goalie/CatchRight.xml"] = kStep;
  for (const char* n : {"FallToLeft", "FallToLeft2", "FallToRight", "FallToRight2", "GoalieHockey",
                        "GoalieHockeyDefend", "GoalieHockeyGetUp", "GoalieHockeyGround"})
    k[std::string("goalie/") + n + ".xml"] = kSlot;
  k["goalie/GoalieHockeyLeft.xml"] = kExp2;
  k["goalie/GoalieHockeyRight.xml"] = kExp2;
  for (const char* n : {"GoalieHockeyRotateLeft", "GoalieHockeyRotateRight", "GoalieHockeyStepLeft",
                        "GoalieHockeyStepRight"})
    k[std::string("goalie/") + n + ".xml"] = kCpg;
  for (const char* n : {"BackWalk", "BackWalkF", "BackWalkS", "BackWalkVF", "FrontWalk", "FrontWalkF", "FrontWalkS",
                        "FrontWalkVF", "RotAroundLeft", "RotAroundLeftF", "RotAroundLeftS", "RotAroundRight",
                        "RotAroundRightF", "RotAroundRightS", "RotateLeft", "RotateLeftF", "RotateLeftS", "RotateRight",
                        "RotateRightF", "RotateRightS", "SideLeft", "SideLeftF", "SideLeftS", "SideRight", "SideRightF",
                        "SideRightS"})
    k[std::string("prepkick/") + n + ".xml"] = kCpg;
  for (const char* n : {"TurnLeft", "TurnRight", "Walk"}) k[std::string("test/") + n + ".xml"] = kCpg;
  for (const char* n : {"RotatePrepare", "TurnLeftF", "TurnRightF"}) k[std::string("test/") + n + ".xml"] = kSlot;
  std::map<std::string, std::string> out;
  for (const auto& e : k) out["movs/" + e.first] = e.second;
  return out;
}

// Keys the agent reads while it is built, "%d" for the robot type.
const std::vector<std::string> kStartupKeys = {
    "movs/type%d/getup/GetupFront.xml", "movs/type%d/getup/SuperGetUpBack2.xml", "movs/getup/GetUpSideLeft.xml",
    "movs/getup/GetUpSideRight.xml", "movs/getup/GetUpFromHockey.xml", "movs/zelmo_10m_kick_type2.xml",
    "movs/kick/Kick7m.xml", "movs/kick/SuperKickLeft64.xml", "movs/kick/New5mKickRight2ZMP.xml",
    "movs/type%d/kick/fastKickContext.xml", "movs/type%d/kick/fastKickContext_left.xml",
    "movs/type%d/kick/fastKickContextDist3-8.xml", "movs/type%d/kick/fastKickContextDist.xml",
    "movs/type%d/kick/fastKickContextDist3-8_left.xml", "movs/type%d/kick/fastKickContextDist_left.xml",
    "movs/type%d/kick/fastKickRBF.xml", "movs/kick/Kick20LeftRPF.xml", "movs/type%d/kick/oKick20RightRPF.xml",
    "movs/type4/kick/oKick20RightRPF8Ver2.xml", "movs/kick/Kick20RightComplete.xml",
    "movs/kick/New5mKickRightHighQMD.xml", "movs/kick/New5mKickRightHighQMD_mid.xml", "movs/kick/Kick2.xml",
    "movs/kick/PrepKick20m.xml", "movs/kick/ForwardKickKungFuLeft5.xml", "movs/kick/ForwardKickKungFuRight5.xml",
    "movs/kick/ForwardKickKungFuRight1.xml", "movs/kick/ThreeMeterKickLeft.xml", "movs/kick/ThreeMeterKickRight.xml",
    "movs/kick/SideKick.xml", "movs/kick/BackKick.xml", "movs/zero/ZeroPosition.xml",
    "movs/zero/ZeroPositionFast.xml", "movs/zero/ZeroJoints.xml", "movs/zero/ZeroOptPosition.xml",
    "movs/zero/ZeroTurnPosition.xml", "movs/zero/ZeroTest.xml", "movs/zero/ZeroWalkSide.xml",
    "movs/zero/ZeroWalkPosition.xml", "movs/zero/ZeroWalkFastPosition.xml", "movs/zero/ZeroZMPWalk.xml",
    "movs/zero/ZeroZMPWalkFast.xml", "movs/zero/ZeroKick2.xml", "movs/zero/ZeroKick.xml",
    "movs/prepkick/SideLeftF.xml", "movs/prepkick/SideRightF.xml", "movs/prepkick/SideLeft.xml",
    "movs/prepkick/SideRight.xml", "movs/prepkick/SideLeftS.xml", "movs/prepkick/SideRightS.xml",
    "movs/prepkick/BackWalkF.xml", "movs/prepkick/BackWalkVF.xml", "movs/prepkick/FrontWalkF.xml",
    "movs/prepkick/FrontWalkVF.xml", "movs/prepkick/BackWalk.xml", "movs/prepkick/FrontWalk.xml",
    "movs/prepkick/BackWalkS.xml", "movs/prepkick/FrontWalkS.xml", "movs/prepkick/RotAroundLeftF.xml",
    "movs/prepkick/RotAroundRightF.xml", "movs/prepkick/RotAroundLeft.xml", "movs/prepkick/RotAroundRight.xml",
    "movs/prepkick/RotAroundLeftS.xml", "movs/prepkick/RotAroundRightS.xml", "movs/prepkick/RotateLeftF.xml",
    "movs/prepkick/RotateRightF.xml", "movs/prepkick/RotateLeft.xml", "movs/prepkick/RotateRight.xml",
    "movs/prepkick/RotateLeftS.xml", "movs/prepkick/RotateRightS.xml", "movs/goalie/GoalieHockey.xml",
    "movs/goalie/GoalieHockeyGround.xml", "movs/goalie/GoalieHockeyGetUp.xml", "movs/goalie/GoalieHockeyRight.xml",
    "movs/goalie/GoalieHockeyLeft.xml", "movs/goalie/GoalieHockeyStepRight.xml",
    "movs/goalie/GoalieHockeyStepLeft.xml", "movs/goalie/GoalieHockeyRotateLeft.xml",
    "movs/goalie/GoalieHockeyRotateRight.xml", "movs/goalie/GoalieHockeyDefend.xml", "movs/goalie/FallToLeft.xml",
    "movs/goalie/FallToLeft2.xml", "movs/goalie/FallToRight.xml", "movs/goalie/FallToRight2.xml",
    "movs/getup/FallBack.xml", "movs/getup/FallFront.xml", "movs/goalie/CatchLeft.xml", "movs/goalie/CatchRight.xml",
    "movs/test/TurnLeft.xml", "movs/test/TurnRightF.xml", "movs/test/TurnLeftF.xml", "movs/test/TurnRight.xml",
    "movs/test/RotatePrepare.xml",
    // built by skills of the agent
    "movs/test/Walk.xml", "movs/type%d/kick/superKick.xml", "movs/zero/ZeroWalkForKick.xml",
    "movs/kick/SuperKickRight64.xml", "movs/kick/UbberKickLeftQMD.xml", "movs/kick/UbberKickRightQMD.xml"};

std::string forType(const std::string& pattern, int type) {
  std::string s = pattern;
  std::size_t p = s.find("%d");
  if (p != std::string::npos) s.replace(p, 2, std::to_string(type));
  return s;
}

struct Move {
  int id = 0;
  double angle = 0;
  std::vector<double> weights;
  bool hasGain = false;
  int oAngle = -1;
};

struct Slot {
  std::string name;
  bool hasDelta = false;
  double delta = 0;
  int oDelta = -1;
  std::map<std::string, std::string> preconditions;
  std::vector<Move> moves;
};

struct Term {
  double amp, period, phase, offset;
};

struct Behaviour {
  std::string key, rootName, name, type, correct;
  bool hasCorrect = false;
  std::vector<Slot> slots;
  std::string stepText;
  double delta = 0;
  std::map<int, std::vector<Term>> patterns;
};

std::string prop(xmlNodePtr n, const char* name, bool* has = nullptr) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (has) *has = v != nullptr;
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

std::string content(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

bool named(xmlNodePtr n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::vector<Term> parseTerms(std::istringstream& in) {
  std::vector<Term> terms;
  while (true) {
    Term t{};
    char sep = 0;
    if (!(in >> t.amp >> t.period >> t.phase >> t.offset >> sep)) break;
    terms.push_back(t);
    if (sep == ';') break;
  }
  return terms;
}

// Parser messages other than the undeclared prefix of the precondition attributes (which the readers take
// under their full names) are faults of the file.
void recordParserError(void* key, xmlErrorPtr error) {
  if (error && error->domain != XML_FROM_NAMESPACE)
    ADD_FAILURE() << *static_cast<const std::string*>(key) << ": " << (error->message ? error->message : "?");
}

// Reads one behaviour file the way the factory's readers see it (entities replaced).
Behaviour loadBehaviour(const std::string& key) {
  Behaviour b;
  b.key = key;
  const ResourceData& data = agent::res->at(key);
  xmlSetStructuredErrorFunc(const_cast<std::string*>(&key), recordParserError);
  xmlDocPtr doc = xmlReadDoc(reinterpret_cast<const xmlChar*>(data.data()), nullptr, nullptr,
                             XML_PARSE_NOENT | XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) {
    ADD_FAILURE() << key << " does not parse";
    return b;
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guard(doc, xmlFreeDoc);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  b.rootName = reinterpret_cast<const char*>(root->name);
  b.name = prop(root, "name");
  b.type = prop(root, "type");
  b.correct = prop(root, "correctAnglesOutOfRange", &b.hasCorrect);
  for (xmlNodePtr c = root->children; c; c = c->next) {
    if (named(c, "slot")) {
      Slot s;
      s.name = prop(c, "name");
      std::string d = prop(c, "delta", &s.hasDelta);
      s.delta = std::atof(d.c_str());
      bool has = false;
      std::string od = prop(c, "o_delta", &has);
      if (has) s.oDelta = std::atoi(od.c_str());
      for (xmlAttrPtr a = c->properties; a; a = a->next) {
        std::string an = reinterpret_cast<const char*>(a->name);
        if (an != "name" && an != "delta" && an != "o_delta") s.preconditions[an] = prop(c, an.c_str());
      }
      for (xmlNodePtr m = c->children; m; m = m->next) {
        if (!named(m, "move")) continue;
        Move mv;
        mv.id = std::atoi(prop(m, "id").c_str());
        mv.angle = std::atof(prop(m, "angle").c_str());
        for (const char* g : {"kp", "ki", "kd"}) {
          bool hg = false;
          prop(m, g, &hg);
          mv.hasGain = mv.hasGain || hg;
        }
        bool ho = false;
        std::string oa = prop(m, "o_angle", &ho);
        if (ho) mv.oAngle = std::atoi(oa.c_str());
        for (int n = 1;; ++n) {
          bool hw = false;
          std::string w = prop(m, ("contextWeight" + std::to_string(n)).c_str(), &hw);
          if (!hw) break;
          mv.weights.push_back(std::atof(w.c_str()));
        }
        s.moves.push_back(mv);
      }
      b.slots.push_back(s);
    } else if (named(c, "steps")) {
      b.stepText += content(c);
    } else if (named(c, "delta")) {
      b.delta = std::atof(content(c).c_str());
    } else if (named(c, "patterns")) {
      std::istringstream in(content(c));
      int joint;
      char colon;
      while (in >> joint >> colon && colon == ':') b.patterns[joint] = parseTerms(in);
    }
  }
  return b;
}

std::vector<std::string> movsKeysInMap() {
  std::vector<std::string> keys;
  for (const auto& e : *agent::res) {
    const std::string& k = e.first;
    if (k.rfind("movs/", 0) == 0 && k.size() > 4 && k.compare(k.size() - 4, 4, ".xml") == 0) keys.push_back(k);
  }
  return keys;
}

const std::map<std::string, Behaviour>& all() {
  static std::map<std::string, Behaviour> cache = [] {
    std::map<std::string, Behaviour> m;
    for (const auto& k : movsKeysInMap()) m[k] = loadBehaviour(k);
    return m;
  }();
  return cache;
}

struct Range {
  double min, max;
};

// Joint ranges from the body model of each type the behaviours are loaded for.
const std::map<int, std::vector<Range>>& ranges() {
  static std::map<int, std::vector<Range>> r = [] {
    std::map<int, std::vector<Range>> out;
    for (int type : {0, 2, 4}) {
      AgentModel m;
      m.initialize("nao" + std::to_string(type) + ".xml", type);
      for (int j = 0; j < 22; ++j) out[type].push_back({m.getJoint(j)->getMin(), m.getJoint(j)->getMax()});
    }
    return out;
  }();
  return r;
}

bool inRange(int joint, double angle) {
  for (const auto& t : ranges())
    if (angle < t.second[joint].min - 1e-6 || angle > t.second[joint].max + 1e-6) return false;
  return true;
}

const std::set<int> kMirrorNegate = {0, 4, 5, 12, 13, 16, 17, 18, 19, 20, 21};
int mirrorId(int j) {
  if (j < 2 || j > 21) return j;
  return (j % 2 == 0) ? j + 1 : j - 1;
}
// What a joint's angle becomes in the robot's mirror image.
double mirrorAngle(int mirroredJoint, double a) { return kMirrorNegate.count(mirroredJoint) ? -a : a; }

bool isKeyframe(const std::string& type) { return type == kSlot || type == kExp || type == kExp2; }

TEST(MotionData, KeySetAndRootTypes) {
  auto expected = expectedKeys();
  ASSERT_EQ(expected.size(), 121u);
  std::vector<std::string> keys = movsKeysInMap();
  std::set<std::string> inMap(keys.begin(), keys.end());
  for (const auto& e : expected) EXPECT_TRUE(inMap.count(e.first)) << e.first << " is missing";
  std::map<std::string, int> counts;
  for (const auto& k : keys) {
    ASSERT_TRUE(expected.count(k)) << k << " is not a behaviour key";
    const Behaviour& b = all().at(k);
    EXPECT_EQ(b.rootName, "behavior") << k;
    EXPECT_EQ(b.type, expected[k]) << k;
    EXPECT_FALSE(b.name.empty()) << k;
    ++counts[b.type];
  }
  EXPECT_EQ(counts[kSlot], 35);
  EXPECT_EQ(counts[kExp], 10);
  EXPECT_EQ(counts[kExp2], 41);
  EXPECT_EQ(counts[kStep], 2);
  EXPECT_EQ(counts[kCpg], 33);
  for (int type : {0, 2, 4})
    for (const auto& p : kStartupKeys) EXPECT_TRUE(inMap.count(forType(p, type))) << forType(p, type);
  for (int type : {1, 3}) {
    EXPECT_FALSE(agent::res->count(forType("movs/type%d/getup/GetupFront.xml", type)));
    EXPECT_FALSE(agent::res->count(forType(kStartupKeys[0], type)));
  }
}

TEST(MotionData, TextForm) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  for (const auto& k : movsKeysInMap()) {
    std::string_view text = agent::res->at(k).content();
    EXPECT_EQ(text.substr(0, decl.size()), decl) << k;
    EXPECT_NE(text.find("motions.txt"), std::string_view::npos) << k;
    EXPECT_NE(text.find("do not edit"), std::string_view::npos) << k;
    // each file says whether it was tuned on the server
    EXPECT_TRUE(text.find("untuned") != std::string_view::npos ||
                text.find("tuned on the server: ") != std::string_view::npos)
        << k;
    EXPECT_EQ(text.find('\r'), std::string_view::npos) << k;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << k;
    EXPECT_EQ(text.find("SYSTEM"), std::string_view::npos) << k;
    EXPECT_EQ(text.find("PUBLIC"), std::string_view::npos) << k;
    for (const char* builtin : {"ENTITY amp ", "ENTITY lt ", "ENTITY gt ", "ENTITY quot ", "ENTITY apos "})
      EXPECT_EQ(text.find(builtin), std::string_view::npos) << k;
    int high = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (static_cast<unsigned char>(text[i]) > 127) ++high, where = i;
    if (k == "movs/goalie/GoalieHockeyRight.xml") {
      EXPECT_EQ(high, 1) << k;
      std::size_t open = text.rfind("<note>", where), close = text.find("</note>", where);
      EXPECT_TRUE(open != std::string_view::npos && close != std::string_view::npos) << "the letter is in a note";
    } else {
      EXPECT_EQ(high, 0) << k;
    }
  }
}

TEST(MotionData, KeyframeRules) {
  for (const auto& [k, b] : all()) {
    if (!isKeyframe(b.type)) continue;
    EXPECT_FALSE(b.slots.empty()) << k;
    std::map<int, bool> gains;
    bool weighted = false, optimised = false;
    for (std::size_t i = 0; i < b.slots.size(); ++i) {
      const Slot& s = b.slots[i];
      ASSERT_TRUE(s.hasDelta) << k << " slot " << s.name;
      double steps = s.delta / 0.02;
      EXPECT_TRUE(s.delta >= 0.02 - 1e-9 && s.delta <= 3 + 1e-9 && std::fabs(steps - std::round(steps)) < 1e-6)
          << k << " slot " << s.name << " delta " << s.delta;
      std::set<int> seen;
      for (const Move& m : s.moves) {
        EXPECT_TRUE(m.id >= 0 && m.id <= 21) << k;
        EXPECT_TRUE(seen.insert(m.id).second) << k << " moves joint " << m.id << " twice in " << s.name;
        if (m.id <= 1) { EXPECT_EQ(k, "movs/zero/ZeroJoints.xml") << "head moved by " << k; }
        EXPECT_TRUE(inRange(m.id, m.angle)) << k << " slot " << s.name << " joint " << m.id << " = " << m.angle;
        EXPECT_FALSE(m.hasGain) << k;
        weighted = weighted || !m.weights.empty();
        optimised = optimised || m.oAngle >= 0;
      }
      bool typeFourFrontGetup = k == "movs/type4/getup/GetupFront.xml" && i == 0;
      // The keeper is also sent to the crouch's get-up lying after a side block: tipped over, it ends at once.
      bool hockeyGetup = k == "movs/getup/GetUpFromHockey.xml" && i == 0;
      if (typeFourFrontGetup) {
        ASSERT_EQ(s.preconditions.size(), 1u);
        EXPECT_EQ(s.preconditions.begin()->first, "incl_front:gt");
        EXPECT_EQ(s.preconditions.begin()->second, "45");
      } else if (hockeyGetup) {
        ASSERT_EQ(s.preconditions.size(), 2u);
        for (const auto& p : s.preconditions) {
          EXPECT_TRUE(p.first == "incl_front:abs_lt" || p.first == "incl_side:abs_lt") << p.first;
          EXPECT_EQ(p.second, "60");
        }
      } else {
        EXPECT_TRUE(s.preconditions.empty()) << k << " slot " << s.name;
      }
      optimised = optimised || s.oDelta >= 0;
    }
    bool frontGetup = k.find("/getup/GetupFront.xml") != std::string::npos;
    EXPECT_EQ(b.hasCorrect, frontGetup) << k;
    if (frontGetup) { EXPECT_EQ(b.correct, "false"); }
    EXPECT_EQ(weighted, k.find("/fastKickContext") != std::string::npos) << k;
    EXPECT_EQ(optimised, k == "movs/type4/kick/oKick20RightRPF8Ver2.xml") << k;
  }
}

// Largest joint speed of the keyframe files: ordinary slots must not ask for more. The get-ups are exempt: their
// ground slots were tuned on the server with the speed clamp carrying the move, the slot only timing it.
TEST(MotionData, SlotsStayWithinJointSpeed) {
  const double maxSpeed = 6.1395445 * 180.0 / 3.14159265358979;
  for (const auto& [k, b] : all()) {
    if (!isKeyframe(b.type) || k.find("/getup/") != std::string::npos) continue;
    // context-weighted targets are stored shifted by their weights, so moves next to them are not compared
    std::map<int, std::pair<double, bool>> pose;
    for (const Slot& s : b.slots) {
      for (const Move& m : s.moves) {
        auto prev = pose.find(m.id);
        if (prev != pose.end() && s.name != "KICK" && m.weights.empty() && !prev->second.second) {
          EXPECT_LE(std::fabs(m.angle - prev->second.first) / s.delta, maxSpeed + 1e-3)
              << k << " slot " << s.name << " joint " << m.id;
        }
        pose[m.id] = {m.angle, !m.weights.empty()};
      }
    }
  }
}

// The context kicks: weight counts, and targets within the joint ranges at every corner of their callers' windows
// (after the weights are added), without relying on a final clamp.
TEST(MotionData, ContextKicksAtWindowCorners) {
  struct Family {
    const char* stem;
    std::size_t weights;
    std::vector<std::pair<double, double>> window;
  };
  const std::vector<Family> families = {
      {"fastKickContext", 2, {{0.15, 0.26}, {0.02, 0.08}}},
      {"fastKickContextDist3-8", 3, {{0.18, 0.23}, {0.0, 0.06}, {0.0, 7.5}}},
      {"fastKickContextDist", 3, {{0.18, 0.23}, {0.0, 0.06}, {7.5, 30.0}}},
  };
  for (int type : {0, 2, 4})
    for (const Family& f : families)
      for (const char* suffix : {"", "_left"}) {
        std::string key = "movs/type" + std::to_string(type) + "/kick/" + f.stem + suffix + ".xml";
        const Behaviour& b = all().at(key);
        int weightedMoves = 0;
        for (const Slot& s : b.slots)
          for (const Move& m : s.moves) {
            if (m.weights.empty()) continue;
            ++weightedMoves;
            EXPECT_EQ(m.weights.size(), f.weights) << key;
            EXPECT_TRUE(m.id >= 2 && m.id <= 13) << key << " weights a joint outside the legs";
            for (unsigned corner = 0; corner < (1u << f.window.size()); ++corner) {
              double a = m.angle;
              for (std::size_t n = 0; n < f.window.size(); ++n)
                a += m.weights[n] * ((corner >> n) & 1 ? f.window[n].second : f.window[n].first);
              EXPECT_TRUE(inRange(m.id, a)) << key << " slot " << s.name << " joint " << m.id << " = " << a;
            }
          }
        EXPECT_EQ(weightedMoves, f.weights == 2 ? 5 : 7) << key;
      }
}

// The pairs a caller tells apart by side: the second is the first's mirror image (after the entity swap of the
// "_left" form where there is one), same slots and durations, joint for joint and weight for weight.
TEST(MotionData, MirrorPairs) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"kick/SuperKickRight64", "kick/SuperKickLeft64"},
      {"kick/ForwardKickKungFuRight5", "kick/ForwardKickKungFuLeft5"},
      {"kick/ThreeMeterKickRight", "kick/ThreeMeterKickLeft"},
      {"kick/Kick20RightComplete", "kick/Kick20LeftRPF"},
      {"kick/UbberKickRightQMD", "kick/UbberKickLeftQMD"},
      {"getup/GetUpSideLeft", "getup/GetUpSideRight"},
      {"goalie/GoalieHockeyLeft", "goalie/GoalieHockeyRight"},
      {"goalie/FallToLeft2", "goalie/FallToRight2"},
      {"goalie/FallToLeft", "goalie/FallToRight"},
      {"goalie/CatchRight", "goalie/CatchLeft"},
      {"goalie/GoalieHockeyStepLeft", "goalie/GoalieHockeyStepRight"},
      {"goalie/GoalieHockeyRotateLeft", "goalie/GoalieHockeyRotateRight"},
      {"test/TurnLeft", "test/TurnRight"},
      {"test/TurnLeftF", "test/TurnRightF"},
  };
  for (const char* n : {"SideLeft", "RotateLeft", "RotAroundLeft"})
    for (const char* v : {"", "S", "F"}) {
      std::string left = std::string("prepkick/") + n + v;
      std::string right = left;
      right.replace(right.find("Left"), 4, "Right");
      pairs.push_back({left, right});
    }
  for (const char* t : {"type0", "type2", "type4"})
    for (const char* n : {"fastKickContext", "fastKickContextDist3-8", "fastKickContextDist"})
      pairs.push_back({std::string(t) + "/kick/" + n, std::string(t) + "/kick/" + n + "_left"});
  for (const auto& [first, second] : pairs) {
    const Behaviour& a = all().at("movs/" + first + ".xml");
    const Behaviour& b = all().at("movs/" + second + ".xml");
    SCOPED_TRACE(first + " / " + second);
    ASSERT_EQ(a.type, b.type);
    ASSERT_EQ(a.slots.size(), b.slots.size());
    for (std::size_t i = 0; i < a.slots.size(); ++i) {
      EXPECT_EQ(a.slots[i].name, b.slots[i].name);
      EXPECT_EQ(a.slots[i].delta, b.slots[i].delta);
      std::map<int, const Move*> other;
      for (const Move& m : b.slots[i].moves) other[m.id] = &m;
      ASSERT_EQ(a.slots[i].moves.size(), other.size());
      for (const Move& m : a.slots[i].moves) {
        int mj = mirrorId(m.id);
        ASSERT_TRUE(other.count(mj)) << "joint " << m.id;
        EXPECT_NEAR(other[mj]->angle, mirrorAngle(mj, m.angle), 0.011) << "joint " << m.id;
        ASSERT_EQ(other[mj]->weights.size(), m.weights.size());
        for (std::size_t n = 0; n < m.weights.size(); ++n)
          EXPECT_NEAR(other[mj]->weights[n], mirrorAngle(mj, m.weights[n]), 0.011) << "joint " << m.id;
      }
    }
    ASSERT_EQ(a.patterns.size(), b.patterns.size());
    EXPECT_EQ(a.delta, b.delta);
    for (const auto& [j, terms] : a.patterns) {
      int mj = mirrorId(j);
      ASSERT_TRUE(b.patterns.count(mj)) << "joint " << j;
      const auto& o = b.patterns.at(mj);
      ASSERT_EQ(o.size(), terms.size());
      for (std::size_t n = 0; n < terms.size(); ++n) {
        EXPECT_NEAR(o[n].amp, mirrorAngle(mj, terms[n].amp), 0.011);
        EXPECT_NEAR(o[n].offset, mirrorAngle(mj, terms[n].offset), 0.011);
        EXPECT_EQ(o[n].period, terms[n].period);
        EXPECT_EQ(o[n].phase, terms[n].phase);
      }
    }
    if (!a.stepText.empty()) {
      // steps: compare joint by joint after the entity replacement
      auto parse = [](const std::string& text) {
        std::vector<std::map<int, double>> steps(1);
        std::istringstream in(text);
        int id;
        char eq;
        double v;
        while (in >> id >> eq >> v) {
          steps.back()[id] = v;
          char c;
          if (!(in >> c)) break;
          if (c == ':') {
            double speed;
            in >> speed >> c;
          }
          if (c == ';') steps.emplace_back();
        }
        steps.pop_back();
        return steps;
      };
      auto sa = parse(a.stepText), sb = parse(b.stepText);
      ASSERT_EQ(sa.size(), sb.size());
      for (std::size_t i = 0; i < sa.size(); ++i) {
        ASSERT_EQ(sa[i].size(), sb[i].size());
        for (const auto& [id, v] : sa[i]) {
          int mj = id == 22 ? 22 : mirrorId(id);
          ASSERT_TRUE(sb[i].count(mj));
          EXPECT_NEAR(sb[i][mj], id == 22 ? v : mirrorAngle(mj, v), 0.011);
        }
      }
    }
  }
}

// Which way each Left motion goes, in the robot's own frame (y to its left): the caller's "right" may be the
// robot's left, so these are stated here rather than read from the names.
TEST(MotionData, LeftMotionsGoToTheRobotsLeft) {
  // the pose at the end of the named slot (default: the last one)
  auto lastSlot = [](const std::string& key, const std::string& upTo = "") {
    std::map<int, double> pose;
    for (const Slot& s : all().at(key).slots) {
      for (const Move& m : s.moves) pose[m.id] = m.angle;
      if (s.name == upTo) break;
    }
    return pose;
  };
  // the short dive tips the body over its left side: hips to the left (both hip rolls negative, as in the
  // kicks' weight shift) and both ankle rolls negative; on the server this drops the robot onto its left side
  {
    auto p = lastSlot("movs/goalie/FallToLeft.xml");
    EXPECT_LT(p[4], -10.0);
    EXPECT_LT(p[5], -10.0);
    EXPECT_LT(p[12], -10.0);
    EXPECT_LT(p[13], -10.0);
  }
  // the full dive folds the left leg away, knee and hip, so the body drops over its left side; on the server it
  // lands on the left, then lies down flat (the runner's trace: the torso 0.3-0.4 m to the left). The block to
  // the left goes down the same way. How the right leg's rolls push is the tuning's, not a sign of the side.
  for (const char* k : {"movs/goalie/FallToLeft2.xml", "movs/goalie/GoalieHockeyLeft.xml"}) {
    auto p = lastSlot(k, "dive");
    EXPECT_GT(std::fabs(p[8]), std::fabs(p[9]) + 30.0) << k;
    EXPECT_GT(p[6], p[7] + 30.0) << k;
  }
  // lying on its left side, the robot rolls onto its back: the lower (left) arm lifts out sideways into the ground
  // in front of the chest, the upper (right) arm swings behind the back and the upper leg back
  {
    auto p = lastSlot("movs/getup/GetUpSideLeft.xml", all().at("movs/getup/GetUpSideLeft.xml").slots[0].name);
    EXPECT_GT(p[16], 30.0);
    EXPECT_LT(p[15], -90.0);
    EXPECT_LT(p[7], -10.0);
    EXPECT_GT(p[6], p[7] + 10.0);
  }
  // the right-foot kicks shift the weight onto the left foot first: both hip rolls negative (hips to the left)
  for (const char* k : {"movs/kick/SuperKickRight64.xml", "movs/type0/kick/fastKickContext.xml"}) {
    std::map<int, double> shift;
    for (const Move& m : all().at(k).slots[0].moves) shift[m.id] = m.angle;
    EXPECT_LT(shift[4], -5.0) << k;
    EXPECT_LT(shift[5], -5.0) << k;
  }
  // the side catch to the right raises the right arm sideways
  EXPECT_NE(all().at("movs/goalie/CatchRight.xml").stepText.find("17=-85"), std::string::npos);
}

TEST(MotionData, GaitsJoinSeamlesslyAndStayInRange) {
  std::map<std::string, double> stepSize;
  for (const auto& [k, b] : all()) {
    if (b.type != kCpg) continue;
    EXPECT_GT(b.delta, 0.0) << k;
    EXPECT_FALSE(b.patterns.empty()) << k;
    double ampMod = k == "movs/test/Walk.xml" ? 0.3 : 1.0;
    double total = 0;
    for (const auto& [j, terms] : b.patterns) {
      EXPECT_TRUE(j >= 1 && j <= 21) << k << " drives joint " << j;
      ASSERT_FALSE(terms.empty()) << k;
      double offset = 0, amp = 0;
      for (const Term& t : terms) {
        offset += t.offset;
        amp += std::fabs(t.amp) * ampMod;
        if (t.amp != 0) {
          double n = b.delta / t.period;
          EXPECT_NEAR(n, std::round(n), 1e-6) << k << " joint " << j;
          EXPECT_GE(std::round(n), 1.0) << k;
        }
      }
      EXPECT_TRUE(inRange(j, offset - amp) && inRange(j, offset + amp)) << k << " joint " << j;
      if (j >= 2 && j <= 13) total += amp;
    }
    stepSize[k] = total;
  }
  for (const char* n : {"FrontWalk", "BackWalk"}) {
    std::string base = std::string("movs/prepkick/") + n;
    EXPECT_LT(stepSize[base + "S.xml"], stepSize[base + ".xml"]) << n;
    EXPECT_LT(stepSize[base + ".xml"], stepSize[base + "F.xml"]) << n;
    EXPECT_LT(stepSize[base + "F.xml"], stepSize[base + "VF.xml"]) << n;
  }
  for (const char* n : {"SideLeft", "SideRight", "RotateLeft", "RotateRight", "RotAroundLeft", "RotAroundRight"}) {
    std::string base = std::string("movs/prepkick/") + n;
    EXPECT_LT(stepSize[base + "S.xml"], stepSize[base + ".xml"]) << n;
    EXPECT_LT(stepSize[base + ".xml"], stepSize[base + "F.xml"]) << n;
  }
}

TEST(MotionData, PinnedContents) {
  const Behaviour& zero = all().at("movs/zero/ZeroJoints.xml");
  ASSERT_EQ(zero.slots.size(), 1u);
  EXPECT_DOUBLE_EQ(zero.slots[0].delta, 0.5);
  ASSERT_EQ(zero.slots[0].moves.size(), 22u);
  for (int j = 0; j < 22; ++j) {
    EXPECT_EQ(zero.slots[0].moves[j].id, j);
    EXPECT_EQ(zero.slots[0].moves[j].angle, 0.0);
  }

  const Behaviour& walk = all().at("movs/test/Walk.xml");
  EXPECT_EQ(walk.name, "Walk");
  EXPECT_DOUBLE_EQ(walk.delta, 0.25);
  const std::vector<std::pair<int, Term>> table = {
      {2, {0, 1, 0, 0}},
      {3, {0, 1, 0, 0}},
      {14, {56.1017667008, 0.25, 3.141592653588, -90.0}},
      {15, {56.1017667008, 0.25, 6.283185307178, -90.0}},
      {4, {1.44255388625, 0.25, 1.570796326798, 0}},
      {5, {1.44255388625, 0.25, 1.570796326798, 0}},
      {6, {60.0, 0.25, 0, 28.4425898071}},
      {7, {60.0, 0.25, 3.141592653588, 28.4425898071}},
      {12, {1.44255388625, 0.25, 4.712388980388, 0}},
      {13, {1.44255388625, 0.25, 4.712388980388, 0}},
      {8, {-36.5379933075, 0.25, 1.124904133098, -46.3330531432}},
      {9, {-36.5379933075, 0.25, 4.266496786688, -46.3330531432}},
      {10, {37.3951914188, 0.25, 2.141488952088, 31.906596934}},
      {11, {37.3951914188, 0.25, 5.283081605678, 31.906596934}},
  };
  ASSERT_EQ(walk.patterns.size(), table.size());
  for (const auto& [j, t] : table) {
    ASSERT_EQ(walk.patterns.at(j).size(), 1u) << j;
    const Term& got = walk.patterns.at(j)[0];
    EXPECT_EQ(got.amp, t.amp) << j;
    EXPECT_EQ(got.period, t.period) << j;
    EXPECT_EQ(got.phase, t.phase) << j;
    EXPECT_EQ(got.offset, t.offset) << j;
  }
  // the file's lines in the given order, through its own entity names
  std::string_view text = agent::res->at("movs/test/Walk.xml").content();
  std::size_t at = 0;
  for (const char* n : {"&lleg1;", "&rleg1;", "&larm1;", "&rarm1;", "&lleg3;", "&rleg3;", "&lleg2;", "&rleg2;",
                        "&lleg6;", "&rleg6;", "&lleg4;", "&rleg4;", "&lleg5;", "&rleg5;"}) {
    at = text.find(std::string(n) + ":", at);
    ASSERT_NE(at, std::string_view::npos) << n;
  }
  EXPECT_NE(text.find("<!ENTITY lleg3 \"4\">"), std::string_view::npos);
  EXPECT_NE(text.find("<!ENTITY lleg2 \"6\">"), std::string_view::npos);

  // CatchRight: six joints without a wait, a step that only waits 3 s, five joints
  std::string steps = all().at("movs/goalie/CatchRight.xml").stepText;
  std::vector<std::string> parts;
  std::string cur;
  for (char c : steps) {
    if (c == ';') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  ASSERT_EQ(parts.size(), 3u);
  auto entries = [](const std::string& s) {
    int n = 1;
    for (char c : s) n += c == ',';
    return n;
  };
  EXPECT_EQ(entries(parts[0]), 6);
  EXPECT_EQ(parts[0].find("22="), std::string::npos);
  EXPECT_NE(parts[1].find("22=3"), std::string::npos);
  EXPECT_EQ(entries(parts[1]), 1);
  EXPECT_EQ(entries(parts[2]), 5);

  // the distance-tuned kick: slots KneeUp and KICK, 25 optimisation ids in the walk-kick's order
  const Behaviour& tuned = all().at("movs/type4/kick/oKick20RightRPF8Ver2.xml");
  const Slot* kneeUp = nullptr;
  const Slot* kick = nullptr;
  std::set<int> ids;
  for (const Slot& s : tuned.slots) {
    if (s.name == "KneeUp") kneeUp = &s;
    if (s.name == "KICK") kick = &s;
    if (s.oDelta >= 0) { EXPECT_TRUE(ids.insert(s.oDelta).second); }
    for (const Move& m : s.moves)
      if (m.oAngle >= 0) { EXPECT_TRUE(ids.insert(m.oAngle).second); }
  }
  ASSERT_TRUE(kneeUp && kick);
  EXPECT_EQ(ids.size(), 25u);
  EXPECT_EQ(kick->oDelta, 0);
  EXPECT_EQ(kneeUp->oDelta, -1);
  auto legIds = [](const Slot& s) {
    std::vector<std::pair<int, int>> v;
    for (const Move& m : s.moves)
      if (m.oAngle >= 0) v.push_back({m.id, m.oAngle});
    return v;
  };
  auto up = legIds(*kneeUp), k = legIds(*kick);
  ASSERT_EQ(up.size(), 12u);
  ASSERT_EQ(k.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(up[i].first, 2 + i);
    EXPECT_EQ(up[i].second, 1 + i);
    EXPECT_EQ(k[i].first, 2 + i);
    EXPECT_EQ(k[i].second, 13 + i);
  }

  // the fast zero pose ends with both hip rolls near 0, so a side get-up may follow it
  std::map<int, double> end;
  for (const Move& m : all().at("movs/zero/ZeroPositionFast.xml").slots.back().moves) end[m.id] = m.angle;
  EXPECT_LT(std::fabs(end[4]), 15.0);
  EXPECT_LT(std::fabs(end[5]), 15.0);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string tempDir() {
  char pattern[] = "/tmp/motiondata-XXXXXX";
  char* d = mkdtemp(pattern);
  return d ? d : "";
}

bool havePython() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

const std::string kGenerator = std::string(TEST_SOURCE_DIR) + "/../tools/movs/motiongen.py";

// The committed files are exactly what the generator writes from the committed description.
TEST(MotionData, GeneratedFilesAreUpToDate) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  std::string dir = tempDir();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(std::system(("python3 '" + kGenerator + "' '" + dir + "' >/dev/null").c_str()), 0);
  for (const auto& k : movsKeysInMap()) {
    std::string made = slurp(dir + "/" + k.substr(5));
    EXPECT_TRUE(made == std::string(agent::res->at(k).content())) << k << " differs from the generator's output";
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A bad description stops the generator with the file and line, and nothing is written.
TEST(MotionData, GeneratorRejectsBadDescriptions) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"pose p knee9=3\n", "bad.motion:1: unknown joint"},
      {"pose a lleg3=10\npose b a rleg4=20\nfile zero/ZeroKick.xml type=SlotBehavior\n  slot s 0.2 nowhere\n",
       "bad.motion:4: unknown pose nowhere"},
      {"pose a lleg4=-150\nfile zero/ZeroKick.xml type=SlotBehavior\n  slot s 0.2 a\n", "lleg4 = -150 outside"},
      {"pose a lleg3=10\nfile ../../escape.xml type=SlotBehavior\n", "leaves the output directory"},
      {"pose a lleg3=10\nfile zero/NotAKey.xml type=SlotBehavior\n", "not one of the behaviour keys"},
      {"pose a hip=(-0.1,0,0.2) lfoot=(0,0.055,0.045) rfoot=(0,-0.055,0.045)\n"
       "file zero/ZeroKick.xml type=SlotBehavior\n  slot s 0.2 a support=both\n",
       "centre of mass"},
      {"pose a lleg3=10\nfile zero/ZeroKick.xml type=SlotBehavior tuned=with_--limit_10\n  slot s 0.2 a\n",
       "bad.motion:2: tuned= text may not hold"},
      {"pose a lleg3=10\nfile zero/ZeroKick.xml type=SlotBehavior build=team\n  slot s 0.2 a\n",
       "bad.motion:2: build= is penalty"},
  };
  for (const Case& c : cases) {
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    std::string desc = dir + "/bad.motion";
    std::ofstream(desc) << c.text;
    std::string out = dir + "/out";
    std::string err = dir + "/err.txt";
    int rc = std::system(("cd '" + dir + "' && python3 '" + kGenerator + "' --description bad.motion out 2>err.txt")
                             .c_str());
    EXPECT_NE(rc, 0) << c.text;
    EXPECT_NE(slurp(err).find(c.message), std::string::npos) << slurp(err);
    std::ifstream probe(out);
    EXPECT_FALSE(probe.good()) << "output written for " << c.text;
    std::system(("rm -rf '" + dir + "'").c_str());
  }
}

}  // namespace
