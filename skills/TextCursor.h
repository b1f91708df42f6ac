#ifndef SKILLS_TEXTCURSOR_H
#define SKILLS_TEXTCURSOR_H

#include <cstddef>
#include <string>

// Reads numbers and separator characters from behaviour text, white space
// skipped between tokens. Every successful read consumes input, and a failed
// read consumes none, so readers built on it cannot loop.
class TextCursor {
 public:
  explicit TextCursor(const std::string& text) : text(text) {}

  // True when only white space is left.
  bool atEnd();
  bool readInt(int& value);
  bool readFloat(float& value);
  // The next non-blank character; false at the end of the text.
  bool readChar(char& c);

  // The number at the start of an attribute value (leading white space
  // skipped); 0 when the value does not start with one.
  static float leadingFloat(const std::string& value);
  static int leadingInt(const std::string& value);

 private:
  void skipSpace();

  const std::string& text;
  std::size_t pos = 0;
};

#endif
