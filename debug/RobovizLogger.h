#ifndef DEBUG_ROBOVIZLOGGER_H
#define DEBUG_ROBOVIZLOGGER_H

#include <string>

struct addrinfo;

// Packet builders of the outside 3D monitor's drawing protocol. Each returns
// a new[]-allocated packet of exactly *bufSize bytes that the caller frees
// with delete[]. A null set name stands for "no set".
unsigned char* newBufferSwap(const std::string* setName, int* bufSize);
unsigned char* newCircle(const float* center, float radius, float thickness, const float* color,
                         const std::string* setName, int* bufSize);
unsigned char* newLine(const float* a, const float* b, float thickness, const float* color,
                       const std::string* setName, int* bufSize);
unsigned char* newPoint(const float* p, float size, const float* color, const std::string* setName,
                        int* bufSize);
unsigned char* newSphere(const float* p, float radius, const float* color, const std::string* setName,
                         int* bufSize);
// Refuses more than 255 vertices (null, *bufSize 0): the count is one byte.
unsigned char* newPolygon(const float* v, int numVerts, const float* color, const std::string* setName,
                          int* bufSize);
unsigned char* newAnnotation(const std::string* text, const float* p, const float* color,
                             const std::string* setName, int* bufSize);
// A null text builds the packet that removes the agent's annotation.
unsigned char* newAgentAnnotation(const std::string* text, bool leftTeam, int agentNum, const float* color,
                                  int* bufSize);

// Sends drawing commands as UDP datagrams to the monitor on the local host,
// port 32769. Positions leave with y negated, except polygon vertices.
class RobovizLogger {
 public:
  static RobovizLogger& Instance();

  RobovizLogger();
  virtual ~RobovizLogger();

  // 0 ready, 1 address lookup failed, 2 no socket could be opened.
  int init();
  void destroy();

  void swapBuffers(const std::string* setName);
  void drawLine(float x1, float y1, float z1, float x2, float y2, float z2, float thickness, float r, float g,
                float b, const std::string* setName);
  void drawCircle(float x, float y, float radius, float thickness, float r, float g, float b,
                  const std::string* setName);
  void drawSphere(float x, float y, float z, float radius, float r, float g, float b,
                  const std::string* setName);
  void drawPoint(float x, float y, float z, float size, float r, float g, float b, const std::string* setName);
  void drawPolygon(const float* v, int numVerts, float r, float g, float b, float a,
                   const std::string* setName);
  void drawAnnotation(const std::string* text, float x, float y, float z, float r, float g, float b,
                      const std::string* setName);

  RobovizLogger(const RobovizLogger&) = delete;
  RobovizLogger& operator=(const RobovizLogger&) = delete;

 private:
  void send(unsigned char* packet, int size);

  int socketFd;
  struct addrinfo* destination;
  struct addrinfo* addressList;
};

#endif
