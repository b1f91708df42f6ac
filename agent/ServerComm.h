#ifndef AGENT_SERVERCOMM_H
#define AGENT_SERVERCOMM_H

#include <cstddef>
#include <string>
#include <string_view>

#include "agent/Socket.h"

// A TCP link to the simulation server. Every message in both directions is a
// 4-byte big-endian length followed by that many bytes of text; outgoing texts
// carry a trailing NUL that the length counts.
class ServerComm {
 public:
  static constexpr std::size_t kTextBufferSize = 65532;
  // Longest text that fits with its NUL, outgoing or incoming.
  static constexpr std::size_t kMaxTextLength = kTextBufferSize - 1;

  ServerComm() = default;
  ServerComm(const ServerComm&) = delete;
  ServerComm& operator=(const ServerComm&) = delete;

  // Connects to host:port (closing an earlier connection of this link first).
  void initialize(const std::string& host, int port);

  // Sends one framed message, length, text and NUL, completely. False when the
  // text is too long, the link is not open or the peer is gone.
  bool send(std::string_view text);

  // Blocks until one whole message is in the buffer. False when the message had
  // to be skipped (too long). Losing the connection ends the process with
  // status 1.
  bool receive();

  // The last received text up to its first NUL.
  std::string getMsg() const;
  // The same without a copy; valid until the next receive or send.
  std::string_view message() const;

  // True when something is readable right now (or already read and not yet taken).
  bool TestInput();
  // True when the last read brought more than the message just taken: a further message,
  // or part of one, had already arrived. Asks the socket nothing.
  bool hasBufferedInput() const { return buffered() > 0; }
  // Blocks until something is readable.
  bool SelectInput();

  void closeConnection();

  bool isOpen() const { return socket.fd >= 0; }
  const Socket& connection() const { return socket; }

 private:
  // Kept as one block so that one write sends a whole framed message.
  struct Frame {
    unsigned char lengthField[4];
    char textBuffer[kTextBufferSize];
  };
  static_assert(sizeof(Frame) == 4 + kTextBufferSize, "frame must be contiguous");

  // Reads what the link holds (blocking until at least one byte) after the buffered bytes.
  void fill();
  // Blocks until count bytes (at most the input buffer's size) are buffered.
  void need(std::size_t count);
  std::size_t buffered() const { return inputEnd - inputStart; }
  [[noreturn]] static void connectionLost();

  Frame frame{};
  Socket socket;
  // Received bytes not yet taken: one read usually brings a whole framed message.
  char input[4 + kTextBufferSize];
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;
};

#endif
