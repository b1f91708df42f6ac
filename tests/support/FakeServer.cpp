/*
 * Plays the server side of a TCP connection on the loopback address. acceptClient appends a client
 * and returns its index, which the other calls use to find it. Outgoing payloads get a length in
 * front and pass through writeAll; incoming bytes gather in the client's pending buffer until fill
 * has enough for a frame, and any surplus waits for the next call. The mutex guards the client
 * list but not the work on a single client, so a client must not be shared between threads at the
 * same time.
 */
#include "support/FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Never negative, since poll takes a negative time-out as an endless wait. After the deadline it
// makes one check without blocking.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

FakeServer::FakeServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("FakeServer: socket failed");
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(listenFd_, 32) < 0) {
    ::close(listenFd_);
    // The destructor does not run for a constructor that throws, so the socket is closed by hand
    // first.
    throw std::runtime_error("FakeServer: bind/listen failed");
  }
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

FakeServer::~FakeServer() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : clients_)
    if (c.fd >= 0) ::close(c.fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

// A listening socket polls as readable when a connection is waiting. Nothing is accepted here, so
// the call can be repeated.
bool FakeServer::clientPending(ms timeout) {
  pollfd pfd{listenFd_, POLLIN, 0};
  return ::poll(&pfd, 1, static_cast<int>(timeout.count())) == 1;
}

int FakeServer::acceptClient(ms timeout) {
  if (!clientPending(timeout)) return -1;
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  // Entries are never removed, so an index stays valid after its client is closed, and clientCount
  // includes closed clients.
  clients_.push_back(Client{fd, {}, {}});
  return static_cast<int>(clients_.size()) - 1;
}

std::size_t FakeServer::clientCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.size();
}

// The reference is used after the lock is released. That works because adding to the end of a
// deque leaves references to its elements valid; a vector could move them.
FakeServer::Client& FakeServer::client(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= clients_.size())
    throw std::out_of_range("FakeServer: no such client");
  return clients_[static_cast<std::size_t>(index)];
}

const FakeServer::Client& FakeServer::client(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= clients_.size())
    throw std::out_of_range("FakeServer: no such client");
  return clients_[static_cast<std::size_t>(index)];
}

std::string FakeServer::frame(std::string_view payload) {
  // The length is in network byte order and does not count itself: "abc" becomes the bytes 0 0 0 3
  // followed by the three letters.
  const uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
  std::string out(reinterpret_cast<const char*>(&n), 4);
  out.append(payload.data(), payload.size());
  return out;
}

bool FakeServer::writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take just part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
    // closed peer into an error return, where SIGPIPE would end the test program.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FakeServer::sendMessage(int index, std::string_view payload) { return writeAll(client(index).fd, frame(payload)); }

bool FakeServer::sendMessages(int index, const std::vector<std::string>& payloads) {
  std::string all;
  // Joined into one buffer, so that the client may find several messages in a single read.
  for (const auto& p : payloads) all += frame(p);
  return writeAll(client(index).fd, all);
}

bool FakeServer::sendInPieces(int index, std::string_view payload, const std::vector<std::size_t>& cuts, ms pause) {
  const int fd = client(index).fd;
  const std::string bytes = frame(payload);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // Cuts must ascend; one that is not past the previous cut or reaches the end is skipped, so no
    // piece is empty. For a payload of 6 bytes (10 framed) the cuts 2, 4 and 20 send bytes 0-1,
    // 2-3 and then 4-9.
    if (cut <= from || cut >= bytes.size()) continue;
    if (!writeAll(fd, std::string_view(bytes).substr(from, cut - from))) return false;
    from = cut;
    std::this_thread::sleep_for(pause);
  }
  return writeAll(fd, std::string_view(bytes).substr(from));
}

bool FakeServer::sendRaw(int index, std::string_view bytes) { return writeAll(client(index).fd, bytes); }

// count is the total wanted in pending, not an additional amount, so the call returns at once when
// enough is there. One read may bring in more than that.
bool FakeServer::fill(Client& c, std::size_t count, std::chrono::steady_clock::time_point deadline) {
  char buf[65536];
  while (c.pending.size() < count) {
    if (c.fd < 0) return false;
    pollfd pfd{c.fd, POLLIN, 0};
    // The remaining time is worked out anew in each round, so slow single bytes cannot stretch the
    // wait past the deadline.
    const int ready = ::poll(&pfd, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    c.pending.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> FakeServer::receivePayload(int index, ms timeout) {
  Client& c = client(index);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!fill(c, 4, deadline)) return std::nullopt;
  uint32_t n = 0;
  std::memcpy(&n, c.pending.data(), 4);
  n = ntohl(n);
  // The length stays in pending until the whole payload is there. After a time-out here a later
  // call can start again from the same bytes.
  if (!fill(c, 4 + static_cast<std::size_t>(n), deadline)) return std::nullopt;
  std::string payload = c.pending.substr(4, n);
  c.pending.erase(0, 4 + static_cast<std::size_t>(n));
  return payload;
}

std::optional<std::string> FakeServer::receiveMessage(int index, ms timeout) {
  auto payload = receivePayload(index, timeout);
  if (!payload) return std::nullopt;
  // The first NUL must also be the last byte: "abc" arrives as 4 bytes with the NUL at index 3.
  const auto nul = payload->find('\0');
  EXPECT_TRUE(!payload->empty() && nul == payload->size() - 1)
      << "the length must count exactly one trailing NUL; payload of " << payload->size() << " bytes";
  // A payload that failed the check still yields a text: the part before its first NUL, or all of
  // it when there is none.
  std::string text = payload->substr(0, nul == std::string::npos ? payload->size() : nul);
  client(index).texts.push_back(text);
  return text;
}

bool FakeServer::noMessageFor(int index, ms duration) {
  Client& c = client(index);
  // Bytes left over from an earlier read count as a message too.
  if (!c.pending.empty()) return false;
  return !fill(c, 1, std::chrono::steady_clock::now() + duration) && c.pending.empty();
}

bool FakeServer::waitForClose(int index, ms timeout) {
  Client& c = client(index);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buf[4096];
  while (c.fd >= 0) {
    pollfd pfd{c.fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    // Bytes that come before the close are kept for a later receive call.
    c.pending.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void FakeServer::closeClient(int index) {
  Client& c = client(index);
  if (c.fd >= 0) ::close(c.fd);
  // The entry remains with fd -1, which keeps the destructor from closing the descriptor twice and
  // makes fill fail at once.
  c.fd = -1;
}

// Holds what receiveMessage returned; payloads taken with receivePayload are not recorded here.
std::vector<std::string> FakeServer::received(int index) const { return client(index).texts; }
