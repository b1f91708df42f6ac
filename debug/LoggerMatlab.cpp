/*
 * Keeps a lazily created instance and a list of loggers that saveAll and the interrupt handler
 * walk, calling saveLog on each. The path, open and save methods do nothing here.
 */
#include "debug/LoggerMatlab.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

LoggerMatlab* LoggerMatlab::uniqueInstance = nullptr;
std::list<LoggerMatlab*> LoggerMatlab::instances;

LoggerMatlab::LoggerMatlab() {}

LoggerMatlab::LoggerMatlab(std::string) {}

LoggerMatlab::~LoggerMatlab() { outFile.close(); }

LoggerMatlab* LoggerMatlab::getInstance() {
  if (!uniqueInstance) uniqueInstance = new LoggerMatlab();
  return uniqueInstance;
}

int LoggerMatlab::openLogFile() { return 0; }

void LoggerMatlab::setLogPath(std::string) {}

void LoggerMatlab::setLogFile(std::string) {}

void LoggerMatlab::saveLog() {}

void LoggerMatlab::saveAll(bool) {
  for (LoggerMatlab* logger : instances) logger->saveLog();
}

void LoggerMatlab::signalSetup() {
  // The handler is installed only while the list is empty, so call this before the first logger is
  // listed.
  if (!instances.empty()) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  // Blocks other signals while the handler runs.
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;
  if (sigaction(SIGINT, &action, nullptr) != 0) perror("sigaction");
}

void handler(int) {
  for (LoggerMatlab* logger : LoggerMatlab::instances) logger->saveLog();
  // _exit, not exit: only async-signal-safe calls belong in a handler.
  _exit(1);
}
