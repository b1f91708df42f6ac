#include "skills/MatrixTextReader.h"

#include <charconv>

bool MatrixTextReader::nextLine() {
  if (next >= text.size()) {
    line = std::string_view();
    ok = false;
    return false;
  }
  std::size_t end = text.find('\n', next);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(next, end - next);
  next = end + 1;
  return true;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// from_chars does not take a leading '+'; the values never carry one, but a
// written "+1" should not read as missing.
template <typename T>
bool parseNumber(const char*& p, const char* end, T& value) {
  while (p < end && blank(*p)) ++p;
  const char* start = p;
  if (start < end && *start == '+') ++start;
  T v{};
  auto r = std::from_chars(start, end, v);
  if (r.ec != std::errc() || r.ptr == start) return false;
  value = v;
  p = r.ptr;
  return true;
}

}  // namespace

template <typename T>
int MatrixTextReader::readValues(T* out, int count, int stride) {
  const char* p = line.data();
  const char* end = p + line.size();
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    T v{};
    if (!parseNumber(p, end, v)) break;
    out[static_cast<std::ptrdiff_t>(i) * stride] = v;
    ++stored;
    if (i + 1 < count) {
      // One separator character between the values of a row.
      while (p < end && blank(*p)) ++p;
      if (p >= end) break;
      ++p;
    }
  }
  if (stored < count) ok = false;
  return stored;
}

int MatrixTextReader::readRow(double* out, int count, int stride) {
  // Values are read with the widest precision and kept as double.
  long double tmp[64];
  if (count > 64) {
    ok = false;
    count = 64;
  }
  for (int i = 0; i < count; ++i) tmp[i] = out[static_cast<std::ptrdiff_t>(i) * stride];
  int n = readValues(tmp, count, 1);
  for (int i = 0; i < n; ++i) out[static_cast<std::ptrdiff_t>(i) * stride] = static_cast<double>(tmp[i]);
  return n;
}

int MatrixTextReader::readRow(float* out, int count, int stride) { return readValues(out, count, stride); }
