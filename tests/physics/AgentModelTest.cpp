/*
 * Loads the five robot types into the shared AgentModel and compares the resulting tree of body
 * parts and joints with tables written out here. The tables hold what the types have in common,
 * jointsOfType applies the differences, and toe joints have their own test. Small in-memory
 * documents then take the reader through failures that end the process and through input it
 * tolerates. The model is one object for the whole test process, so a test must initialize it
 * before looking at it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/RobotSetup.h"

namespace {

AgentModel& model() { return Singleton<AgentModel>::getInstance(); }

// The joint table as the robot model files write it: names, axes, limits and both
// anchors with the file's own (x, y, z) attribute values.
struct AnchorText {
  const char* part;
  float x, y, z;
};
struct JointRow {
  const char* name;
  const char* perceptor;
  const char* effector;
  float ax, ay, az, min, max;
  AnchorText first, second;
};

// The row index is the joint id, and from row 2 on even rows are left and odd rows right.
// jointsOfType changes rows by number, so inserting or moving one would alter the wrong joint. Toe
// joints 22 and 23 are left out because they differ by type.
const JointRow kJoints[] = {
    {"head1", "hj1", "he1", 0, 0, -1, -120, 120, {"neck", 0, 0, 0}, {"torso", 0, 0, 0.09f}},
    {"head2", "hj2", "he2", 0, 1, 0, -45, 45, {"head", 0, 0, -0.005f}, {"neck", 0, 0, 0.06f}},
    {"lleg1", "llj1", "lle1", 0, 0.7071f, -0.7071f, -90, 1, {"torso", 0.055f, -0.01f, -0.115f}, {"lhip1", 0, 0, 0}},
    {"rleg1", "rlj1", "rle1", 0, 0.7071f, 0.7071f, -90, 1, {"torso", -0.055f, -0.01f, -0.115f}, {"rhip1", 0, 0, 0}},
    {"lleg2", "llj2", "lle2", 1, 0, 0, -25, 45, {"lhip1", 0, 0, 0}, {"lhip2", 0, 0, 0}},
    {"rleg2", "rlj2", "rle2", 1, 0, 0, -45, 25, {"rhip1", 0, 0, 0}, {"rhip2", 0, 0, 0}},
    {"lleg3", "llj3", "lle3", 0, -1, 0, -25, 100, {"lhip2", 0, 0, 0}, {"lthigh", 0, -0.01f, 0.04f}},
    {"rleg3", "rlj3", "rle3", 0, -1, 0, -25, 100, {"rhip2", 0, 0, 0}, {"rthigh", 0, -0.01f, 0.04f}},
    {"lleg4", "llj4", "lle4", 0, -1, 0, -130, 1, {"lthigh", 0, -0.005f, -0.08f}, {"lshank", 0, -0.01f, 0.045f}},
    {"rleg4", "rlj4", "rle4", 0, -1, 0, -130, 1, {"rthigh", 0, -0.005f, -0.08f}, {"rshank", 0, -0.01f, 0.045f}},
    {"lleg5", "llj5", "lle5", 0, -1, 0, -45, 75, {"lshank", 0, -0.01f, -0.055f}, {"lankle", 0, 0, 0}},
    {"rleg5", "rlj5", "rle5", 0, -1, 0, -45, 75, {"rshank", 0, -0.01f, -0.055f}, {"rankle", 0, 0, 0}},
    {"lleg6", "llj6", "lle6", 1, 0, 0, -45, 25, {"lankle", 0, 0, -0.005f}, {"lfoot", 0, -0.03f, 0.035f}},
    {"rleg6", "rlj6", "rle6", 1, 0, 0, -25, 45, {"rankle", 0, 0, -0.005f}, {"rfoot", 0, -0.03f, 0.035f}},
    {"larm1", "laj1", "lae1", 0, -1, 0, -120, 120, {"torso", 0.098f, 0, 0.075f}, {"lshoulder", 0, 0, 0}},
    {"rarm1", "raj1", "rae1", 0, -1, 0, -120, 120, {"torso", -0.098f, 0, 0.075f}, {"rshoulder", 0, 0, 0}},
    {"larm2", "laj2", "lae2", 0, 0, 1, -1, 95, {"lshoulder", 0, 0, 0}, {"lupperarm", -0.01f, -0.02f, 0}},
    {"rarm2", "raj2", "rae2", 0, 0, 1, -95, 1, {"rshoulder", 0, 0, 0}, {"rupperarm", 0.01f, -0.02f, 0}},
    {"larm3", "laj3", "lae3", 1, 0, 0, -120, 120, {"lupperarm", -0.01f, 0.07f, 0.009f}, {"lelbow", 0, 0, 0}},
    {"rarm3", "raj3", "rae3", 1, 0, 0, -120, 120, {"rupperarm", 0.01f, 0.07f, 0.009f}, {"relbow", 0, 0, 0}},
    {"larm4", "laj4", "lae4", 0, 0, 1, -90, 1, {"lelbow", 0, 0, 0}, {"llowerarm", 0, -0.05f, 0}},
    {"rarm4", "raj4", "rae4", 0, 0, 1, -1, 90, {"relbow", 0, 0, 0}, {"rlowerarm", 0, -0.05f, 0}},
};

// The index is the body part id, and kMasses runs parallel to it, so both must change together.
// Type 4's toes follow as ids 23 and 24.
const char* const kParts[] = {"head",   "neck",      "torso",     "lshoulder", "rshoulder", "lupperarm",
                              "rupperarm", "lelbow", "relbow",    "llowerarm", "rlowerarm", "lhip1",
                              "rhip1",  "lhip2",     "rhip2",     "lthigh",    "rthigh",    "lshank",
                              "rshank", "lankle",    "rankle",    "lfoot",     "rfoot"};
// These add up to 4.6071, the total mass expected of the types.
const float kMasses[] = {0.35f,  0.05f,  1.2171f, 0.07f,  0.07f,  0.15f,  0.15f,  0.035f,
                         0.035f, 0.2f,   0.2f,    0.09f,  0.09f,  0.125f, 0.125f, 0.275f,
                         0.275f, 0.225f, 0.225f,  0.125f, 0.125f, 0.2f,   0.2f};

// The rows of a robot type: the common table with that type's anchor differences.
std::vector<JointRow> jointsOfType(unsigned type) {
  std::vector<JointRow> rows(std::begin(kJoints), std::end(kJoints));
  if (type == 1) {
    // Lengthens the leg: the thigh spans 0.05832 + 0.08 = 0.13832 instead of 0.04 + 0.08 = 0.12,
    // and the shank grows by the same 0.01832.
    rows[6].second.z = rows[7].second.z = 0.05832f;
    rows[10].first.z = rows[11].first.z = -0.07332f;
    rows[18].first.y = rows[19].first.y = 0.10664f;
  } else if (type == 3) {
    // Type 3 also sets the hips wider apart, 2 * 0.072954143 = 0.145908286 against 0.11, with
    // opposite signs for left and right.
    rows[2].first.x = 0.072954143f;
    rows[3].first.x = -0.072954143f;
    rows[6].second.z = rows[7].second.z = 0.067868424f;
    rows[10].first.z = rows[11].first.z = -0.082868424f;
    rows[18].first.y = rows[19].first.y = 0.125736848f;
  } else if (type == 4) {
    // Moves the ankle's anchor back, and with it the foot hung from it.
    rows[12].first.y = rows[13].first.y = -0.017758828f;
  }
  return rows;
}

void expectVec(const Vector3f& v, float x, float y, float z, float tol = 1e-6f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

}  // namespace

TEST(AgentModelFiles, CountsMassAndSceneOfEveryType) {
  struct Case {
    unsigned type;
    int joints, actual, parts;
    float mass;
  };
  // Types 0 and 2 carry two toe joints that move nothing, so 24 joints count as 22 actual ones;
  // types 1 and 3 have no toe joints. In type 4 the toes bring two more parts, yet the mass stays
  // the same because it is taken from the feet.
  for (const Case& c : {Case{0, 24, 22, 23, 4.6071f}, Case{1, 22, 22, 23, 4.6071f}, Case{2, 24, 22, 23, 4.6071f},
                        Case{3, 22, 22, 23, 4.6071f}, Case{4, 24, 24, 25, 4.6071f}}) {
    SCOPED_TRACE(c.type);
    model().initialize("nao" + std::to_string(c.type) + ".xml", c.type);
    EXPECT_EQ(model().robotType, c.type);
    EXPECT_EQ(model().modelFile, "nao" + std::to_string(c.type) + ".xml");
    EXPECT_EQ(model().getNumberOfJoints(), c.joints);
    EXPECT_EQ(model().getNumberOfActualJoints(), c.actual);
    EXPECT_EQ(model().getNumberOfBodyParts(), c.parts);
    EXPECT_NEAR(model().totalMass, c.mass, 1e-5f);
    EXPECT_EQ(model().getRSG(), "nao/nao_hetero.rsg " + std::to_string(c.type));
  }
}

TEST(AgentModelFiles, TextFormOfTheFiles) {
  for (unsigned type = 0; type < 5; ++type) {
    SCOPED_TRACE(type);
    const ResourceData& d = RESOURCES.at("nao" + std::to_string(type) + ".xml");
    std::string text(d.content());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u);
    EXPECT_NE(text.find("<agentmodel name=\"nao\" type=\"humanoid\" rsgfile=\"nao/nao_hetero.rsg " +
                        std::to_string(type) + "\">"),
              std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Read as unsigned char because a signed char would make bytes from 0x80 up negative and let
    // them pass.
    for (unsigned char ch : text) EXPECT_LT(ch, 0x80u);
  }
}

TEST(AgentModelFiles, EveryJointAndAnchorMatchesTheTable) {
  for (unsigned type = 0; type < 5; ++type) {
    SCOPED_TRACE(type);
    model().initialize("nao" + std::to_string(type) + ".xml", type);
    for (int i = 0; i < 23; ++i) {
      BodyPart* p = model().getBodyPart(i);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->getName(), kParts[i]);
      // Ids 21 and 22 are the feet. In type 4 each gives up mass to its toe: 0.177801465 +
      // 0.022198535 = 0.2.
      EXPECT_FLOAT_EQ(p->getMass(), type == 4 && (i == 21 || i == 22) ? 0.177801465f : kMasses[i]);
      EXPECT_EQ(p->kind, 0);
    }
    std::vector<JointRow> rows = jointsOfType(type);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const JointRow& r = rows[i];
      SCOPED_TRACE(r.name);
      Joint* j = model().getJoint(static_cast<int>(i));
      ASSERT_NE(j, nullptr);
      EXPECT_EQ(j->getId(), static_cast<int>(i));
      EXPECT_EQ(j->kind, 1);
      EXPECT_EQ(j->getName(), r.name);
      EXPECT_EQ(j->getPerceptor(), r.perceptor);
      EXPECT_EQ(j->getEffector(), r.effector);
      // The axis is compared in the file's own order; the exchange of coordinates below applies to
      // anchors, not to axes.
      expectVec(j->getAxis(), r.ax, r.ay, r.az);
      EXPECT_FLOAT_EQ(j->getMin(), r.min);
      EXPECT_FLOAT_EQ(j->getMax(), r.max);
      float speed = 6.1395445f;
      if (type == 2 && (i == 10 || i == 11)) speed = 8.80667f;
      if (type == 2 && (i == 12 || i == 13)) speed = 3.47234f;
      EXPECT_FLOAT_EQ(j->getMaxAngVel(), speed);
      // Must come before getAnchor, which inserts an empty entry for a missing index and so could
      // hide the gap.
      ASSERT_EQ(j->anchors.size(), 2u);
      // Stored with the file's two horizontal coordinates exchanged.
      auto a0 = j->getAnchor(0), a1 = j->getAnchor(1);
      EXPECT_EQ(a0.first, r.first.part);
      expectVec(a0.second, r.first.y, r.first.x, r.first.z);
      EXPECT_EQ(a1.first, r.second.part);
      expectVec(a1.second, r.second.y, r.second.x, r.second.z);
      ASSERT_NE(j->child, nullptr);
      EXPECT_EQ(j->child->getName(), r.second.part);
      BodyPart* parent = model().getBodyPart(model().getBodyPartId(r.first.part));
      ASSERT_NE(parent, nullptr);
      // Checks the link from above: the part of the first anchor must list this very joint object,
      // while the joint's child pointer leads on to the second part.
      EXPECT_NE(std::find(parent->joints.begin(), parent->joints.end(), j), parent->joints.end());
    }
  }
}

TEST(AgentModelFiles, ToeJointsByType) {
  model().initialize("nao0.xml", 0);
  // Stored exactly as written: joint 2's first anchor.
  Vector3f a = model().getJoint(2)->getAnchor(0).second;
  EXPECT_FLOAT_EQ(a.x, -0.01f);
  EXPECT_FLOAT_EQ(a.y, 0.055f);
  EXPECT_FLOAT_EQ(a.z, -0.115f);
  // In type 0 the toes are named joints without anchors, child, axis or range, so ids 22 and 23
  // are filled but move nothing.
  for (int id : {22, 23}) {
    Joint* toe = model().getJoint(id);
    ASSERT_NE(toe, nullptr);
    EXPECT_EQ(toe->getName(), id == 22 ? "lleg7" : "rleg7");
    EXPECT_EQ(toe->getPerceptor(), id == 22 ? "llj7" : "rlj7");
    EXPECT_EQ(toe->getEffector(), id == 22 ? "lle7" : "rle7");
    EXPECT_EQ(toe->getMin(), 0);
    EXPECT_EQ(toe->getMax(), 0);
    expectVec(toe->getAxis(), 0, 0, 0);
    EXPECT_TRUE(toe->anchors.empty());
    EXPECT_EQ(toe->child, nullptr);
  }
  // Ids out of range give null; 24 is one past the last joint and 23 one past the last part.
  EXPECT_EQ(model().getJoint(-1), nullptr);
  EXPECT_EQ(model().getJoint(24), nullptr);
  EXPECT_EQ(model().getBodyPart(23), nullptr);

  model().initialize("nao1.xml", 1);
  // This id was valid under type 0. Type 1 ends at 21, and the earlier toe joint must not linger.
  EXPECT_EQ(model().getJoint(22), nullptr);

  model().initialize("nao4.xml", 4);
  EXPECT_EQ(model().getBodyPart(23)->getName(), "ltoe");
  EXPECT_EQ(model().getBodyPart(24)->getName(), "rtoe");
  EXPECT_FLOAT_EQ(model().getBodyPart(24)->getMass(), 0.022198535f);
  for (int id : {22, 23}) {
    Joint* toe = model().getJoint(id);
    expectVec(toe->getAxis(), 0, -1, 0);
    EXPECT_EQ(toe->getMin(), -1);
    EXPECT_EQ(toe->getMax(), 70);
    EXPECT_EQ(toe->getAnchor(0).first, id == 22 ? "lfoot" : "rfoot");
    // The toe hinges at the front edge of the foot part, 0.005 above the toe's centre.
    expectVec(toe->getAnchor(0).second, 0.062241172f, 0, -0.01f);
    // With the toe at angle zero its centre lies 0.062241172 + 0.017758828 = 0.08 ahead of the
    // foot's and 0.01 - 0.005 = 0.005 below it.
    expectVec(toe->getAnchor(1).second, -0.017758828f, 0, -0.005f);
    EXPECT_EQ(toe->child, model().getBodyPart(id + 1));
  }
}

TEST(AgentModelFiles, NameLookupsInsertNothing) {
  model().initialize("nao0.xml", 0);
  EXPECT_EQ(model().getHingeJointId("hj1"), 0);
  EXPECT_EQ(model().getHingeJointId("rlj6"), 13);
  EXPECT_EQ(model().getBodyPartId("torso"), 2);
  // Sizes are taken before the failing lookups and compared after them. Searching with a map's
  // operator[] would add the unknown name with id 0, and a later search would then find joint 0 or
  // the head.
  const std::size_t joints = model().m_jointIdsByPerceptor.size(), parts = model().m_bodyPartIds.size();
  EXPECT_EQ(model().getHingeJointId("xyz"), -1);
  EXPECT_EQ(model().getBodyPartId("tail"), -1);
  EXPECT_EQ(model().m_jointIdsByPerceptor.size(), joints);
  EXPECT_EQ(model().m_bodyPartIds.size(), parts);

  model().getJoint(3)->setAngle(12.5f);
  // The posture is indexed by joint id and includes the toe entries, hence 24 values for type 0.
  std::vector<float> posture = model().saveCurrentPosture();
  ASSERT_EQ(posture.size(), 24u);
  EXPECT_EQ(posture[3], 12.5f);
  EXPECT_EQ(posture[0], 0.0f);
}

// ---------------------------------------------------------------- reader failures

namespace {

// Builds a one-file set to hand to initialize; the key must equal the file name requested there.
// The size counts the terminating zero byte.
ResourceMap mapWith(const char* key, const char* text) {
  ResourceMap files;
  files[key] = ResourceData{text, std::strlen(text) + 1};
  return files;
}

void readDocument(const char* text) {
  model().initialize("bad.xml", 0, mapWith("bad.xml", text));
}

}  // namespace

// Each statement runs in a child process that must exit with code 1 and print a matching message,
// so the model in the test process stays as it was. The patterns are regular expressions, hence
// the escaped parentheses.
TEST(AgentModelFilesDeathTest, MissingAndBrokenFilesEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(model().initialize("nao5.xml", 5), testing::ExitedWithCode(1), "Missing robot file \\(nao5.xml\\)!");
  EXPECT_EXIT(readDocument("<agentmodel rsgfile=\"x\"><bodypart name=\"a\""), testing::ExitedWithCode(1),
              "Invalid robot file \\(bad.xml\\): the document does not parse");
  EXPECT_EXIT(readDocument("<model rsgfile=\"x\"/>"), testing::ExitedWithCode(1),
              "Invalid robot file \\(bad.xml\\): the root element is not agentmodel");
  EXPECT_EXIT(readDocument("<agentmodel name=\"nao\"/>"), testing::ExitedWithCode(1),
              "Invalid robot file \\(bad.xml\\): the root has no rsgfile attribute");
  EXPECT_EXIT(readDocument("<agentmodel rsgfile=\"x\"><bodypart name=\"head\" mass=\"1\"/>"
                           "<joint name=\"j\"><anchor index=\"0\" part=\"head\"/>"
                           "<anchor index=\"1\" part=\"tail\"/></joint></agentmodel>"),
              testing::ExitedWithCode(1), "Invalid robot file \\(bad.xml\\): joint j names the undeclared part 'tail'");
  // head -> a -> b -> head
  EXPECT_EXIT(readDocument("<agentmodel rsgfile=\"x\"><bodypart name=\"head\"/><bodypart name=\"a\"/>"
                           "<bodypart name=\"b\"/>"
                           "<joint name=\"j0\"><anchor index=\"0\" part=\"head\"/><anchor index=\"1\" part=\"a\"/></joint>"
                           "<joint name=\"j1\"><anchor index=\"0\" part=\"a\"/><anchor index=\"1\" part=\"b\"/></joint>"
                           "<joint name=\"j2\"><anchor index=\"0\" part=\"b\"/><anchor index=\"1\" part=\"head\"/></joint>"
                           "</agentmodel>"),
              testing::ExitedWithCode(1), "Invalid robot file \\(bad.xml\\): the joints form a cycle");
  // No cycle here, but a has two parent joints. In the cycle above each part is the child of
  // exactly one joint, so neither check can replace the other.
  EXPECT_EXIT(readDocument("<agentmodel rsgfile=\"x\"><bodypart name=\"head\"/><bodypart name=\"a\"/>"
                           "<joint name=\"j0\"><anchor index=\"0\" part=\"head\"/><anchor index=\"1\" part=\"a\"/></joint>"
                           "<joint name=\"j1\"><anchor index=\"0\" part=\"head\"/><anchor index=\"1\" part=\"a\"/></joint>"
                           "</agentmodel>"),
              testing::ExitedWithCode(1), "Invalid robot file \\(bad.xml\\): part a is the child of more than one joint");
}

TEST(AgentModelFiles, ReaderDetails) {
  // Direct children only, attributes in any order, missing numbers read as 0,
  // internal entities substituted, and a second initialize replaces the tree.
  model().initialize("nao0.xml", 0);
  // The entity gives the head a mass of 0.5, the mass "x" reads as 0, and the part inside group is
  // skipped. Leading blanks, a plus sign and an exponent are accepted, so " 1e0" is 1. Reading
  // "-0,5" stops at the comma and leaves minus zero.
  const char* doc =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE agentmodel [<!ENTITY m \"0.5\">]>\n"
      "<agentmodel rsgfile=\"scene 9\"><!-- c -->"
      "<bodypart mass=\"&m;\" name=\"head\"/><bodypart name=\"leg\" mass=\"x\"/>"
      "<group><bodypart name=\"hidden\" mass=\"7\"/></group>"
      "<joint perceptor=\"p\" xaxis=\" 1e0\" max=\"+2.5\">"
      "<anchor index=\" 1\" part=\"head\" x=\"1\" y=\"2\" z=\"3\"/><anchor part=\"leg\" x=\"-0,5\"/></joint>"
      "</agentmodel>";
  model().initialize("doc.xml", 3, mapWith("doc.xml", doc));
  EXPECT_EQ(model().getRSG(), "scene 9");
  EXPECT_EQ(model().robotType, 3u);
  ASSERT_EQ(model().getNumberOfBodyParts(), 2);
  EXPECT_FLOAT_EQ(model().totalMass, 0.5f);
  EXPECT_EQ(model().getBodyPart(1)->getMass(), 0.0f);
  ASSERT_EQ(model().getNumberOfJoints(), 1);
  Joint* j = model().getJoint(0);
  EXPECT_EQ(j->getName(), "");
  EXPECT_EQ(j->getEffector(), "");
  expectVec(j->getAxis(), 1, 0, 0);
  EXPECT_EQ(j->getMin(), 0.0f);
  EXPECT_EQ(j->getMax(), 2.5f);
  // The first anchor element makes the parent whatever its index says.
  EXPECT_EQ(model().getBodyPart(0)->joints.size(), 1u);
  // The head is the parent although its index is 1; the leg anchor has no index, is stored under 0
  // and still makes the child.
  EXPECT_EQ(j->child, model().getBodyPart(1));
  expectVec(j->getAnchor(1).second, 2, 1, 3);
  expectVec(j->getAnchor(0).second, 0, -0.0f, 0);
  // hj1 came from nao0.xml, so the name lookup was replaced along with the tree.
  EXPECT_EQ(model().getHingeJointId("hj1"), -1);
}

// ---------------------------------------------------------------- joints

TEST(JointTest, AngleRatesAndClamp) {
  Joint j(0, "head1", "hj1", "he1", 0, 0, -1, -120, 120, 6.1395445f);
  // 1.1459156 degrees are 0.02 radians; over a cycle of 0.02 s that is 1 rad/s, and from rest an
  // acceleration of 1 / 0.02 = 50.
  j.setAngle(1.1459156f);
  EXPECT_NEAR(j.getAngVel(), 1.0f, 1e-5f);
  EXPECT_NEAR(j.getAngAcc(), 50.0f, 1e-3f);
  // The same angle again means no movement: the rate drops from 1 to 0, giving -50. Each call
  // counts as one cycle, so an extra call distorts both values.
  j.setAngle(1.1459156f);
  EXPECT_EQ(j.getAngVel(), 0.0f);
  EXPECT_NEAR(j.getAngAcc(), -50.0f, 1e-3f);
  EXPECT_EQ(j.getAngle(), 1.1459156f);

  EXPECT_EQ(j.validAngleClosestTo(130), 120);
  EXPECT_EQ(j.validAngleClosestTo(-130), -120);
  EXPECT_EQ(j.validAngleClosestTo(5), 5);
  // Not-a-number passes through the clamp, so a caller can't rely on the result lying within the
  // limits.
  EXPECT_TRUE(std::isnan(j.validAngleClosestTo(std::nanf(""))));

  // Unlike the name lookups, reading a missing anchor inserts an empty one.
  auto missing = j.getAnchor(4);
  EXPECT_EQ(missing.first, "");
  EXPECT_EQ(j.anchors.count(4), 1u);
  // Replaces that empty entry and keeps the coordinates in the order given; the exchange of x and
  // y belongs to reading the file.
  j.setAnchor(4, "neck", Vector3f(1, 2, 3));
  EXPECT_EQ(j.getAnchor(4).first, "neck");
  expectVec(j.getAnchor(4).second, 1, 2, 3);
}

TEST(AgentModelFilesDeathTest, ExternalEntitiesAreNeverLoaded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The entity file would declare the mass; refused, the mass entity stays undeclared.
  const std::string path = testing::TempDir() + "robot_entities.ent";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<!ENTITY m \"7\">\n", f);
  std::fclose(f);
  // The reference %p; asks the parser to pull in the external file. Were it loaded, m would be 7,
  // the document would parse and the expected exit would not happen.
  const std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE agentmodel [<!ENTITY % p SYSTEM \"file://" + path +
                          "\"> %p;]>\n<agentmodel rsgfile=\"s\"><bodypart name=\"head\" mass=\"&m;\"/></agentmodel>\n";
  EXPECT_EXIT(model().initialize("ent.xml", 0, mapWith("ent.xml", doc.c_str())), testing::ExitedWithCode(1),
              "Invalid robot file \\(ent.xml\\): the document does not parse");
  std::remove(path.c_str());
}
