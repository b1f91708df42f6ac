/*
 * Checks the byte packets that the drawing functions build for the RoboViz monitor, and then one
 * real datagram sent over loopback. Most tests call a builder, hand the result to take(), which
 * copies and frees it, and compare the bytes with a layout written out by hand. The layouts share
 * one pattern: two leading bytes, numbers as six characters of text, colours as one byte per
 * component, and a set name closed by a zero byte.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug/RobovizLogger.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes ownership of a builder's packet.
Bytes take(unsigned char* packet, const int& size) {
  // The size comes in by reference because callers write take(newLine(..., &size), size). The
  // order in which arguments are evaluated is not fixed, so a copy could be made before the
  // builder has stored the size; the reference is read only here, after both.
  Bytes bytes;
  if (packet) bytes.assign(packet, packet + size);
  delete[] packet;
  return bytes;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const float kRed[3] = {1.0f, 0.0f, 0.0f};

}  // namespace

TEST(RobovizPackets, LineMatchesTheByteLayout) {
  const float a[3] = {1, -2, 0};
  const float b[3] = {3, -4, 0.5f};
  int size = -1;
  Bytes got = take(newLine(a, b, 2, kRed, nullptr, &size), size);
  Bytes want = concat({{1, 1}, text("1.0000-2.0000.00003.0000-4.0000.50002.0000"), {255, 0, 0, 0}});
  // 2 leading bytes + 7 numbers of 6 + 3 colour bytes + 1 closing zero = 48.
  EXPECT_EQ(size, 48);
  EXPECT_EQ(got, want);
}

// The text is cut, not rounded: 12.3456 is sent as "12.345", and 1234567 loses its last digit. A
// minus sign uses up one of the six characters.
TEST(RobovizPackets, FloatsAreTheFirstSixCharactersOfTheirText) {
  struct Case {
    float value;
    const char* sent;
  } cases[] = {{1.5f, "1.5000"},   {-3.25f, "-3.250"}, {12.3456f, "12.345"}, {0.0f, "0.0000"},
               {-7.5f, "-7.500"},  {1234567.0f, "123456"}, {1.0f / 0.0f, "   inf"}};
  for (const Case& c : cases) {
    const float p[3] = {c.value, 0, 0};
    int size = 0;
    Bytes got = take(newPoint(p, 1, kRed, nullptr, &size), size);
    ASSERT_EQ(size, 30);
    EXPECT_EQ(std::string(got.begin() + 2, got.begin() + 8), c.sent) << c.value;
  }
}

// A component is limited to 0..1 and multiplied by 255, and the fraction is dropped: 0.5 gives
// 127.5 and so 127. NaN becomes 0.
TEST(RobovizPackets, ColourComponentsAreClampedThenTruncated) {
  struct Case {
    float component;
    unsigned char byte;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.8f, 204}, {1.2f, 255}, {-0.3f, 0}, {0.0f / 0.0f, 0}};
  for (const Case& c : cases) {
    const float center[2] = {0, 0};
    const float color[3] = {c.component, 0, 0};
    int size = 0;
    Bytes got = take(newCircle(center, 1, 1, color, nullptr, &size), size);
    ASSERT_EQ(size, 30);
    // The red byte follows 2 leading bytes and 4 numbers of 6, at 2 + 24 = 26.
    EXPECT_EQ(got[26], c.byte) << c.component;
  }
}

TEST(RobovizPackets, SetNamesEndInAZeroByteAndMayBeAbsent) {
  const float p[3] = {0, 0, 0};
  const std::string set = "loc";
  int size = 0;
  EXPECT_EQ(take(newBufferSwap(nullptr, &size), size), (Bytes{0, 0, 0}));
  EXPECT_EQ(take(newBufferSwap(&set, &size), size), concat({{0, 0}, text("loc"), {0}}));

  Bytes sphere = take(newSphere(p, 0.5f, kRed, &set, &size), size);
  EXPECT_EQ(size, 33);
  EXPECT_EQ(sphere[1], 3);
  // The name starts at 2 + 24 + 3 = 29, after the colour.
  EXPECT_EQ(Bytes(sphere.begin() + 29, sphere.end()), concat({text("loc"), {0}}));

  Bytes circle = take(newCircle(p, 1, 1, kRed, nullptr, &size), size);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(circle.back(), 0);
}

TEST(RobovizPackets, Annotations) {
  const float p[3] = {1, 2, 3};
  const std::string empty;
  const std::string set = "s";
  int size = 0;
  Bytes got = take(newAnnotation(&empty, p, kRed, &set, &size), size);
  // Length of the text, length of the set name, and 25 fixed bytes: 2 leading, 18 for the
  // position, 3 for the colour and 2 closing zeros.
  EXPECT_EQ(size, 0 + 1 + 25);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 2), (Bytes{2, 0}));
  EXPECT_EQ(Bytes(got.begin() + 23, got.end()), (Bytes{0, 's', 0}));

  const std::string hi = "hi";
  got = take(newAgentAnnotation(&hi, true, 1, kRed, &size), size);
  EXPECT_EQ(got, concat({{2, 1, 0, 255, 0, 0}, text("hi"), {0}}));
  got = take(newAgentAnnotation(&hi, false, 1, kRed, &size), size);
  // The third byte is the agent number less one, plus 128 when the flag is false: 0 and 128 for
  // agent 1, 130 for agent 3.
  EXPECT_EQ(got[2], 128);
  got = take(newAgentAnnotation(nullptr, false, 3, kRed, &size), size);
  // Without a text the packet shrinks to three bytes, and its second byte changes from 1 to 2.
  EXPECT_EQ(got, (Bytes{2, 2, 130}));
}

TEST(RobovizPackets, PolygonCountIsOneByteSoLargePolygonsAreRefused) {
  const float rgba[4] = {0, 1, 0, 0.5f};
  std::vector<float> v(3 * 300, 1.0f);
  // Starts at 7 so that the check for 0 proves the refusal wrote the size.
  int size = 7;
  EXPECT_EQ(newPolygon(v.data(), 300, rgba, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0);

  Bytes got = take(newPolygon(v.data(), 255, rgba, nullptr, &size), size);
  // 18 bytes per corner, plus 3 leading bytes, 4 colour bytes and the closing zero.
  EXPECT_EQ(size, 18 * 255 + 8);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 7), (Bytes{1, 4, 255, 0, 255, 0, 127}));
  EXPECT_EQ(std::string(got.begin() + 7, got.begin() + 25), "1.00001.00001.0000");

  // Refused polygons send nothing and do not crash.
  RobovizLogger::Instance().drawPolygon(v.data(), 300, 1, 1, 1, 1, nullptr);
}

// Receives the datagram that drawLine sends to the monitor port on loopback.
// "localhost" may resolve to either address family first, so both listen.
TEST(RobovizSocket, DrawLineArrivesWithYNegated) {
  int fds[2] = {-1, -1};
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(32769);
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  fds[0] = socket(AF_INET, SOCK_DGRAM, 0);
  if (fds[0] < 0 || bind(fds[0], reinterpret_cast<sockaddr*>(&v4), sizeof v4) != 0) {
    if (fds[0] >= 0) close(fds[0]);
    GTEST_SKIP() << "UDP port 32769 on 127.0.0.1 is taken; skipping the socket test";
  }
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(32769);
  v6.sin6_addr = in6addr_loopback;
  fds[1] = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fds[1] >= 0) {
    int only = 1;
    // Keeps the IPv6 socket off IPv4 traffic, so it can share the port number with the socket
    // bound above.
    setsockopt(fds[1], IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    if (bind(fds[1], reinterpret_cast<sockaddr*>(&v6), sizeof v6) != 0) {
      close(fds[1]);
      // -1 marks IPv6 as unavailable; the test then goes on with IPv4 alone, and poll gets one
      // entry.
      fds[1] = -1;
    }
  }

  // The y values go in as 2 and 4 and must arrive as -2 and -4, which gives the same bytes as in
  // LineMatchesTheByteLayout.
  RobovizLogger::Instance().drawLine(1, 2, 0, 3, 4, 0.5f, 2, 1, 0, 0, nullptr);

  pollfd pfd[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
  ASSERT_GT(poll(pfd, fds[1] >= 0 ? 2 : 1, 2000), 0) << "no datagram arrived on loopback";
  unsigned char buf[256];
  const int from = (pfd[0].revents & POLLIN) ? fds[0] : fds[1];
  ssize_t n = recv(from, buf, sizeof buf, 0);
  // A failed recv returns -1, which is turned into an empty packet here so that the comparison
  // fails cleanly.
  Bytes got(buf, buf + (n > 0 ? n : 0));
  Bytes want = concat({{1, 1}, text("1.0000-2.0000.00003.0000-4.0000.50002.0000"), {255, 0, 0, 0}});
  EXPECT_EQ(got, want);
  for (int fd : fds)
    if (fd >= 0) close(fd);
}
