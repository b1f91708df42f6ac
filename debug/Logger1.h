#ifndef DEBUG_LOGGER1_H
#define DEBUG_LOGGER1_H

#include <fstream>
#include <sstream>
#include <string>

#include "geometry/Vector3f.h"

// Collects 3-D samples and writes them as three bracketed rows of a text file.
class Logger1 {
 public:
  std::ofstream logFile;
  std::string logPath;
  std::stringstream xs, ys, zs;
  unsigned int count;

  static Logger1* uniqueInstance;

  Logger1();
  ~Logger1();

  static Logger1* getUniqueInstance();

  void setLogPath(std::string path);
  void openLogFile();
  void log(Vector3f v);
  void saveNCloseLog();
};

#endif
