/*
 * Turns drawing calls into small binary packets and sends each as one UDP datagram. A draw method
 * packs its arguments into arrays, a builder function allocates and fills the packet, and send()
 * transmits and frees it. The builders keep no state and share the write helpers; the class holds
 * the socket and the looked-up address. The constructor runs init(), and if that fails the draw
 * methods can still be called but their packets are dropped. A builder's length must match its
 * fixed offsets plus one closing 0 byte per string.
 */
#include "debug/RobovizLogger.h"

#include <cstdio>
#include <cstring>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Floats travel as the first six characters of their "%6f" text; the width
// keeps even "inf" and "nan" at six characters.
void writeFloat(unsigned char* out, float value) {
  // The longest float text, a sign, 39 digits, the point and six decimals, takes 48 bytes with its
  // end, so it fits.
  char text[64];
  snprintf(text, sizeof text, "%6f", static_cast<double>(value));
  // Cuts the text instead of rounding it: 1.5 prints as "1.500000" and leaves as "1.5000",
  // -12.345678 leaves as "-12.34". No end byte is copied.
  memcpy(out, text, 6);
}

// A component outside [0, 1] would wrap around in the byte.
unsigned char colourByte(float component) {
  // The negated test also turns NaN, which fails the comparison, into 0.
  if (!(component > 0.0f)) component = 0.0f;
  if (component > 1.0f) component = 1.0f;
  // The fraction is dropped: 0.5 gives 127.5 and is stored as 127.
  return static_cast<unsigned char>(static_cast<int>(component * 255.0f) & 0xFF);
}

int nameLength(const std::string* setName) { return setName ? static_cast<int>(setName->size()) : 0; }

// Writes the set name and its closing 0 byte; returns the position after it.
int writeName(unsigned char* out, int pos, const std::string* setName) {
  // Null and empty names both come out as the lone 0 byte, in step with the 0 that nameLength()
  // returns for them.
  if (setName && !setName->empty()) {
    memcpy(out + pos, setName->data(), setName->size());
    pos += static_cast<int>(setName->size());
  }
  out[pos] = 0;
  return pos + 1;
}

void writeColour(unsigned char* out, const float* color, int components) {
  for (int i = 0; i < components; ++i) out[i] = colourByte(color[i]);
}

// Shared layout of the point and the sphere: a position, one size, a colour.
unsigned char* newPositionPacket(unsigned char kind, const float* p, float size, const float* color,
                                 const std::string* setName, int* bufSize) {
  // 30 is 2 header bytes, four floats of 6, 3 colour bytes and the closing 0; the name starts at
  // 29.
  const int length = nameLength(setName) + 30;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 1;
  buf[1] = kind;
  writeFloat(buf + 2, p[0]);
  writeFloat(buf + 8, p[1]);
  writeFloat(buf + 14, p[2]);
  writeFloat(buf + 20, size);
  writeColour(buf + 26, color, 3);
  writeName(buf, 29, setName);
  *bufSize = length;
  return buf;
}

}  // namespace

unsigned char* newBufferSwap(const std::string* setName, int* bufSize) {
  // Two header bytes and the closing 0: a null name gives 3 bytes, the name "ab" gives 5.
  const int length = nameLength(setName) + 3;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 0;
  buf[1] = 0;
  writeName(buf, 2, setName);
  *bufSize = length;
  return buf;
}

unsigned char* newCircle(const float* center, float radius, float thickness, const float* color,
                         const std::string* setName, int* bufSize) {
  // As long as a point's packet, but the centre has only x and y, so the radius takes the third
  // float.
  const int length = nameLength(setName) + 30;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 1;
  buf[1] = 0;
  writeFloat(buf + 2, center[0]);
  writeFloat(buf + 8, center[1]);
  writeFloat(buf + 14, radius);
  writeFloat(buf + 20, thickness);
  writeColour(buf + 26, color, 3);
  writeName(buf, 29, setName);
  *bufSize = length;
  return buf;
}

