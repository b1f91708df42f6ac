/*
 * Walks the words from left to right, storing option values in the fields, so a repeated option
 * overrides the earlier one. Team name, port and uniform number are checked only after the scan,
 * when their final values are known. Options that write to shared settings do so during the scan,
 * and keep their effect even if parse then returns an error.
 */
#include "agent/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agent/SharedObjects.h"
#include "skills/ForwardKick.h"
#include "strategy/SetplayConfiguration.h"

namespace {

// Leading decimal integer of the word, 0 when there is none; clamped to int.
int readInt(const char* word) {
  // strtol stops at the limits of long, which can be wider than int, so a second clamp is needed.
  long v = std::strtol(word, nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

float readFloat(const char* word) { return static_cast<float>(std::strtod(word, nullptr)); }

}  // namespace

// The name is placed without quotes in the init command and in the log file's path, so blanks,
// parentheses and slashes must stay out.
bool CommandLine::validTeamName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

std::string CommandLine::modelFile() const { return "nao" + std::to_string(robotType) + ".xml"; }

int CommandLine::parse(int argc, const char* const* argv) {
  // The words are kept as typed for the error reports: "-p abc" reads as 0, but the message shows
  // 'abc'.
  std::string portWord = "3100";
  std::string unumWord = "0";
  int i = 1;
  // True when `count` value words follow the option at i; otherwise reports it.
  auto has = [&](int count) {
    // With argc = 3, an option at 1 has one value, at index 2, while an option at 2 has none.
    if (i + count < argc) return true;
    std::fprintf(stderr, "Missing value for option %s\n", argv[i]);
    return false;
  };
  while (i < argc) {
    const std::string w = argv[i];
    if (w == "-t") {
      if (!has(1)) return 2;
      teamName = argv[i + 1];
      i += 2;
    } else if (w == "-h") {
      if (!has(1)) return 2;
      host = argv[i + 1];
      i += 2;
    } else if (w == "-p") {
      if (!has(1)) return 2;
      portWord = argv[i + 1];
      port = readInt(argv[i + 1]);
      i += 2;
    } else if (w == "-r") {
      if (!has(1)) return 2;
      robotType = readInt(argv[i + 1]);
      i += 2;
    } else if (w == "-ss") {
      // Includes what "-s" does.
      showWindow = true;
      debugControls = true;
      i += 1;
    } else if (w == "-s") {
      showWindow = true;
      i += 1;
    } else if (w == "-u") {
      if (!has(1)) return 2;
      unumWord = argv[i + 1];
      uniformNumber = readInt(argv[i + 1]);
      i += 2;
    } else if (w == "-o") {
      if (!has(1)) return 2;
      optimize = true;
      optHost = argv[i + 1];
      optType = "default";
      i += 2;
    } else if (w == "-b") {
      if (!has(3)) return 2;
      hasBeam = true;
      beam = Vector3f(readFloat(argv[i + 1]), readFloat(argv[i + 2]), readFloat(argv[i + 3]));
      i += 4;
    } else if (w == "-f") {
      if (!has(1)) return 2;
      fileWord = argv[i + 1];
      i += 2;
    } else if (w == "-move") {
      if (!has(1)) return 2;
      moveWord = argv[i + 1];
      i += 2;
    } else if (w == "-shootout") {
      shootout = true;
      i += 1;
    } else if (w == "--high-level-optimize") {
      if (!has(1)) return 2;
      SetplayConfiguration::setHighLevelSkillToOptimize(argv[i + 1]);
      agent::setStdoutIsRewardChannel(true);
      i += 2;
    } else if (w == "-help") {
      // Leaves before the checks below, so help works even with a bad team name or port on the
      // line.
      return 0;
    } else if (w == "-delta") {
      if (!has(1)) return 2;
      ForwardKick::kickDelta = readFloat(argv[i + 1]);
      i += 2;
    } else {
      // For an unknown "-x 5" the 5 is then met as an unknown word of its own and skipped too.
      i += 1;  // unknown words are skipped one at a time
    }
  }

  if (!validTeamName(teamName)) {
    std::fprintf(stderr, "Invalid team name '%s': use 1 to 64 letters, digits, '_' or '-'\n", teamName.c_str());
    return 2;
  }
  // Catches port words without a leading number as well, since these read as 0.
  if (port < 1 || port > 65535) {
    std::fprintf(stderr, "Invalid port '%s': use 1 to 65535\n", portWord.c_str());
    return 2;
  }
  if (uniformNumber < 0 || uniformNumber > 11) {
    std::fprintf(stderr, "Invalid uniform number '%s': use 0 to 11\n", unumWord.c_str());
    return 2;
  }
  return -1;
}
