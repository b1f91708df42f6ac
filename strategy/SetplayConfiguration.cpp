/*
 * Loads a set play's tunable numbers from two embedded XML documents and checks them against what
 * the code expects. The constructor reads the declaration, which names the parameters, their value
 * counts and the players. The owner then confirms these through the expect methods, which strike
 * entries off the unchecked lists, and calls loadParameters(), which refuses to go on while
 * entries remain and then fills in the values from the definition. A mismatch throws
 * std::runtime_error, whereas an absent document ends the program.
 */
#include "strategy/SetplayConfiguration.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "geometry/Resources.h"

std::string SetplayConfiguration::highLevelSkillToOptimize;

namespace {

const char* const codeMismatch = ": mismatch between code and data files.";
const char* const definitionMismatch = ": mismatch between declaration and definition.";

bool isElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Text of the element's first child; false when there is none.
bool firstChildText(const xmlNode* node, std::string& text) {
  // Only the first child counts: an element there has no content of its own, so it is treated as
  // missing text.
  if (node->children == nullptr || node->children->content == nullptr) return false;
  text = reinterpret_cast<const char*>(node->children->content);
  return !text.empty();
}

bool attribute(xmlNode* node, const char* name, std::string& value) {
  // xmlGetProp() returns an allocated copy, or null when the attribute is absent; the copy must go
  // back through xmlFree().
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (v == nullptr) return false;
  value = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return true;
}

// Leading decimal integer of the text; false when it has none.
bool leadingInteger(const std::string& text, long& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol() sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number. "12abc" gives 12; "abc" fails because end stays at begin.
  errno = 0;
  value = std::strtol(begin, &end, 10);
  return end != begin && errno == 0;
}

}  // namespace

SetplayConfiguration::SetplayConfiguration(const std::string& name)
    : configurationName(name),
      declarationFile("setplays/declaration/" + name + ".xml"),
      definitionFile("setplays/definition/" + name + ".xml") {
  xmlDoc* doc = readDocument(declarationFile, "Missing setplay declaration file (%s)!\n");
  // The document is a raw pointer and the parser throws on bad input, so it is freed on both
  // paths.
  try {
    parseDeclarationElements(xmlDocGetRootElement(doc));
  } catch (...) {
    xmlFreeDoc(doc);
    throw;
  }
  xmlFreeDoc(doc);
  // Has to follow the parse, which fills in both arguments.
  reward = SetplayReward::getSetplayReward(rewardName, rewardParameters);
}

SetplayConfiguration::~SetplayConfiguration() = default;

// Returns a document that the caller must free and that is certain to have a root element.
xmlDoc* SetplayConfiguration::readDocument(const std::string& file, const char* missingFormat) {
  xmlCheckVersion(20904);
  auto it = agent::res->find(file);
  if (it == agent::res->end()) {
    std::fprintf(stderr, missingFormat, file.c_str());
    std::exit(1);
  }
  const std::string_view bytes = it->second.content();
  // Embedded bytes only; entities substituted, never fetched from the network.
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.c_str(), nullptr,
                              XML_PARSE_NOENT | XML_PARSE_NONET);
  if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr) {
    // The caller never receives this document, so it is released here before fail() throws.
    if (doc != nullptr) xmlFreeDoc(doc);
    fail(file, ": no xml root");
  }
  return doc;
}

void SetplayConfiguration::fail(const std::string& file, const std::string& what) const {
  throw std::runtime_error(file + what);
}

// Walks a node, its later siblings and everything beneath them, so the elements are recognised at
// any depth. Order hardly matters here, as each element carries its own data.
void SetplayConfiguration::parseDeclarationElements(xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    parseDeclarationElements(node->children);
    if (node->type != XML_ELEMENT_NODE) continue;
    if (isElement(node, "Name")) {
      if (!firstChildText(node, declaredName)) fail(declarationFile, ": missing Name text");
    } else if (isElement(node, "Reward")) {
      if (!firstChildText(node, rewardName)) fail(declarationFile, ": missing Reward text");
    } else if (isElement(node, "Parameter")) {
      std::string name, countText;
      long count = 0;
      if (!attribute(node, "Name", name) || name.empty()) fail(declarationFile, ": missing Parameter Name");
      // A negative count is refused before the cast to unsigned, which would turn -1 into a huge
      // size.
      if (!attribute(node, "Count", countText) || !leadingInteger(countText, count) || count < 0)
        fail(declarationFile, ": missing Parameter Count");
      setParameters(name, static_cast<unsigned>(count));
    } else if (isElement(node, "Tovarians3D")) {
      std::string text;
      long number = 0;
      if (!attribute(node, "Number", text) || !leadingInteger(text, number))
        fail(declarationFile, ": missing Tovarians3D Number");
      uncheckedPlayers.push_back(static_cast<int>(number));
    } else if (isElement(node, "RewardParameter")) {
      std::string name, value;
      if (!attribute(node, "Name", name) || !attribute(node, "Value", value))
        fail(declarationFile, ": missing RewardParameter Name or Value");
      rewardParameters[name] = value;
    }
  }
}

