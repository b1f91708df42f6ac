#include "tools/runner/DovikTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int kStepInput = 66;
constexpr float kLimit = 0.999f;  // as the generator: +-1 has no network form

bool number(const std::string& s, float& v) {
  const char* b = s.c_str();
  char* e = nullptr;
  v = std::strtof(b, &e);
  while (*e == ' ') ++e;
  return e != b && *e == '\0' && std::isfinite(v);
}

}  // namespace

bool DovikTable::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int row = 0, lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::stringstream ss(line);
    std::string field[5];
    int n = 0;
    while (n < 5 && std::getline(ss, field[n], ',')) ++n;
    float joint = 0, early = 0, late = 0;
    if (n != 4 || !number(field[0], joint) || !number(field[2], early) || !number(field[3], late)) {
      error = path + ":" + std::to_string(lineNo) + ": need joint,name,early,late";
      return false;
    }
    if (row >= kJoints || joint != static_cast<float>(row + 2)) {
      error = path + ":" + std::to_string(lineNo) + ": need one row per joint 2..23, in order";
      return false;
    }
    if (!(std::fabs(early) <= kLimit && std::fabs(late) <= kLimit)) {
      error = path + ":" + std::to_string(lineNo) + ": speeds must lie within -0.999..0.999";
      return false;
    }
    early_[row] = early;
    late_[row] = late;
    ++row;
  }
  if (row != kJoints) {
    error = path + ": need one row per joint 2..23";
    return false;
  }
  return true;
}

const float* DovikTable::speeds(const float* input) {
  // Steps 0-2 give 0 to 0.04, steps 3-6 give 0.06 to 0.12.
  const float* from = input[kStepInput] < 0.05f ? early_ : late_;
  for (int i = 0; i < kJoints; ++i) out_[i] = from[i];
  return out_;
}

DovikTable& DovikTable::instance() {
  static DovikTable table;
  return table;
}

float* DovikTable::network(const float* input) {
  DovikTable& t = instance();
  t.speeds(input);
  return t.out_;
}
