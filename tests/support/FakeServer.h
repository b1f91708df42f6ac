#ifndef TESTS_SUPPORT_FAKESERVER_H
#define TESTS_SUPPORT_FAKESERVER_H

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A scripted stand-in for the simulation server on 127.0.0.1 with an ephemeral
// port, speaking the 4-byte length framing. Every wait has a time-out so that a
// broken client fails the test instead of hanging it. One client is driven by
// one thread at a time; different clients may be driven from different threads.
class FakeServer {
 public:
  using ms = std::chrono::milliseconds;

  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const { return port_; }

  // Accepts the next client; its index, or -1 when none came in time.
  // Generous waits: under a loaded CI machine the agent takes seconds to build
  // itself before it connects; a passing test never waits this long.
  int acceptClient(ms timeout = ms(20000));
  // True when a client is waiting to be accepted within the time.
  bool clientPending(ms timeout);
  std::size_t clientCount() const;

  // The framed form of a payload (length and payload, no NUL added).
  static std::string frame(std::string_view payload);

  // One message: length and payload in one write.
  bool sendMessage(int client, std::string_view payload);
  // Several framed messages in one write.
  bool sendMessages(int client, const std::vector<std::string>& payloads);
  // The framed message written in pieces: cuts are byte offsets into the framed
  // bytes (0-3 fall inside the length), with a pause after each piece.
  bool sendInPieces(int client, std::string_view payload, const std::vector<std::size_t>& cuts, ms pause);
  bool sendRaw(int client, std::string_view bytes);

  // The next message's text. Records a test failure unless its length counts
  // exactly one trailing NUL. Nothing on time-out or when the client closed.
  std::optional<std::string> receiveMessage(int client, ms timeout = ms(20000));
  // The next message's raw payload as it arrived (NUL included).
  std::optional<std::string> receivePayload(int client, ms timeout = ms(20000));
  // True when no byte arrives from the client for the whole time.
  bool noMessageFor(int client, ms duration);
  // True when the client closes its end within the time (no more bytes).
  bool waitForClose(int client, ms timeout);

  void closeClient(int client);
  // Every text received from the client so far, in order.
  std::vector<std::string> received(int client) const;

 private:
  struct Client {
    int fd = -1;
    std::string pending;  // bytes read but not yet framed
    std::vector<std::string> texts;
  };
  Client& client(int index);
  const Client& client(int index) const;
  bool writeAll(int fd, std::string_view bytes);
  // Reads until at least `count` bytes are pending; false on time-out or close.
  bool fill(Client& c, std::size_t count, std::chrono::steady_clock::time_point deadline);

  int listenFd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::deque<Client> clients_;
};

#endif