void SetplayConfiguration::expectName(const std::string& name) {
  if (declaredName != name) fail(declarationFile, codeMismatch);
}

// Passes only if the parameter is declared with exactly this count and is still unchecked, so a
// second call for a name declared once fails.
void SetplayConfiguration::expectParameter(const std::string& name, unsigned count) {
  auto entry = parameters.find(name);
  auto unchecked = std::find(uncheckedParameters.begin(), uncheckedParameters.end(), name);
  if (entry == parameters.end() || entry->second.size() != count || unchecked == uncheckedParameters.end())
    fail(declarationFile, codeMismatch);
  uncheckedParameters.erase(unchecked);
}

void SetplayConfiguration::expectPlayer(int number) {
  auto unchecked = std::find(uncheckedPlayers.begin(), uncheckedPlayers.end(), number);
  if (unchecked == uncheckedPlayers.end()) fail(declarationFile, codeMismatch);
  // Strikes off one entry only: a number declared twice must be expected twice.
  uncheckedPlayers.erase(unchecked);
}

void SetplayConfiguration::loadParameters() {
  // Anything still listed was declared but never expected by the code, so each expect call has to
  // come before this one.
  if (!uncheckedParameters.empty() || !uncheckedPlayers.empty()) fail(declarationFile, codeMismatch);
  // Clears the parse state, so that a later call counts the definition from the start again.
  definitionParameterCount = 0;
  currentParameter.clear();
  currentValueIndex = 0;
  xmlDoc* doc = readDocument(definitionFile, "Missing setplay definition file (%s)!\n");
  try {
    parseDefinitionElements(xmlDocGetRootElement(doc));
  } catch (...) {
    xmlFreeDoc(doc);
    throw;
  }
  xmlFreeDoc(doc);
  // Undeclared names already failed during the walk; this catches a definition with more or fewer
  // Parameter elements than there are declared names.
  if (parameters.size() != definitionParameterCount) fail(definitionFile, definitionMismatch);
}

// Handles a node before its children, unlike the declaration parser, because a Value needs the
// name and index set by the Parameter around it.
void SetplayConfiguration::parseDefinitionElements(xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (isElement(node, "Name")) {
      std::string text;
      if (!firstChildText(node, text)) fail(definitionFile, ": missing Name text");
      if (text != declaredName) fail(definitionFile, definitionMismatch);
    } else if (isElement(node, "Parameter")) {
      if (!attribute(node, "Name", currentParameter)) fail(definitionFile, ": missing Parameter Name");
      currentValueIndex = 0;
      // The definition can only fill in declared parameters, not add new ones.
      if (parameters.find(currentParameter) == parameters.end()) fail(definitionFile, definitionMismatch);
      ++definitionParameterCount;
    } else if (isElement(node, "Value")) {
      std::string text;
      if (!firstChildText(node, text)) fail(definitionFile, ": missing Value text");
      auto entry = parameters.find(currentParameter);
      // A value outside any parameter, or beyond its declared count.
      if (entry == parameters.end() || currentValueIndex >= entry->second.size())
        fail(definitionFile, definitionMismatch);
      // Values are stored in document order. If there are fewer than declared, the remaining slots
      // keep what they held, which is 0 on the first load.
      entry->second[currentValueIndex++] = static_cast<float>(std::strtod(text.c_str(), nullptr));
    }
    parseDefinitionElements(node->children);
    // Values after a parameter's end belong to no parameter.
    if (isElement(node, "Parameter")) currentParameter.clear();
  }
}

float SetplayConfiguration::getParameter(const std::string& name, unsigned index) {
  // An unknown name throws std::out_of_range from at(), not the runtime_error used for a bad
  // index. Before loadParameters() the values read as 0.
  const std::vector<float>& values = parameters.at(name);
  if (index >= values.size())
    fail(definitionFile, ": parameter " + name + " has no value " + std::to_string(index));
  return values[index];
}

void SetplayConfiguration::setParameters(const std::string& name, unsigned count) {
  // Creates the full size at once, since the size is later the declared count that
  // expectParameter() compares and the limit for definition values.
  parameters[name] = std::vector<float>(count, 0.0f);
  uncheckedParameters.push_back(name);
}
