/*
 * Scans a message for bracketed name and number pairs and maps each name to a joint index.
 */
#include "support/JointCommand.h"

std::vector<JointCommand> JointCommand::parseAll(const std::string& text,
                                                 const std::map<std::string, int>& effectorIds, bool skipUnknown) {
  std::vector<JointCommand> out;
  std::size_t at = 0;
  while ((at = text.find('(', at)) != std::string::npos) {
    // For "(he1 1.5)" the name is "he1" and the speed 1.5; a skipped name's number is not parsed.
    const std::size_t space = text.find(' ', at), close = text.find(')', at);
    const std::string name = text.substr(at + 1, space - at - 1);
    if (!skipUnknown || effectorIds.count(name))
      out.push_back({effectorIds.at(name), std::stof(text.substr(space + 1, close - space - 1))});
    at = close;
  }
  return out;
}
