/*
 * Prints tagged one-line records to a stream, stdout until setOutput() chooses another. The output
 * pointer is where records go, while ownedFile is set only for a file opened here, so a caller's
 * stream is never closed. The draw methods and think() flush stdout before printing.
 */
#include "debug/TacticalMapLogger.h"

namespace {
const char* const kTag = "@TacticalMap";
}

TacticalMapLogger::TacticalMapLogger() : output(stdout), ownedFile(nullptr) {}

TacticalMapLogger::~TacticalMapLogger() {
  if (ownedFile) fclose(ownedFile);
}

// Opens the new file before closing the old one, so a failure leaves logging as it was.
int TacticalMapLogger::setOutput(const char* path) {
  FILE* file = path ? fopen(path, "w") : nullptr;
  if (!file) return -1;
  if (ownedFile) fclose(ownedFile);
  ownedFile = file;
  output = file;
  return 0;
}

void TacticalMapLogger::setOutput(FILE* stream) {
  // Passing the owned file itself keeps it open and owned.
  if (ownedFile && ownedFile != stream) {
    fclose(ownedFile);
    ownedFile = nullptr;
  }
  output = stream;
}

// The drawing lines must come after whatever other code already printed.
void TacticalMapLogger::drawNAO(float a, float b, float c, Color color) {
  fflush(stdout);
  fprintf(output, "\n%s_DrawNAO_%f_%f_%f_%d\n", kTag, a, b, c, static_cast<int>(color));
}

void TacticalMapLogger::drawBall(float a, float b, float c, float d, Color color) {
  fflush(stdout);
  fprintf(output, "\n%s_DrawBall_%f_%f_%f_%f_%d\n", kTag, a, b, c, d, static_cast<int>(color));
}

void TacticalMapLogger::drawLabel(int number, const char* text) {
  fflush(stdout);
  fprintf(output, "\n%s_DrawLabel_%d_%s\n", kTag, number, text ? text : "");
}

void TacticalMapLogger::think() {
  fflush(stdout);
  fprintf(output, "\n%s_%s\n", kTag, "Think");
}

void TacticalMapLogger::write(const char* text) {
  fprintf(output, "\n%s_%s\n", kTag, text ? text : "");
}