unsigned char* newLine(const float* a, const float* b, float thickness, const float* color,
                       const std::string* setName, int* bufSize) {
  // Seven floats end at 2 + 42 = 44, the colour ends at 47, and the closing 0 makes 48.
  const int length = nameLength(setName) + 48;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 1;
  buf[1] = 1;
  writeFloat(buf + 2, a[0]);
  writeFloat(buf + 8, a[1]);
  writeFloat(buf + 14, a[2]);
  writeFloat(buf + 20, b[0]);
  writeFloat(buf + 26, b[1]);
  writeFloat(buf + 32, b[2]);
  writeFloat(buf + 38, thickness);
  writeColour(buf + 44, color, 3);
  writeName(buf, 47, setName);
  *bufSize = length;
  return buf;
}

unsigned char* newPoint(const float* p, float size, const float* color, const std::string* setName,
                        int* bufSize) {
  return newPositionPacket(2, p, size, color, setName, bufSize);
}

unsigned char* newSphere(const float* p, float radius, const float* color, const std::string* setName,
                         int* bufSize) {
  return newPositionPacket(3, p, radius, color, setName, bufSize);
}

unsigned char* newPolygon(const float* v, int numVerts, const float* color, const std::string* setName,
                          int* bufSize) {
  // The vertex count is a single byte; more would corrupt the packet.
  if (numVerts < 0 || numVerts > 255) {
    *bufSize = 0;
    return nullptr;
  }
  // Seven bytes precede the vertices and each vertex takes 18. A triangle without a set name needs
  // 54 + 8 = 62 bytes, its closing 0 at offset 61.
  const int length = 18 * numVerts + nameLength(setName) + 8;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 1;
  buf[1] = 4;
  buf[2] = static_cast<unsigned char>(numVerts);
  // Four components, since a polygon also carries alpha.
  writeColour(buf + 3, color, 4);
  int pos = 7;
  for (int i = 0; i < numVerts; ++i) {
    writeFloat(buf + pos, v[3 * i]);
    writeFloat(buf + pos + 6, v[3 * i + 1]);
    writeFloat(buf + pos + 12, v[3 * i + 2]);
    pos += 18;
  }
  writeName(buf, pos, setName);
  *bufSize = length;
  return buf;
}

unsigned char* newAnnotation(const std::string* text, const float* p, const float* color,
                             const std::string* setName, int* bufSize) {
  if (!text) {
    *bufSize = 0;
    return nullptr;
  }
  const int t = static_cast<int>(text->size());
  // Two strings, so two closing 0 bytes on top of 23 fixed ones. Text "Hi" with set "a" gives 28:
  // the text's 0 lands at 25, the set name at 26 and its 0 at 27.
  const int length = t + nameLength(setName) + 25;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 2;
  buf[1] = 0;
  writeFloat(buf + 2, p[0]);
  writeFloat(buf + 8, p[1]);
  writeFloat(buf + 14, p[2]);
  writeColour(buf + 20, color, 3);
  const int pos = writeName(buf, 23, text);
  writeName(buf, pos, setName);
  *bufSize = length;
  return buf;
}

unsigned char* newAgentAnnotation(const std::string* text, bool leftTeam, int agentNum, const float* color,
                                  int* bufSize) {
  // One byte holds both team and number: 3 becomes 2 on the left team and 130 on the right. The
  // two halves stay apart for numbers 1 to 128.
  const unsigned char agent = static_cast<unsigned char>((leftTeam ? agentNum - 1 : agentNum + 127) & 0xFF);
  if (!text) {
    unsigned char* buf = new unsigned char[3];
    buf[0] = 2;
    buf[1] = 2;
    buf[2] = agent;
    *bufSize = 3;
    return buf;
  }
  const int length = static_cast<int>(text->size()) + 7;
  unsigned char* buf = new unsigned char[length];
  buf[0] = 2;
  buf[1] = 1;
  buf[2] = agent;
  writeColour(buf + 3, color, 3);
  writeName(buf, 6, text);
  *bufSize = length;
  return buf;
}

RobovizLogger& RobovizLogger::Instance() {
  // Built on the first call, which therefore does the address lookup, and destroyed at program
  // exit.
  static RobovizLogger instance;
  return instance;
}

RobovizLogger::RobovizLogger() : socketFd(-1), destination(nullptr), addressList(nullptr) { init(); }

RobovizLogger::~RobovizLogger() { destroy(); }

