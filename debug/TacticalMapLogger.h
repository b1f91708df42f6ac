#ifndef DEBUG_TACTICALMAPLOGGER_H
#define DEBUG_TACTICALMAPLOGGER_H

#include <cstdio>

// Drawing lines for an outside tactical-map viewer, tagged "@TacticalMap" so
// the viewer can pick them out of the program's other output.
class TacticalMapLogger {
 public:
  // The viewer's colours, written as their integer values.
  enum Color { Black, White, Red, Green, Blue, Yellow, Orange, Cyan, Magenta, Grey };

  TacticalMapLogger();
  ~TacticalMapLogger();

  // Opens `path` for writing; 0 on success, -1 (output unchanged) on failure.
  int setOutput(const char* path);
  void setOutput(FILE* stream);

  void drawNAO(float a, float b, float c, Color color);
  void drawBall(float a, float b, float c, float d, Color color);
  void drawLabel(int number, const char* text);
  void think();
  void write(const char* text);

  TacticalMapLogger(const TacticalMapLogger&) = delete;
  TacticalMapLogger& operator=(const TacticalMapLogger&) = delete;

 private:
  FILE* output;
  FILE* ownedFile;  // a file opened by setOutput(path), closed on the next switch
};

#endif
