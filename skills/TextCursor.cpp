/*
 * Parses numbers with the C library's strtol and strtod, working straight on the string's
 * null-terminated buffer and moving one shared position past what they accepted.
 */
#include "skills/TextCursor.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

void TextCursor::skipSpace() {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
}

bool TextCursor::atEnd() {
  skipSpace();
  return pos >= text.size();
}

bool TextCursor::readInt(int& value) {
  skipSpace();
  if (pos >= text.size()) return false;
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(begin, &end, 10);
  // Three failures leave pos at the start of the token: no digits, a value beyond long, and a long
  // beyond int. For 12.5 the read yields 12 and leaves .5 for the next one.
  if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  pos += static_cast<std::size_t>(end - begin);
  return true;
}

bool TextCursor::readFloat(float& value) {
  skipSpace();
  if (pos >= text.size()) return false;
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end == begin) return false;
  value = static_cast<float>(v);
  pos += static_cast<std::size_t>(end - begin);
  return true;
}

bool TextCursor::readChar(char& c) {
  skipSpace();
  if (pos >= text.size()) return false;
  c = text[pos++];
  return true;
}

float TextCursor::leadingFloat(const std::string& value) {
  return static_cast<float>(std::strtod(value.c_str(), nullptr));
}

int TextCursor::leadingInt(const std::string& value) {
  errno = 0;
  long v = std::strtol(value.c_str(), nullptr, 10);
  // Text out of range saturates by its sign, so 99999999999 becomes INT_MAX.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return v < 0 ? INT_MIN : INT_MAX;
  return static_cast<int>(v);
}
