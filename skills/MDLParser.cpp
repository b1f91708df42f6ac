/*
 * Looks up a behaviour file in a resource map, checks the XML root and lets the class chosen by
 * the type attribute read the document. A failed check prints to stderr and exits, so callers need
 * no null test on the result.
 */
#include "skills/MDLParser.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>

#include "geometry/XMLNode.h"
#include "skills/CPGBehavior.h"
#include "skills/SlotBehavior.h"
#include "skills/StepBehavior.h"
#include "skills/XmlDocumentReader.h"

void fatalErrorInFile(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "Invalid behaviour file (%s): %s\n", file.c_str(), message.c_str());
  std::exit(1);
}

Behavior* MDLParser::parse(const std::string& file, bool flag) { return parse(*agent::res, file, flag); }

Behavior* MDLParser::parse(const ResourceMap& data, const std::string& file, bool flag) {
  auto found = data.find(file);
  if (found == data.end()) {
    std::fprintf(stderr, "Missing behaviour file (%s)!\n", file.c_str());
    std::exit(1);
  }

  std::string error;
  xmlDocPtr doc = XmlDocumentReader::readMemory(found->second.data(), found->second.size(), error, file);
  if (doc == nullptr) fatalErrorInFile(file, "not readable as XML (" + error + ")");
  XMLNode root(xmlDocGetRootElement(doc));
  // xmlDocGetRootElement gives null for a document without a root, which has to be caught before
  // the name and attributes are read.
  if (root == XMLNode()) fatalErrorInFile(file, "no root element");
  if (root.getName() != "behavior") fatalErrorInFile(file, "root element is not <behavior>");
  if (!root.hasAttribute("name")) fatalErrorInFile(file, "no \"name\" attribute");
  if (!root.hasAttribute("type")) fatalErrorInFile(file, "no \"type\" attribute");

  std::string type = root.getAttributeValue("type");
  Behavior* behavior = nullptr;
  if (type == "CPGBehavior") {
    auto* cpg = new CPGBehavior();
    cpg->parse(doc);
    behavior = cpg;
  } else if (type == "StepBehavior") {
    auto* step = new StepBehavior();
    step->parse(doc);
    behavior = step;
  } else if (type == "SlotBehavior" || type == "ExpediteSlotBehavior" || type == "ExpediteSlotBehavior2") {
    // Three type names share this reader, the only one that receives flag.
    auto* slot = new SlotBehavior();
    slot->parse(doc, flag);
    behavior = slot;
  } else {
    fatalErrorInFile(file, "unknown type \"" + type + "\"");
  }
  // The tree is released here, so a behaviour has to copy what it needs during its own parse().
  xmlFreeDoc(doc);
  return behavior;
}
