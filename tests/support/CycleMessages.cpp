/*
 * Splits a cycle message into its top-level parenthesised commands, then checks or collects the
 * joint commands among them. Both public functions pass a callback to forEachCommand, which hands
 * over name, value and full command text.
 */
#include "support/CycleMessages.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Calls f(name, value text) for each top-level command; false when the
// message is not a sequence of balanced commands.
template <typename F>
bool forEachCommand(const std::string& m, F f, std::string* why) {
  std::size_t i = 0;
  while (i < m.size()) {
    if (m[i] != '(') {
      if (why) *why = "text between commands";
      return false;
    }
    // The depth count finds the parenthesis that closes the command, so nested ones stay inside:
    // "(a (b 1))(syn)" yields "a (b 1)" and "syn".
    int depth = 0;
    std::size_t j = i;
    for (; j < m.size(); ++j) {
      if (m[j] == '(') ++depth;
      if (m[j] == ')' && --depth == 0) break;
    }
    if (j == m.size()) {
      if (why) *why = "unbalanced parentheses";
      return false;
    }
    const std::string cmd = m.substr(i + 1, j - i - 1);
    const std::size_t space = cmd.find(' ');
    // Without a space, find returns npos and the whole command becomes the name.
    f(cmd.substr(0, space), space == std::string::npos ? std::string() : cmd.substr(space + 1), cmd);
    i = j + 1;
  }
  return true;
}

// Letters followed by a digit: "lle1" is a joint, "syn" is not.
bool isJoint(const std::string& name) {
  std::size_t k = 0;
  while (k < name.size() && std::isalpha(static_cast<unsigned char>(name[k]))) ++k;
  return k > 0 && k < name.size() && std::isdigit(static_cast<unsigned char>(name[k]));
}

// The whole text has to parse, so "1.5x" and an empty value give NaN, which the finiteness check
// rejects.
double number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return text.empty() || *end != '\0' ? std::numeric_limits<double>::quiet_NaN() : v;
}

}  // namespace

bool wellFormedCycleMessage(const std::string& m, float limit, std::string* why) {
  // The length test comes first, as size() - 5 would wrap around on a shorter message.
  if (m.size() < 5 || m.compare(m.size() - 5, 5, "(syn)") != 0) {
    if (why) *why = "no closing (syn)";
    return false;
  }
  std::string bad;
  if (!forEachCommand(
          m,
          [&](const std::string& name, const std::string& value, const std::string& cmd) {
            // The callback cannot stop the walk, so it keeps the first fault and ignores later
            // commands.
            if (!bad.empty() || !isJoint(name)) return;
            const double v = number(value);
            if (!std::isfinite(v) || std::fabs(v) > limit) bad = "joint command (" + cmd + ")";
          },
          why))
    return false;
  if (!bad.empty()) {
    if (why) *why = bad;
    return false;
  }
  return true;
}

std::map<std::string, double> jointCommands(const std::string& m) {
  std::map<std::string, double> out;
  // The result is ignored: joints found before a malformed part are still returned. For a repeated
  // name the last value stays.
  forEachCommand(
      m,
      [&](const std::string& name, const std::string& value, const std::string&) {
        if (isJoint(name)) out[name] = number(value);
      },
      nullptr);
  return out;
}
