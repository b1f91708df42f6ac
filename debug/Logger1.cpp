/*
 * Buffers samples in one string stream per axis and writes nothing until saveNCloseLog, which puts
 * out the count and then the three rows. Set the path before openLogFile, which empties an
 * existing file. The destructor saves too.
 */
#include "debug/Logger1.h"

Logger1* Logger1::uniqueInstance = nullptr;

Logger1::Logger1() : count(0) {}

Logger1::~Logger1() { saveNCloseLog(); }

Logger1* Logger1::getUniqueInstance() {
  // Created on first use, without a lock.
  if (!uniqueInstance) uniqueInstance = new Logger1();
  return uniqueInstance;
}

void Logger1::setLogPath(std::string path) { logPath = path; }

void Logger1::openLogFile() {
  logFile.open(logPath.c_str(), std::ios::out | std::ios::trunc);
  if (logFile.is_open()) logFile.clear();
}

void Logger1::log(Vector3f v) {
  xs << static_cast<double>(v.getX()) << " \t";
  ys << static_cast<double>(v.getY()) << " \t";
  zs << static_cast<double>(v.getZ()) << " \t";
  ++count;
}

void Logger1::saveNCloseLog() {
  logFile << count << "\n";
  logFile << "[" << xs.str() << "];" << "\n";
  logFile << "[" << ys.str() << "];" << "\n";
  logFile << "[" << zs.str() << "];" << std::endl;
  logFile.close();
}
