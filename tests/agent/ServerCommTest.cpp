/*
 * Checks the agent's link to the server: how ServerComm cuts the byte stream into messages and
 * frames its own, and how the plain socket functions beneath it behave. A frame is a four-byte
 * length, highest byte first, followed by that many bytes. Most framing tests connect a ServerComm
 * to a FakeServer through Linked, let one side write and compare what the other side takes out.
 * The last tests close or refuse the connection and expect receive() to end the process, so they
 * run it in a child process.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "agent/ServerComm.h"
#include "support/FakeServer.h"

namespace {

using namespace std::chrono_literals;

// One thread is enough to connect both ends: the kernel completes the connection on the listening
// socket, so initialize() can return before acceptClient() is called. The server is declared
// first, so its port is known when the body runs.
struct Linked {
  FakeServer server;
  std::unique_ptr<ServerComm> comm = std::make_unique<ServerComm>();
  int client = -1;
  Linked() {
    comm->initialize("127.0.0.1", server.port());
    client = server.acceptClient();
  }
};

TEST(ServerCommFraming, TwoMessagesInOneWriteAreTakenOneAtATime) {
  Linked l;
  ASSERT_GE(l.client, 0);
  // Both frames go out in one write, so the second can already be in the agent's buffer when the
  // first is taken. It then has to be reported as waiting input although the socket itself may
  // have nothing more to read.
  ASSERT_TRUE(l.server.sendMessages(l.client, {"(first)", "(second message)"}));
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), "(first)");
  EXPECT_TRUE(l.comm->TestInput());
  EXPECT_TRUE(l.comm->hasBufferedInput());
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), "(second message)");
  EXPECT_FALSE(l.comm->TestInput());
  EXPECT_FALSE(l.comm->hasBufferedInput());
}

TEST(ServerCommFraming, MessagesArrivingInPiecesAreReassembled) {
  struct Case {
    const char* name;
    // The length takes up bytes 0 to 3, so a cut at 4 falls just between length and body. The cuts
    // 1, 4, 5 send one byte of the length, its other three, one byte of the body, then the rest.
    std::vector<std::size_t> cuts;  // offsets into the framed bytes
  };
  const std::string body(3000, 'x');
  const Case cases[] = {
      {"body in three writes", {4, 1000, 2000}},
      {"length cut 2 + 2", {2}},
      {"length cut 1 + 3, then body cut", {1, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Linked l;
    // The writer pauses between the pieces, so receive() has to wait for the rest and must not
    // take a short read for the whole message.
    std::thread writer([&] { l.server.sendInPieces(l.client, body, c.cuts, 30ms); });
    EXPECT_TRUE(l.comm->receive());
    writer.join();
    EXPECT_EQ(l.comm->getMsg(), body);
  }
}

TEST(ServerCommFraming, EmptyAndNulPayloads) {
  Linked l;
  l.server.sendMessage(l.client, "");
  // The explicit size 7 keeps the NUL and "def" in the payload. The agent's text ends at the first
  // NUL, yet all seven bytes are used up from the stream.
  l.server.sendMessage(l.client, std::string("abc\0def", 7));
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), "");
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), "abc");
  EXPECT_EQ(l.comm->message(), "abc");
}

TEST(ServerCommFraming, LargestPayloadFitsAndLongerOneIsSkippedWithoutLosingFraming) {
  Linked l;
  const std::string largest(ServerComm::kMaxTextLength, 'a');
  const std::string tooLong(70000, 'b');
  // A write this large may block until the other end reads, so it can't be done on the thread that
  // also calls receive().
  std::thread writer([&] {
    l.server.sendMessage(l.client, largest);
    l.server.sendMessage(l.client, tooLong);
    l.server.sendMessage(l.client, "(after)");
  });
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), largest);
  testing::internal::CaptureStderr();
  // The message of 70000 bytes is refused with its length on stderr and the text is left empty.
  // Its body still has to be read off the stream, or its bytes would be taken for the next length
  // and "(after)" would be lost.
  EXPECT_FALSE(l.comm->receive());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("70000"), std::string::npos);
  EXPECT_EQ(l.comm->getMsg(), "");
  ASSERT_TRUE(l.comm->receive());
  EXPECT_EQ(l.comm->getMsg(), "(after)");
  writer.join();
}

TEST(ServerCommFraming, OutgoingTextCarriesItsNulInTheLength) {
  Linked l;
  EXPECT_TRUE(l.comm->send("(syn)"));
  // Even an empty text makes a frame: its payload is the NUL alone, with length 1.
  EXPECT_TRUE(l.comm->send(""));
  auto syn = l.server.receivePayload(l.client);
  ASSERT_TRUE(syn);
  EXPECT_EQ(*syn, std::string("(syn)\0", 6));
  auto empty = l.server.receivePayload(l.client);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, std::string(1, '\0'));

  // The framed bytes themselves: 00 00 00 06 then the text and NUL.
  EXPECT_EQ(FakeServer::frame(*syn), std::string("\0\0\0\x06(syn)\0", 10));
}

TEST(ServerCommFraming, OverlongOutgoingTextIsRefused) {
  Linked l;
  testing::internal::CaptureStderr();
  // One character over the limit is refused as a whole. The next message the server gets is the
  // longest allowed one and nothing follows it, which shows that no part of the refused text went
  // out.
  EXPECT_FALSE(l.comm->send(std::string(ServerComm::kMaxTextLength + 1, 'x')));
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_TRUE(l.comm->send(std::string(ServerComm::kMaxTextLength, 'x')));
  auto got = l.server.receiveMessage(l.client);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), ServerComm::kMaxTextLength);
  EXPECT_TRUE(l.server.noMessageFor(l.client, 50ms));
}

TEST(ServerCommFraming, SendingToAClosedPeerFailsWithoutSignal) {
  Linked l;
  l.server.closeClient(l.client);
  bool failed = false;
  // The first sends after the close can still succeed, because the kernel accepts the bytes before
  // it learns that the peer is gone. The loop gives it up to 100 tries, 5 ms apart.
  for (int i = 0; i < 100 && !failed; ++i) {
    failed = !l.comm->send("(syn)");
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(failed);  // and the process is still here: no SIGPIPE
}

TEST(ServerCommFraming, UnopenedLinkSendsNothing) {
  ServerComm comm;
  EXPECT_FALSE(comm.send("(syn)"));
  EXPECT_FALSE(comm.TestInput());
}

// A port on loopback that nobody listens on.
int closedPort() {
  // Port 0 makes the kernel choose a free port, and getsockname() tells which one. The socket is
  // closed without ever listening, so a connection to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(SocketFunctions, RefusedConnectPrintsBothLinesWithNetworkOrderNumbers) {
  const int port = closedPort();
  testing::internal::CaptureStderr();
  Socket s = init_connection("127.0.0.1", port);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GE(s.fd, 0);
  const unsigned addr = htonl(INADDR_LOOPBACK);
  const unsigned netPort = htons(static_cast<uint16_t>(port));
  EXPECT_NE(err.find("SComm@init_connection Failed: "), std::string::npos) << err;
  const std::string line = "SComm@init_connection: Error " + std::to_string(ECONNREFUSED) + " Socket: " +
                           std::to_string(addr) + ":" + std::to_string(netPort) + "\n";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  // A refused connection still hands back an open descriptor, so the caller has to close it.
  close_connection(s);
}

TEST(SocketFunctions, UnresolvableHostGivesNoSocketAndSaysSo) {
  testing::internal::CaptureStderr();
  // The top-level name "invalid" is reserved and never resolves, so this does not depend on the
  // network the test runs in.
  Socket s = init_connection("no-such-host.invalid", 3100);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.fd, -1);
  EXPECT_NE(err.find("no-such-host.invalid"), std::string::npos);
}

TEST(SocketFunctions, DatagramRoundTripOnLoopback) {
  Socket rx;
  rx.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(rx.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(rx.fd, reinterpret_cast<sockaddr*>(&a), &len);
  Socket tx;
  tx.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // After getsockname() the address holds the port the kernel chose for the receiver, which makes
  // it the target for the sender.
  tx.address = a;

  char buf[8];
  EXPECT_EQ(receive_message(buf, sizeof buf, &rx), 0);  // nothing waits
  EXPECT_EQ(send_message("one", tx), 0);
  EXPECT_EQ(send_message("a longer text", tx), 0);
  // Two datagrams are waiting. The older "one" is dropped, and the 13 characters of the newer are
  // cut to 7 so that the NUL fits into the 8 bytes.
  EXPECT_EQ(wait_message(buf, sizeof buf, &rx), 1);
  EXPECT_STREQ(buf, "a longe");  // newest datagram, bounded by the buffer
  EXPECT_EQ(send_message(nullptr, tx), 0);
  close_connection(rx);
  close_connection(tx);
}

using ServerCommDeathTest = testing::Test;

// EXPECT_EXIT runs the block in a child process and checks its exit status and stderr. The peer
// sends only two of the four length bytes and closes. GoogleTest runs suites whose name ends in
// DeathTest before the others, so the child is started before other tests have created threads.
TEST_F(ServerCommDeathTest, PeerClosingInsideTheLengthEndsTheProcess) {
  FakeServer server;
  EXPECT_EXIT(
      {
        ServerComm comm;
        comm.initialize("127.0.0.1", server.port());
        const int c = server.acceptClient();
        server.sendRaw(c, std::string("\0\0", 2));
        server.closeClient(c);
        comm.receive();
      },
      testing::ExitedWithCode(1), "connection to the server lost");
}

// Ten bytes of the frame are sent: the whole length and six characters of the body, "(time ". The
// end therefore comes while the body is being read.
TEST_F(ServerCommDeathTest, PeerClosingInsideTheBodyEndsTheProcess) {
  FakeServer server;
  EXPECT_EXIT(
      {
        ServerComm comm;
        comm.initialize("127.0.0.1", server.port());
        const int c = server.acceptClient();
        server.sendRaw(c, FakeServer::frame("(time (now 1.0))").substr(0, 10));
        server.closeClient(c);
        comm.receive();
      },
      testing::ExitedWithCode(1), "connection to the server lost");
}

// The refused connect does not end the process by itself; initialize() returns, and receive() is
// the call that exits.
TEST_F(ServerCommDeathTest, UnconnectedLinkEndsTheProcessOnReceive) {
  const int port = closedPort();
  EXPECT_EXIT(
      {
        ServerComm comm;
        comm.initialize("127.0.0.1", port);
        comm.receive();
      },
      testing::ExitedWithCode(1), "connection to the server lost");
}

}  // namespace
