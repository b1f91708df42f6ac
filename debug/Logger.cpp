/*
 * Turns log and drawing calls into single text lines. A call is dropped unless the log is enabled
 * and its level is positive; otherwise its arguments are formatted into a stack buffer and passed
 * to writeLine, which adds the time stamp and indentation and writes to the file. Writing thus
 * needs both the enabled flag and an open file.
 */
#include "debug/Logger.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {

// Formatting buffer of one record or line; its text is cut at kMaxText characters.
const int kBufferSize = 10240;
// Two less than the buffer, leaving room for the newline and a terminator.
const int kMaxText = 10238;

// The server clock of the current message, in seconds.
double currentClockTime() { return Singleton<WorldState>::getInstance().clockTime; }

// Rounds by adding one half and truncating: 12.34 gives 1234.5 and so 1234. Converting an
// out-of-range double to int is undefined, hence the limits; the negated comparison also sends NaN
// to INT_MIN.
int hundredths(double clock) {
  const double t = clock * 100.0 + 0.5;
  if (!(t > INT_MIN)) return INT_MIN;
  if (!(t < INT_MAX)) return INT_MAX;
  return static_cast<int>(t);
}

}  // namespace

// Without the early return, a negative n would turn into a huge size_t.
std::string repeat_char(char c, int n) {
  if (n <= 0) return std::string();
  return std::string(static_cast<size_t>(n < 1023 ? n : 1023), c);
}

Logger::Logger() : enabled(false) {}

void Logger::initialize(const std::string&) {}

void Logger::writeLine(int level, const char* record) {
  if (!file.is_open()) return;
  const std::string indentation = repeat_char('-', level / 10);
  char line[kBufferSize];
  // snprintf returns the length the full text would have had, which can exceed the buffer, so it
  // must be limited before it serves as an index.
  int length = snprintf(line, sizeof line, "%d.%d %s%s", hundredths(currentClockTime()), 0,
                        indentation.c_str(), record);
  if (length < 0) return;
  // A cut line keeps its newline so that it cannot swallow the next record.
  if (length > kMaxText) length = kMaxText;
  // Replaces the terminator, which is not needed because write gets an explicit length.
  line[length] = '\n';
  file.write(line, length + 1);
}

void Logger::LogAction2(int level, const std::string& text) {
  if (!enabled || level <= 0) return;
  writeLine(level, text.c_str());
}

void Logger::LogAction2(int level, const char* text) {
  if (!enabled || level <= 0 || !text) return;
  writeLine(level, text);
}

void Logger::writeAction(int level, const char* format, va_list args) {
  // Tested here as well as in writeLine, to spare the formatting when there is no file.
  if (!file.is_open()) return;
  char text[kBufferSize];
  vsnprintf(text, kMaxText + 1, format, args);
  writeLine(level, text);
}

void Logger::LogActionN(int level, const char* format, ...) {
  if (!enabled || level <= 0 || !format) return;
  va_list args;
  va_start(args, format);
  writeAction(level, format, args);
  va_end(args);
}

void Logger::LogDrawPoint(int level, float x, float y, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(p %.2f %.2f %s)", x, y, colour.c_str());
  writeLine(level, record);
}

void Logger::LogDrawLine(int level, float x1, float y1, float x2, float y2, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(l %.2f %.2f %.2f %.2f %s)", x1, y1, x2, y2, colour.c_str());
  writeLine(level, record);
}

void Logger::LogDrawCross(int level, float x, float y, float size, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(x %.2f %.2f %f %s)", x, y, size, colour.c_str());
  writeLine(level, record);
}

// Writes four line records around the centre: centre (1, 2) with size 2 gives corners (0, 1) and
// (2, 3).
void Logger::LogDrawSquare(int level, float x, float y, float size, const std::string& colour) {
  if (!enabled || level <= 0) return;
  const float h = size * 0.5f;
  LogDrawLine(level, x - h, y - h, x - h, y + h, colour);
  LogDrawLine(level, x + h, y - h, x + h, y + h, colour);
  LogDrawLine(level, x - h, y - h, x + h, y - h, colour);
  LogDrawLine(level, x - h, y + h, x + h, y + h, colour);
}

void Logger::LogDrawCircle(int level, float x, float y, float radius, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(c %.2f %.2f %f %s)", x, y, radius, colour.c_str());
  writeLine(level, record);
}

void Logger::LogDrawRectangle(int level, float x, float y, float size, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(r %.2f %.2f %f %s)", x, y, size, colour.c_str());
  writeLine(level, record);
}

// Takes four coordinates and writes a q record, where the overload with a single size writes an r
// record.
void Logger::LogDrawRectangle(int level, float x1, float y1, float x2, float y2, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(q %.2f %.2f %.2f %.2f %s)", x1, y1, x2, y2, colour.c_str());
  writeLine(level, record);
}

void Logger::LogDrawText(int level, float x, float y, const std::string& text, const std::string& colour) {
  if (!enabled || level <= 0) return;
  char record[kBufferSize];
  snprintf(record, kMaxText + 1, "(t %.2f %.2f \"%s\" %s)", x, y, text.c_str(), colour.c_str());
  writeLine(level, record);
}

// Formats in two passes, first the caller's text and then the record around it. A very long text
// gets the record cut, losing the closing quote and colour.
void Logger::writeText(int level, float x, float y, const char* format, const char* colour, va_list args) {
  char text[kBufferSize];
  vsnprintf(text, kMaxText + 1, format, args);
  char record[kBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  snprintf(record, kMaxText + 1, "(t %.2f %.2f \"%s\" %s)", x, y, text, colour);
#pragma GCC diagnostic pop
  writeLine(level, record);
}

void Logger::LogDrawTextN(int level, float x, float y, const char* format, const char* colour, ...) {
  if (!enabled || level <= 0 || !format) return;
  va_list args;
  // The variable arguments belong to format but follow colour, the last named parameter, so
  // va_start must name colour.
  va_start(args, colour);
  writeText(level, x, y, format, colour ? colour : "", args);
  va_end(args);
}

void Logger::LogDrawClear(int level) {
  if (!enabled || level <= 0) return;
  writeLine(level, "(n)");
}
