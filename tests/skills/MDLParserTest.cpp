/*
 * Follows a behaviour file from its XML text to a finished Behavior object. MDLParser looks up the
 * key in a resource map, picks the class from the root's type attribute and hands back a new
 * object; the class's own parse then checks the type again. Broken input ends the process with
 * exit code 1 and a message on stderr, so those cases run as death tests that match the wording.
 * The last test goes below the factory and checks how XmlDocumentReader treats entities.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "geometry/Resources.h"
#include "skills/CPGBehavior.h"
#include "skills/MDLParser.h"
#include "skills/SlotBehavior.h"
#include "skills/StepBehavior.h"
#include "skills/XmlDocumentReader.h"
#include "SkillsFixture.h"

namespace {

using skills_test::SkillsTest;

class Factory : public SkillsTest {};

// The factory returns a raw pointer that the caller owns, so it is wrapped at once.
std::unique_ptr<Behavior> load(const std::string& key) { return std::unique_ptr<Behavior>(MDLParser::parse(key, true)); }

TEST_F(Factory, TypeTableBuildsThreeClasses) {
  struct Case {
    const char* key;
    const char* cls;
    float expedite;
    bool sine;
  } cases[] = {
      {"behaviours/Keyframe.xml", "slot", 0, false},
      {"behaviours/Expedite.xml", "slot", 0.02f, false},
      {"behaviours/Expedite2.xml", "slot", 0.02f, true},
      {"behaviours/Step.xml", "step", 0, false},
      {"behaviours/Cpg.xml", "cpg", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto b = load(c.key);
    ASSERT_TRUE(b);
    auto* slot = dynamic_cast<SlotBehavior*>(b.get());
    EXPECT_EQ(slot != nullptr, std::string(c.cls) == "slot");
    EXPECT_EQ(dynamic_cast<StepBehavior*>(b.get()) != nullptr, std::string(c.cls) == "step");
    EXPECT_EQ(dynamic_cast<CPGBehavior*>(b.get()) != nullptr, std::string(c.cls) == "cpg");
    // Both expedite types build a SlotBehavior and share the 0.02 expedite time; only the sine
    // correction tells them apart.
    if (slot != nullptr) {
      EXPECT_FLOAT_EQ(slot->getExpediteTime(), c.expedite);
      EXPECT_EQ(slot->getSineCorrection(), c.sine);
    }
  }
  EXPECT_EQ(load("behaviours/Cpg.xml")->getName(), "CpgFixture");
}

TEST_F(Factory, EntitiesAndColonAttributesAreRead) {
  testing::internal::CaptureStderr();
  auto b = load("behaviours/Keyframe.xml");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no libxml2 namespace warnings
  auto* slot = dynamic_cast<SlotBehavior*>(b.get());
  ASSERT_NE(slot, nullptr);
  const auto& s0 = slot->getSlots().at(0);
  EXPECT_EQ(s0.moves.at(0).first, 7);  // &rleg3;
  EXPECT_EQ(s0.moves.at(1).first, 6);  // &lleg3;
  ASSERT_EQ(s0.preconditions.size(), 2u);
  // The colon stays part of the attribute name, so the condition and its comparison arrive as one
  // string with the limit beside it.
  EXPECT_EQ(s0.preconditions[0].first, "incl_front:gt");
  EXPECT_FLOAT_EQ(s0.preconditions[0].second[0], 134);
}

TEST_F(Factory, TwoParsesOfOneKeyAreIndependent) {
  auto a = load("behaviours/Keyframe.xml");
  auto b = load("behaviours/Keyframe.xml");
  EXPECT_NE(a.get(), b.get());
  a->setVar("x", 3);
  // The second argument is the default for an unset variable; getting -1 back shows that the value
  // set on the first object did not reach the second.
  EXPECT_EQ(b->getVar("x", -1), -1);
  dynamic_cast<SlotBehavior&>(*a).changeDelta(0, 2);
  EXPECT_FLOAT_EQ(dynamic_cast<SlotBehavior&>(*b).getSlots()[0].delta, 0.3f);
}

using FactoryDeathTest = Factory;

TEST_F(FactoryDeathTest, MissingKeyKeepsItsMessage) {
  EXPECT_EXIT(MDLParser::parse("movs/none.xml", true), testing::ExitedWithCode(1),
              "^Missing behaviour file \\(movs/none.xml\\)!\n$");
  // Robot types 1 and 3 have no motion folders.
  ResourceMap withoutType1;
  // This map holds a single type 0 key that borrows the content of the keyframe fixture. Asking it
  // for the type 1 path must fail instead of falling back to the type 0 file.
  withoutType1.emplace("movs/type0/getup/GetupFront.xml", RESOURCES.at("behaviours/Keyframe.xml"));
  EXPECT_EXIT(MDLParser::parse(withoutType1, "movs/type1/getup/GetupFront.xml", false), testing::ExitedWithCode(1),
              "^Missing behaviour file \\(movs/type1/getup/GetupFront.xml\\)!\n$");
  std::unique_ptr<Behavior> ok(MDLParser::parse(withoutType1, "movs/type0/getup/GetupFront.xml", false));
  // The name comes from the XML, not from the key, so the borrowed fixture still reports its own.
  EXPECT_EQ(ok->getName(), "KeyframeFixture");
}

TEST_F(FactoryDeathTest, StructuralErrorsAreReported) {
  const char* cases[][2] = {
      {"WrongRoot", "root element is not <behavior>"},
      {"NoName", "no \"name\" attribute"},
      {"NoType", "no \"type\" attribute"},
      {"UnknownType", "unknown type \"DanceBehavior\""},
      {"WrongCaseType", "unknown type \"slotBehavior\""},
      {"Unparseable", "not readable as XML \\(line [0-9]+: .+\\)"},
  };
  for (const auto& c : cases) {
    std::string key = std::string("behaviours/") + c[0] + ".xml";
    SCOPED_TRACE(key);
    // The second column is inserted into a regular expression, which lets the unparseable case
    // accept any line number and parser text. The anchors allow nothing else on stderr.
    EXPECT_EXIT(MDLParser::parse(key, true), testing::ExitedWithCode(1),
                "^Invalid behaviour file \\(" + key + "\\): " + c[1] + "\n$");
  }
}

TEST_F(FactoryDeathTest, ReadersRejectAnotherType) {
  auto cpg = skills_test::docFromText("<behavior name='n' type='CPGBehavior'/>");
  auto slot = skills_test::docFromText("<behavior name='n' type='SlotBehavior'/>");
  // The reader's own words first, then the file and the reason.
  const std::string wrongType = "Behaviour file \\(unnamed\\): root type not read by this behaviour\n$";
  // Calling parse directly bypasses the factory's choice of class, which is how a mismatched
  // document can reach a reader. Two lines are expected in a fixed order: the class's own message,
  // then the file and the reason.
  EXPECT_EXIT(SlotBehavior().parse(cpg.get(), true), testing::ExitedWithCode(1),
              "^D1, skills/SlotBehavior\\(90\\): Invalid file type CPGBehavior\n" + wrongType);
  EXPECT_EXIT(StepBehavior().parse(slot.get()), testing::ExitedWithCode(1),
              "^D1, skills/StepBehavior\\(39\\): Invalid file type SlotBehavior\n" + wrongType);
  EXPECT_EXIT(CPGBehavior().parse(slot.get()), testing::ExitedWithCode(1),
              "^D1, skills/CPGBehavior\\(49\\): Invalid file type SlotBehavior\n" + wrongType);
  // Without a document there is no type to name, so only the second line appears.
  EXPECT_EXIT(SlotBehavior().parse(nullptr, true), testing::ExitedWithCode(1),
              "^Behaviour file \\(unnamed\\): no document\n$");
  // A document read from the data map carries its key.
  std::string error;
  const std::string text = "<behavior name='n' type='SlotBehavior'/>";
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> keyed(
      XmlDocumentReader::readMemory(text.data(), text.size(), error, "movs/some/Kick.xml"), xmlFreeDoc);
  // There is no leading anchor here, because the class's own line comes before the part being
  // matched.
  EXPECT_EXIT(CPGBehavior().parse(keyed.get()), testing::ExitedWithCode(1),
              "Behaviour file movs/some/Kick.xml: root type not read by this behaviour\n$");
}

TEST(XmlDocumentReader, ExternalEntitiesAreNeverLoaded) {
  std::string path = testing::TempDir() + "behave_marker.txt";
  {
    // The inner scope closes the stream, so the marker is on disk before the parser could try to
    // read it.
    std::ofstream out(path);
    out << "MARKER-7319";
  }
  std::string text = "<?xml version='1.0'?>\n<!DOCTYPE behavior [\n<!ENTITY secret SYSTEM 'file://" + path +
                     "'>\n<!ENTITY joint '7'>\n]>\n<behavior name='&joint;'><delta>&secret;</delta></behavior>";
  std::string error;
  xmlDoc* doc = XmlDocumentReader::readMemory(text.data(), text.size(), error);
  // Refusing the document and returning it without the file's text are both accepted; what matters
  // is that the marker never shows up in the content.
  if (doc != nullptr) {
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
    std::string all = reinterpret_cast<const char*>(content);
    xmlFree(content);
    EXPECT_EQ(all.find("MARKER"), std::string::npos);
    xmlFreeDoc(doc);
  }
  std::remove(path.c_str());

  // Entities defined inside the document must still expand, as the behaviour files use them for
  // joint numbers such as &rleg3;.
  auto doc2 = skills_test::docFromText("<!DOCTYPE a [<!ENTITY j '7'>]><a n='&j;'/>");
  xmlChar* v = xmlGetProp(xmlDocGetRootElement(doc2.get()), BAD_CAST "n");
  EXPECT_STREQ(reinterpret_cast<const char*>(v), "7");
  xmlFree(v);
}

}  // namespace
