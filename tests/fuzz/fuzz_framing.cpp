// The framing of ServerComm::receive: bytes arriving from the server over a
// loopback TCP link, with cut and oversized lengths. Input byte 0 chooses how
// the stream ends: bit 0 clear, the rest of a cut frame arrives as 0 bytes (when
// at most 256 KiB are missing) and every frame must come out as framed; set,
// the link closes after the bytes, in a forked child, since losing the link
// ends the process with status 1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "agent/ServerComm.h"

namespace {

int listener = -1;
int port = 0;

int acceptOne() {
  int fd;
  do {
    fd = ::accept(listener, nullptr, nullptr);
  } while (fd < 0 && errno == EINTR);  // the fuzzer's timer
  if (fd < 0) std::abort();
  return fd;
}

void writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

std::uint32_t lengthAt(const std::vector<char>& s, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return ntohl(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  port = ntohs(a.sin_port);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool closeAfter = data[0] & 1;
  std::vector<char> stream(data + 1, data + size);

  static ServerComm comm;
  static int peer = -1;
  if (peer < 0) {
    comm.initialize("127.0.0.1", port);
    peer = acceptOne();
  }

  if (!closeAfter) {
    // Complete the last frame with 0 bytes.
    std::size_t at = 0;
    std::size_t frames = 0;
    bool fits = true;
    while (at < stream.size()) {
      if (stream.size() - at < 4) stream.resize(at + 4, 0);
      const std::size_t end = at + 4 + lengthAt(stream, at);
      if (end > stream.size()) {
        if (end - stream.size() > 256 * 1024) {
          fits = false;
          break;
        }
        stream.resize(end, 0);
      }
      at = end;
      ++frames;
    }
    if (fits) {
      std::thread writer([&] { writeAll(peer, stream.data(), stream.size()); });
      at = 0;
      for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t n = lengthAt(stream, at);
        const bool ok = comm.receive();
        const std::string_view body(stream.data() + at + 4, n);
        const std::string_view expected = n > ServerComm::kMaxTextLength ? "" : body.substr(0, body.find('\0'));
        if (ok != (n <= ServerComm::kMaxTextLength) || comm.message() != expected) __builtin_trap();
        at += 4 + n;
      }
      writer.join();
      if (comm.TestInput()) __builtin_trap();  // every byte sent was taken
      return 0;
    }
    stream.assign(data + 1, data + size);
  }

  // The link closes after the bytes: the child takes every whole frame, then
  // ends with status 1 at the end of the stream.
  fuzz::runForked(
      [] {
        ServerComm child;
        child.initialize("127.0.0.1", port);
        for (;;) child.receive();
      },
      [&] {
        const int fd = acceptOne();
        writeAll(fd, stream.data(), stream.size());
        ::close(fd);
      });
  return 0;
}
