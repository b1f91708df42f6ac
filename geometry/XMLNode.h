#ifndef GEOMETRY_XMLNODE_H
#define GEOMETRY_XMLNODE_H

#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

// A non-owning handle on one node of a libxml2 document. It is valid only
// while the document that holds the node lives.
class XMLNode {
 public:
  // Options for reading our embedded documents: their internal entities are
  // substituted, and no document may make the parser reach the network.
  static const int PARSE_OPTIONS = XML_PARSE_NOENT | XML_PARSE_NONET;

  XMLNode() : node(nullptr) {}
  XMLNode(xmlNode* n) : node(n) {}
  XMLNode(const XMLNode& o) : node(o.node) {}
  XMLNode& operator=(const XMLNode& o) {
    node = o.node;
    return *this;
  }
  ~XMLNode() {}

  bool operator==(const XMLNode& o) const { return node == o.node; }

  XMLNode getNext() const;
  XMLNode getChildren() const;
  std::string getName() const;
  bool hasAttribute(const std::string& name) const;
  // The empty string when the attribute is missing.
  std::string getAttributeValue(const std::string& name) const;
  // "p<n>" stores n in index (a parameter reference); anything else is read
  // as a number into value. A missing attribute changes neither.
  void parseAttribute(const std::string& name, float& value, int& index) const;
  std::string getContent() const;

  XMLNode findFirstLocal(const std::string& name) const;
  // Depth-first, pre-order; the node itself is never a candidate.
  XMLNode findFirstDeep(const std::string& name) const;
  // Both append without clearing found and return the number appended.
  int findAllLocal(const std::string& name, std::vector<XMLNode>& found) const;
  // Matches below a child come before the child itself.
  int findAllDeep(const std::string& name, std::vector<XMLNode>& found) const;

  xmlNode* node;
};

#endif
