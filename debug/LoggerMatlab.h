#ifndef DEBUG_LOGGERMATLAB_H
#define DEBUG_LOGGERMATLAB_H

#include <fstream>
#include <list>
#include <string>
#include <vector>

struct LogElement {
  std::string first;
  std::string second;
};

// Logger of named float samples called from the walks and kicks. It keeps
// nothing: every recording and file operation is empty.
class LoggerMatlab {
 public:
  std::vector<LogElement> elements;
  std::ofstream outFile;
  std::string fileName;

  static LoggerMatlab* uniqueInstance;
  static std::list<LoggerMatlab*> instances;

  LoggerMatlab();
  explicit LoggerMatlab(std::string name);
  ~LoggerMatlab();

  static LoggerMatlab* getInstance();

  void log(const std::string& name, float value) {
    (void)name;
    (void)value;
  }
  int openLogFile();
  void setLogPath(std::string path);
  void setLogFile(std::string file);
  void saveLog();

  static void saveAll(bool unused);
  // Installs `handler` for SIGINT while no logger is registered.
  static void signalSetup();
};

// SIGINT handler: saves every registered logger, then ends with status 1.
void handler(int signal);

#endif