// Opens an unconnected UDP socket, so a return of 0 does not show that a monitor is listening. Run
// destroy() before calling it again, because addressList and socketFd are overwritten.
int RobovizLogger::init() {
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;

  int rv = getaddrinfo("localhost", "32769", &hints, &addressList);
  if (rv != 0) {
    // Keeps destroy() from freeing a list that the failed lookup did not deliver.
    addressList = nullptr;
    fprintf(stderr, "getaddrinfo: %s\n", gai_strerror(rv));
    return 1;
  }

  // The name may resolve to both IPv6 and IPv4 addresses; the first one whose family yields a
  // socket is used.
  for (struct addrinfo* p = addressList; p != nullptr; p = p->ai_next) {
    int fd = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
    if (fd == -1) {
      perror("socket");
      continue;
    }
    socketFd = fd;
    // Points into addressList, so the list must stay allocated for as long as packets are sent.
    destination = p;
    return 0;
  }

  fprintf(stderr, "failed to bind socket\n");
  return 2;
}

// Resetting each handle lets the destructor follow an explicit call without releasing anything
// twice. Later packets are freed unsent.
void RobovizLogger::destroy() {
  if (addressList) freeaddrinfo(addressList);
  addressList = nullptr;
  destination = nullptr;
  if (socketFd >= 0) close(socketFd);
  socketFd = -1;
}

// Takes ownership of the packet and frees it whether or not it was sent. A null packet, from a
// builder that refused its input, is skipped.
void RobovizLogger::send(unsigned char* packet, int size) {
  if (packet && destination && socketFd >= 0) {
    sendto(socketFd, packet, static_cast<size_t>(size), 0, destination->ai_addr, destination->ai_addrlen);
  }
  delete[] packet;
}

void RobovizLogger::swapBuffers(const std::string* setName) {
  int size = 0;
  unsigned char* packet = newBufferSwap(setName, &size);
  send(packet, size);
}

void RobovizLogger::drawLine(float x1, float y1, float z1, float x2, float y2, float z2, float thickness,
                             float r, float g, float b, const std::string* setName) {
  // y is flipped here and not in newLine(), which writes coordinates as given.
  const float a[3] = {x1, -y1, z1};
  const float e[3] = {x2, -y2, z2};
  const float color[3] = {r, g, b};
  int size = 0;
  unsigned char* packet = newLine(a, e, thickness, color, setName, &size);
  send(packet, size);
}

void RobovizLogger::drawCircle(float x, float y, float radius, float thickness, float r, float g, float b,
                               const std::string* setName) {
  const float center[2] = {x, -y};
  const float color[3] = {r, g, b};
  int size = 0;
  unsigned char* packet = newCircle(center, radius, thickness, color, setName, &size);
  send(packet, size);
}

void RobovizLogger::drawSphere(float x, float y, float z, float radius, float r, float g, float b,
                               const std::string* setName) {
  const float p[3] = {x, -y, z};
  const float color[3] = {r, g, b};
  int size = 0;
  unsigned char* packet = newSphere(p, radius, color, setName, &size);
  send(packet, size);
}

void RobovizLogger::drawPoint(float x, float y, float z, float size, float r, float g, float b,
                              const std::string* setName) {
  const float p[3] = {x, -y, z};
  const float color[3] = {r, g, b};
  int bufSize = 0;
  unsigned char* packet = newPoint(p, size, color, setName, &bufSize);
  send(packet, bufSize);
}

void RobovizLogger::drawPolygon(const float* v, int numVerts, float r, float g, float b, float a,
                                const std::string* setName) {
  // The vertices go to the builder untouched, so a caller who wants them to line up with the other
  // shapes must negate y first.
  const float color[4] = {r, g, b, a};
  int size = 0;
  unsigned char* packet = newPolygon(v, numVerts, color, setName, &size);
  send(packet, size);
}

void RobovizLogger::drawAnnotation(const std::string* text, float x, float y, float z, float r, float g,
                                   float b, const std::string* setName) {
  const float p[3] = {x, -y, z};
  const float color[3] = {r, g, b};
  int size = 0;
  // A null text yields a null packet, which send() drops.
  unsigned char* packet = newAnnotation(text, p, color, setName, &size);
  send(packet, size);
}
