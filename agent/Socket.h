#ifndef AGENT_SOCKET_H
#define AGENT_SOCKET_H

#include <netinet/in.h>

#include <cstddef>

// One client socket and the IPv4 address it talks to.
struct Socket {
  int fd = -1;              // -1 when no socket could be made
  sockaddr_in address{};    // AF_INET, port and address in network byte order
};

// Opens a TCP connection to host:port. The returned socket has fd -1 when the
// host cannot be resolved or no socket can be made; a failed connect is
// reported on stderr and the unconnected socket is returned anyway.
Socket init_connection(const char* host, int port);

// Datagram helpers kept beside the stream link; the player itself does not use them.
// Sends the text and its NUL as one datagram: 0 when everything went out, else -1.
int send_message(const char* text, const Socket& sock);
// Reads one datagram of at most min(bufferSize - 1, 32768) bytes and NUL-terminates it;
// records the sender's port. 1 when something was read, 0 when nothing waits or the
// datagram was empty, -1 on error.
int receive_message(char* buffer, std::size_t bufferSize, Socket* sock);
// Takes the newest waiting datagram, or polls for one for up to about 5 s. 1 when
// something arrived, else 0.
int wait_message(char* buffer, std::size_t bufferSize, Socket* sock);

int close_connection(const Socket& sock);

#endif
