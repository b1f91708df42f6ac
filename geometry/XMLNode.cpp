/*
 * Wraps libxml2 tree access in handles that walk the child and sibling links, and copies text into
 * std::string so that no library buffer escapes. The searches return an empty handle when nothing
 * matches. Callers must test its node first, because the other methods dereference it unchecked.
 */
#include "geometry/XMLNode.h"

#include <cstdlib>

namespace {
// Borrows the string's buffer, so the result is valid only while s lives unchanged.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string nameOf(const xmlNode* n) { return n->name ? reinterpret_cast<const char*>(n->name) : std::string(); }
}  // namespace

XMLNode XMLNode::getNext() const { return XMLNode(node->next); }

XMLNode XMLNode::getChildren() const { return XMLNode(node->children); }

std::string XMLNode::getName() const { return nameOf(node); }

bool XMLNode::hasAttribute(const std::string& name) const { return xmlHasProp(node, X(name)) != nullptr; }

std::string XMLNode::getAttributeValue(const std::string& name) const {
  xmlChar* v = xmlGetProp(node, X(name));
  if (!v) return std::string();
  std::string s(reinterpret_cast<const char*>(v));
  // xmlGetProp returns an allocated copy, which must be released with xmlFree once s holds the
  // text.
  xmlFree(v);
  return s;
}

void XMLNode::parseAttribute(const std::string& name, float& value, int& index) const {
  if (!hasAttribute(name)) return;
  std::string text = getAttributeValue(name);
  // "p3" sets index to 3 and leaves value alone; "1.5" sets only value. Text that does not parse
  // gives 0.
  if (!text.empty() && text[0] == 'p')
    index = static_cast<int>(std::strtol(text.c_str() + 1, nullptr, 10));
  else
    value = static_cast<float>(std::strtod(text.c_str(), nullptr));
}

std::string XMLNode::getContent() const {
  // Includes the text of all nested nodes, again as a buffer to free.
  xmlChar* c = xmlNodeGetContent(node);
  if (!c) return std::string();
  std::string s(reinterpret_cast<const char*>(c));
  xmlFree(c);
  return s;
}

XMLNode XMLNode::findFirstLocal(const std::string& name) const {
  for (xmlNode* c = node->children; c; c = c->next)
    if (nameOf(c) == name) return XMLNode(c);
  return XMLNode();
}

XMLNode XMLNode::findFirstDeep(const std::string& name) const {
  for (xmlNode* c = node->children; c; c = c->next) {
    if (nameOf(c) == name) return XMLNode(c);
    // Searches the child's whole subtree before its next sibling, recursing once per level.
    XMLNode below = XMLNode(c).findFirstDeep(name);
    if (below.node) return below;
  }
  return XMLNode();
}

int XMLNode::findAllLocal(const std::string& name, std::vector<XMLNode>& found) const {
  int n = 0;
  for (xmlNode* c = node->children; c; c = c->next)
    if (nameOf(c) == name) {
      found.push_back(XMLNode(c));
      ++n;
    }
  return n;
}

int XMLNode::findAllDeep(const std::string& name, std::vector<XMLNode>& found) const {
  int n = 0;
  for (xmlNode* c = node->children; c; c = c->next) {
    // Recursing first puts inner matches ahead of the outer one that encloses them.
    n += XMLNode(c).findAllDeep(name, found);
    if (nameOf(c) == name) {
      found.push_back(XMLNode(c));
      ++n;
    }
  }
  return n;
}
