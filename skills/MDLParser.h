#ifndef SKILLS_MDLPARSER_H
#define SKILLS_MDLPARSER_H

#include <string>

#include "geometry/Resources.h"
#include "skills/Behavior.h"

// Builds a behaviour object from an embedded behaviour file. Every failure
// ends the process with status 1.
class MDLParser {
 public:
  // The caller owns the result. `flag` is handed to the keyframe reader.
  static Behavior* parse(const std::string& file, bool flag);
  // The same over another data map (tests use fixture maps).
  static Behavior* parse(const ResourceMap& data, const std::string& file, bool flag);

  MDLParser() = delete;
};

// Reports a structurally broken behaviour file and ends the process.
[[noreturn]] void fatalErrorInFile(const std::string& file, const std::string& message);

#endif
