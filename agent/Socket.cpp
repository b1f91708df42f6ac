/*
 * Opens an IPv4 TCP client socket and moves NUL-terminated text through a socket. init_connection
 * resolves the host, binds, connects and returns the descriptor with the peer address, which the
 * other functions then take. receive_message makes one read attempt without blocking, and
 * wait_message repeats it. The descriptor stays open until the caller hands it to
 * close_connection.
 */
#include "agent/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

Socket init_connection(const char* host, int port) {
  Socket sock;
  if (host == nullptr) host = "";

  // Resolve to a dotted IPv4 text; a literal address needs no resolver.
  std::string hostText;
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
    char dotted[INET_ADDRSTRLEN] = {0};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted) != nullptr) hostText = dotted;
  }
  if (found != nullptr) freeaddrinfo(found);
  in_addr hostAddr{};
  if (hostText.empty()) {
    // inet_aton reports bad text with 0, not with -1 as the socket calls do.
    if (inet_aton(host, &hostAddr) == 0) {
      std::fprintf(stderr, "SComm@init_connection: cannot resolve host '%s'\n", host);
      return sock;
    }
  } else if (inet_aton(hostText.c_str(), &hostAddr) == 0) {
    std::fprintf(stderr, "SComm@init_connection: cannot resolve host '%s'\n", host);
    return sock;
  }

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    std::fprintf(stderr, "SComm@init_connection: cannot create a socket: %s\n", std::strerror(errno));
    return sock;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // Port 0 lets the kernel pick a free local port.
  local.sin_port = htons(0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
    std::fprintf(stderr, "SComm@init_connection: cannot bind the socket: %s\n", std::strerror(errno));
    ::close(fd);
    return sock;
  }

  sock.address.sin_family = AF_INET;
  sock.address.sin_addr = hostAddr;
  sock.address.sin_port = htons(static_cast<uint16_t>(port));
  // Until here sock.fd is still -1, so the failure paths above return an unusable socket, and the
  // bind failure has to close fd itself. From here on the caller owns the descriptor.
  sock.fd = fd;

  if (::connect(fd, reinterpret_cast<const sockaddr*>(&sock.address), sizeof sock.address) < 0) {
    // Saved first, because perror may change errno before the next line prints it.
    const int err = errno;
    std::perror("SComm@init_connection Failed");
    std::fprintf(stderr, "SComm@init_connection: Error %d Socket: %u:%u\n", err,
                 static_cast<unsigned>(sock.address.sin_addr.s_addr),
                 static_cast<unsigned>(sock.address.sin_port));
  }

  int one = 1;
  // Turns off Nagle's algorithm, so small messages are not held back to be merged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return sock;
}

int send_message(const char* text, const Socket& sock) {
  if (text == nullptr) return 0;
  const std::size_t n = std::strlen(text) + 1;
  // MSG_NOSIGNAL turns a write to a closed stream into an error return instead of a SIGPIPE, which
  // by default ends the process.
  const ssize_t sent = ::sendto(sock.fd, text, n, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&sock.address), sizeof sock.address);
  return sent == static_cast<ssize_t>(n) ? 0 : -1;
}

int receive_message(char* buffer, std::size_t bufferSize, Socket* sock) {
  if (buffer == nullptr || bufferSize == 0 || sock == nullptr) return -1;
  // One byte is kept for the NUL: a buffer of 100 reads at most 99 bytes, so buffer[n] stays
  // inside it.
  const std::size_t limit = std::min<std::size_t>(bufferSize - 1, 32768);
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  const ssize_t n = ::recvfrom(sock->fd, buffer, limit, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    std::perror("receive_message");
    return -1;
  }
  buffer[n] = '\0';
  sock->address.sin_port = from.sin_port;
  return n == 0 ? 0 : 1;
}

int wait_message(char* buffer, std::size_t bufferSize, Socket* sock) {
  // The draining loop ends on a call that returns 0; when nothing waits, that call leaves the
  // buffer alone, so the last text read survives.
  if (receive_message(buffer, bufferSize, sock) == 1) {
    // Keep the newest of what was already waiting.
    while (receive_message(buffer, bufferSize, sock) == 1) {
    }
    return 1;
  }
  // 100 tries with 50 ms pauses make the 5 s; a read error counts as nothing received, so the
  // result is 0 and not -1.
  for (int i = 0; i < 100; ++i) {
    if (receive_message(buffer, bufferSize, sock) == 1) return 1;
    usleep(50000);
  }
  return 0;
}

// The Socket keeps its old fd number, which the system may give out again, so neither it nor a
// copy may be used or closed afterwards.
int close_connection(const Socket& sock) { return ::close(sock.fd); }
