/*
 * Carries length-prefixed text messages over one TCP socket. Outgoing text is framed and pushed
 * out whole, while incoming bytes collect in an input window between inputStart and inputEnd, from
 * which receive() takes one message at a time. Both directions share the frame block, so a send
 * overwrites the last received text. Waiting calls look at the window before the socket.
 */
#include "agent/ServerComm.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void ServerComm::initialize(const std::string& host, int port) {
  closeConnection();
  socket = init_connection(host.c_str(), port);
  std::memset(&frame, 0, sizeof frame);
}

bool ServerComm::send(std::string_view text) {
  if (text.size() > kMaxTextLength) {
    std::fprintf(stderr, "ServerComm: message of %zu characters is longer than %zu; not sent\n", text.size(),
                 kMaxTextLength);
    return false;
  }
  if (socket.fd < 0) return false;
  std::memcpy(frame.textBuffer, text.data(), text.size());
  frame.textBuffer[text.size()] = '\0';
  // The length counts the NUL but not itself: "abc" gives a length of 4 and 8 bytes on the wire.
  const uint32_t length = htonl(static_cast<uint32_t>(text.size() + 1));
  std::memcpy(frame.lengthField, &length, sizeof length);

  const char* p = reinterpret_cast<const char*>(&frame);
  std::size_t remaining = text.size() + 5;
  // The kernel may accept only part of the frame, so the loop goes on from the first unsent byte.
  while (remaining > 0) {
    // MSG_NOSIGNAL: a vanished peer must not kill the player with SIGPIPE.
    const ssize_t n = ::send(socket.fd, p, remaining, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    remaining -= static_cast<std::size_t>(n);
  }
  return true;
}

void ServerComm::connectionLost() {
  std::fprintf(stderr, "connection to the server lost\n");
  std::exit(1);
}

// The end of the stream or a real error is the loss of the connection.
void ServerComm::fill() {
  // An empty window returns to the front, which gives the read the whole buffer. A read with no
  // room would return 0 and pass for a closed connection.
  if (inputStart == inputEnd) inputStart = inputEnd = 0;
  for (;;) {
    const ssize_t n = ::read(socket.fd, input + inputEnd, sizeof input - inputEnd);
    if (n > 0) {
      inputEnd += static_cast<std::size_t>(n);
      return;
    }
    if (n == 0) connectionLost();
    if (errno != EINTR) {
      std::perror("ServerComm");
      connectionLost();
    }
  }
}

void ServerComm::need(std::size_t count) {
  // Moves the waiting bytes to the front only when count cannot fit behind inputStart. With 65536
  // bytes and inputStart at 65534, a 4-byte length would not fit.
  if (sizeof input - inputStart < count) {
    std::memmove(input, input + inputStart, buffered());
    inputEnd -= inputStart;
    inputStart = 0;
  }
  while (buffered() < count) fill();
}

bool ServerComm::receive() {
  need(sizeof frame.lengthField);
  uint32_t length = 0;
  std::memcpy(&length, input + inputStart, sizeof length);
  inputStart += sizeof length;
  const std::size_t n = ntohl(length);

  if (n > kMaxTextLength) {
    // Read past it so that the next length is found where it belongs.
    std::size_t left = n;
    while (left > 0) {
      if (buffered() == 0) fill();
      const std::size_t chunk = left < buffered() ? left : buffered();
      inputStart += chunk;
      left -= chunk;
    }
    frame.textBuffer[0] = '\0';
    std::fprintf(stderr, "ServerComm: skipped a message of %zu bytes (longer than %zu)\n", n, kMaxTextLength);
    return false;
  }

  need(n);
  std::memcpy(frame.textBuffer, input + inputStart, n);
  inputStart += n;
  // n is at most 65531, the last index of textBuffer, so the terminator always fits.
  frame.textBuffer[n] = '\0';
  return true;
}

std::string ServerComm::getMsg() const { return std::string(frame.textBuffer); }

std::string_view ServerComm::message() const { return std::string_view(frame.textBuffer); }

bool ServerComm::TestInput() {
  if (socket.fd < 0) return false;
  // poll sees only the socket, not bytes already read into the window.
  if (buffered() > 0) return true;
  pollfd pfd{socket.fd, POLLIN, 0};
  return ::poll(&pfd, 1, 0) == 1;
}

bool ServerComm::SelectInput() {
  if (socket.fd < 0) return false;
  if (buffered() > 0) return true;
  pollfd pfd{socket.fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&pfd, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

void ServerComm::closeConnection() {
  if (socket.fd >= 0) close_connection(socket);
  socket.fd = -1;
  // Leftover bytes would otherwise be taken as the first length of the next connection.
  inputStart = inputEnd = 0;
}
