#include "support/PerceptionFiles.h"

#include <fstream>

std::vector<std::string> readPerceptionFile(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/perceptions/" + name);
  if (!in) in.open(std::string(SAMPLES_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string withUnumAndTeam(const std::string& message, int unum, const std::string& side) {
  const std::string insert = " (unum " + std::to_string(unum) + ") (team " + side + ")";
  const auto at = message.find("(GS");
  if (at == std::string::npos) return message + "(GS" + insert + ")";
  std::string out = message;
  out.insert(at + 3, insert);
  return out;
}
