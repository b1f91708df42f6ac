/*
 * Parses a small Latin-1 fixture with libxml2 and checks how XMLNode reads names, attributes and
 * content, searches for elements and steps through siblings. The document is parsed afresh for
 * each test, and the root wrapper is built from a pointer into that tree, so nodes are meant to be
 * used only while the document lives. A default-constructed XMLNode stands for "no node": failed
 * searches compare equal to it, and it ends the sibling walk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/Resources.h"
#include "geometry/XMLNode.h"

namespace {

// Lets unique_ptr release the whole tree through xmlFreeDoc; a plain delete would not free the
// nodes libxml2 allocated.
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

class XMLNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ResourceData& data = agent::res->at("fixtures/entity-latin1.xml");
    // xmlReadDoc takes no length and reads up to a zero byte, so the resource data must be
    // zero-terminated. The null encoding leaves the choice to the XML declaration.
    doc.reset(xmlReadDoc(reinterpret_cast<const xmlChar*>(data.data()), nullptr, nullptr, XMLNode::PARSE_OPTIONS));
    ASSERT_TRUE(doc);
    root = XMLNode(xmlDocGetRootElement(doc.get()));
  }
  std::unique_ptr<xmlDoc, DocFree> doc;
  XMLNode root;
};

TEST_F(XMLNodeTest, EntitiesAreSubstitutedAndLatin1BecomesUtf8) {
  EXPECT_EQ(root.getName(), "a");
  EXPECT_EQ(root.getAttributeValue("name"), "caf\xc3\xa9");
  std::vector<XMLNode> bs;
  ASSERT_EQ(root.findAllLocal("b", bs), 2);
  EXPECT_EQ(bs[1].getAttributeValue("id"), "7");
  EXPECT_EQ(bs[1].getContent(), "gr\xc3\xbc\xc3\x9f");
}

TEST_F(XMLNodeTest, Searches) {
  XMLNode c = root.findFirstDeep("c");
  ASSERT_FALSE(c == XMLNode());
  XMLNode inner = c.findFirstLocal("b");
  XMLNode first = root.findFirstLocal("b");
  EXPECT_EQ(first.getAttributeValue("id"), "1");
  EXPECT_TRUE(root.findFirstLocal("d") == XMLNode());
  EXPECT_TRUE(root.findFirstDeep("a") == XMLNode());  // never the node itself

  // Starting with one entry shows that findAllDeep appends: 3 matches make 4 entries, in document
  // order, with the nested b between its two outer namesakes.
  std::vector<XMLNode> found = {root};
  ASSERT_EQ(root.findAllDeep("b", found), 3);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_TRUE(found[0] == root);
  EXPECT_EQ(found[1].getAttributeValue("id"), "1");
  EXPECT_TRUE(found[2] == inner);
  EXPECT_EQ(found[3].getAttributeValue("id"), "7");

  std::vector<XMLNode> none;
  EXPECT_EQ(inner.findAllLocal("b", none), 0);
  EXPECT_TRUE(none.empty());
  // Comment nodes take part under libxml2's own name for them.
  EXPECT_FALSE(root.findFirstLocal("comment") == XMLNode());
}

TEST_F(XMLNodeTest, SiblingWalkAndIdentity) {
  std::vector<std::string> names;
  XMLNode n = root.getChildren();
  for (; !(n == XMLNode()); n = n.getNext()) names.push_back(n.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "comment", "b"}));
  XMLNode a(root.node), b(root.node);
  EXPECT_TRUE(a == b);
  std::vector<XMLNode> bs;
  root.findAllLocal("b", bs);
  EXPECT_FALSE(bs[0] == bs[1]);
}

TEST_F(XMLNodeTest, Attributes) {
  XMLNode b = root.findFirstLocal("b");
  EXPECT_FALSE(b.hasAttribute("missing"));
  EXPECT_EQ(b.getAttributeValue("missing"), "");
  struct Case {
    const char* attr;
    float value;
    int index;
  } cases[] = {{"ref", 9, 3}, {"angle", -12.5f, -1}, {"lone", 9, 0}, {"bad", 0, -1}, {"missing", 9, -1}};
  for (const auto& c : cases) {
    float value = 9;
    int index = -1;
    b.parseAttribute(c.attr, value, index);
    EXPECT_EQ(value, c.value) << c.attr;
    EXPECT_EQ(index, c.index) << c.attr;
  }
}

}  // namespace
