#ifndef DEBUG_LOGGER_H
#define DEBUG_LOGGER_H

#include <cstdarg>
#include <fstream>
#include <string>
#include <type_traits>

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
  // A template, not a C variadic: va_start may not start from a reference
  // parameter. Only std::string formats take it; literals go to the overload below.
  template <typename S, typename... Args,
            typename = std::enable_if_t<std::is_same_v<S, std::string>>>
  void LogActionN(int level, const S& format, Args... args) {
    LogActionN(level, format.c_str(), args...);
  }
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
  // As LogActionN: a template whenever the format or the colour is a std::string.
  template <typename F, typename C, typename... Args,
            typename = std::enable_if_t<std::is_same_v<F, std::string> || std::is_same_v<C, std::string>>>
  void LogDrawTextN(int level, float x, float y, const F& format, const C& colour, Args... args) {
    LogDrawTextN(level, x, y, text(format), text(colour), args...);
  }
  void LogDrawTextN(int level, float x, float y, const char* format, const char* colour, ...);
  void LogDrawClear(int level);

 private:
  friend class LoggerTestAccess;

  static const char* text(const std::string& s) { return s.c_str(); }
  static const char* text(const char* s) { return s; }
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
