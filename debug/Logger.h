#ifndef DEBUG_LOGGER_H
#define DEBUG_LOGGER_H

#include <cstdarg>
#include <fstream>
#include <string>

class LoggerTestAccess;

// Level-filtered text log of actions and pitch drawings, one line per record
// stamped with the server clock. It is never opened nor enabled in play, so
// every call costs one test of `enabled`.
class Logger {
 public:
  Logger();

  // Opens nothing: the log stays off.
  void initialize(const std::string& fileName);

  void LogAction2(int level, const std::string& text);
  void LogActionN(int level, const std::string& format, ...);
  // Literal texts and formats stay literals: a call on a disabled log then
  // builds no string.
  void LogAction2(int level, const char* text);
  void LogActionN(int level, const char* format, ...);

  void LogDrawPoint(int level, float x, float y, const std::string& colour);
  void LogDrawLine(int level, float x1, float y1, float x2, float y2, const std::string& colour);
  void LogDrawCross(int level, float x, float y, float size, const std::string& colour);
  void LogDrawSquare(int level, float x, float y, float size, const std::string& colour);
  void LogDrawCircle(int level, float x, float y, float radius, const std::string& colour);
  void LogDrawRectangle(int level, float x, float y, float size, const std::string& colour);
  void LogDrawRectangle(int level, float x1, float y1, float x2, float y2, const std::string& colour);
  void LogDrawText(int level, float x, float y, const std::string& text, const std::string& colour);
  void LogDrawTextN(int level, float x, float y, std::string format, std::string colour, ...);
  void LogDrawTextN(int level, float x, float y, const char* format, const char* colour, ...);
  void LogDrawClear(int level);

 private:
  friend class LoggerTestAccess;

  void writeLine(int level, const char* record);
  void writeAction(int level, const char* format, va_list args);
  void writeText(int level, float x, float y, const char* format, const char* colour, va_list args);

  std::string name;
  std::ofstream file;
  bool enabled;
};

// min(n, 1023) copies of c; empty when n <= 0.
std::string repeat_char(char c, int n);

#endif
