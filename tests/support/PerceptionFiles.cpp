/*
 * Loads recorded messages into memory and adapts one to a given player by editing its text.
 */
#include "support/PerceptionFiles.h"

#include <fstream>
#include <stdexcept>

std::vector<std::string> readPerceptionFile(const std::string& name) {
  const std::string local = std::string(TEST_SOURCE_DIR) + "/data/perceptions/" + name;
  const std::string shared = std::string(SAMPLES_DIR) + "/" + name;
  std::ifstream in(local);
  // A successful open clears the failed state of the first try, so the check below covers both
  // places.
  if (!in) in.open(shared);
  // A test over no messages would check nothing and pass.
  if (!in) throw std::runtime_error("missing recording " + local + " (nor " + shared + ")");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Recordings with Windows line ends would otherwise keep a carriage return in each message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty()) throw std::runtime_error("empty recording " + name);
  return lines;
}

std::string withUnumAndTeam(const std::string& message, int unum, const std::string& side) {
  const std::string insert = " (unum " + std::to_string(unum) + ") (team " + side + ")";
  const auto at = message.find("(GS");
  // "(GS (t 0))" becomes "(GS (unum 7) (team left) (t 0))"; a message without the list gets one at
  // its end.
  if (at == std::string::npos) return message + "(GS" + insert + ")";
  std::string out = message;
  out.insert(at + 3, insert);
  return out;
}
