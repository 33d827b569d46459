#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace morfeta {

// Where the server listens: an IPv4 address in dotted form or an IPv6 one
// (written in brackets before the port), and a port.
struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 0;
  bool ipv6 = false;
};

// "[ADDRESS:]PORT" as --serve takes it; 127.0.0.1 when the address is left
// out, port 0 for one the system picks. Nothing when it is neither.
std::optional<ListenAddress> parseListenAddress(std::string_view text);

// Whether only this machine can reach the address (127.0.0.0/8 or ::1).
bool isLoopback(const ListenAddress& address);

// "HOST:PORT" as a browser writes it in Host and in an address, an IPv6
// host in brackets.
std::string hostAndPort(std::string_view host, int port);

}  // namespace morfeta
