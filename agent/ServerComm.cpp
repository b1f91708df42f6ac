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
  const uint32_t length = htonl(static_cast<uint32_t>(text.size() + 1));
  std::memcpy(frame.lengthField, &length, sizeof length);

  const char* p = reinterpret_cast<const char*>(&frame);
  std::size_t remaining = text.size() + 5;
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

// Reads exactly count bytes; the end of the stream or a real error is the loss
// of the connection.
bool ServerComm::readFully(void* into, std::size_t count) {
  char* p = static_cast<char*>(into);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(socket.fd, p + got, count - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      connectionLost();
    } else if (errno != EINTR) {
      std::perror("ServerComm");
      connectionLost();
    }
  }
  return true;
}

bool ServerComm::receive() {
  readFully(frame.lengthField, sizeof frame.lengthField);
  uint32_t length = 0;
  std::memcpy(&length, frame.lengthField, sizeof length);
  const std::size_t n = ntohl(length);

  if (n > kMaxTextLength) {
    // Read past it so that the next length is found where it belongs.
    std::size_t left = n;
    while (left > 0) {
      const std::size_t chunk = left < sizeof frame.textBuffer ? left : sizeof frame.textBuffer;
      readFully(frame.textBuffer, chunk);
      left -= chunk;
    }
    frame.textBuffer[0] = '\0';
    std::fprintf(stderr, "ServerComm: skipped a message of %zu bytes (longer than %zu)\n", n, kMaxTextLength);
    return false;
  }

  std::size_t r = 0;
  while (r < n) {
    pollfd pfd{socket.fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      frame.textBuffer[r] = '\0';
      return false;
    }
    const ssize_t got = ::read(socket.fd, frame.textBuffer + r, n - r);
    if (got > 0) {
      r += static_cast<std::size_t>(got);
    } else if (got == 0) {
      connectionLost();
    } else if (errno != EINTR && errno != EAGAIN) {
      std::perror("ServerComm");
      connectionLost();
    }
  }
  frame.textBuffer[n] = '\0';
  return true;
}

std::string ServerComm::getMsg() const { return std::string(frame.textBuffer); }

std::string_view ServerComm::message() const { return std::string_view(frame.textBuffer); }

bool ServerComm::TestInput() {
  if (socket.fd < 0) return false;
  pollfd pfd{socket.fd, POLLIN, 0};
  return ::poll(&pfd, 1, 0) == 1;
}

bool ServerComm::SelectInput() {
  if (socket.fd < 0) return false;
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
}
