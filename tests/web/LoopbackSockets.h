/*
 * Lets a test play either end of a TCP conversation. Listener takes a port the system picks, and
 * its port() is what connectTo or a server under test needs. New sockets are handed over as
 * FileHandle, while sendAll and closedWithin take a bare descriptor and leave it open. Failures to
 * connect or listen throw; the other two report by their bool.
 */
#pragma once
// TCP connections on 127.0.0.1 for the tests of the server's limits: a
// listening socket, a client's connection, and whether a connection has
// been closed from the other end.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "base/PosixFile.h"

namespace morfeta::testing {

inline sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

inline FileHandle connectTo(int port) {
  FileHandle client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopback(port);
  if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect");
  }
  return client;
}

class Listener {
 public:
  Listener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    // Port 0 lets bind choose a free port; getsockname, which must come after it, writes the
    // chosen number back into `address`.
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(socket_.get(), 16) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
  }
  int port() const { return port_; }
  FileHandle accept() const { return FileHandle(::accept4(socket_.get(), nullptr, nullptr, 0)); }

 private:
  FileHandle socket_;
  int port_ = 0;
};

inline bool sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE that would end the
    // test.
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Whether the other end closes `socket` within `wait`, what it sends
// meanwhile read and dropped.
inline bool closedWithin(int socket, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watched{socket, POLLIN, 0};
    // Only the time left is waited for, so a peer that keeps sending cannot extend it. A negative
    // timeout would wait forever, hence the floor of 0.
    if (::poll(&watched, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
    char dropped[4096];
    // Zero is the end of the stream; an error such as a reset counts as closed too.
    if (::recv(socket, dropped, sizeof dropped, 0) <= 0) return true;
  }
}

}  // namespace morfeta::testing
