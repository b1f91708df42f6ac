#ifndef SKILLS_MATRIXTEXTREADER_H
#define SKILLS_MATRIXTEXTREADER_H

#include <cstddef>
#include <string_view>

// Walks the lines of a controller matrix text ("label" lines followed by one
// comma-separated row per line). It never looks past the end of the text: a
// line or value that is not there is reported as missing and the caller's
// element keeps its value.
class MatrixTextReader {
 public:
  explicit MatrixTextReader(std::string_view text) : text(text) {}

  // Moves to the next line ("\n" ends a line; a "\r" before it stays in the
  // line). False once the text is used up; the current line is then empty.
  bool nextLine();
  // The current line begins with this character.
  bool startsWith(char c) const { return !line.empty() && line.front() == c; }
  std::string_view current() const { return line; }

  // Reads up to `count` comma-separated values of the current line into
  // out[0], out[stride], ... Values that are missing or unreadable leave their
  // element alone (and make the text incomplete); returns how many were
  // stored.
  int readRow(double* out, int count, int stride = 1);
  int readRow(float* out, int count, int stride = 1);

  // False when any row or line asked for was missing; stays false.
  bool complete() const { return ok; }
  void markIncomplete() { ok = false; }

 private:
  template <typename T>
  int readValues(T* out, int count, int stride);

  std::string_view text;
  std::size_t next = 0;
  std::string_view line;
  bool ok = true;
};

#endif
