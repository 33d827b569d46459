/*
 * Parses a listening address given as a port alone or as host and port, tells whether it is
 * loopback, and writes such a pair back as text. Hosts must be numeric, since inet_pton resolves
 * no names.
 */
#include "web/ListenAddress.h"

#include <arpa/inet.h>

#include <charconv>

namespace morfeta {
namespace {

std::optional<int> portNumber(std::string_view digits) {
  // from_chars would take a minus sign, so the first character must be a digit. Five digits always
  // fit an int; 99999 gets this far and is refused below.
  if (digits.empty() || digits.size() > 5 || digits.front() < '0' || digits.front() > '9') {
    return std::nullopt;
  }
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The end is compared so that "80a" is not read as 80.
  if (error != std::errc() || end != digits.data() + digits.size() || port > 65535) {
    return std::nullopt;
  }
  return port;
}

bool isAddress(const std::string& host, bool ipv6) {
  unsigned char bytes[16];
  return inet_pton(ipv6 ? AF_INET6 : AF_INET, host.c_str(), bytes) == 1;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
  ListenAddress address;
  std::string_view port = text;
  // The last colon parts host from port: "[::1]:8080" gives "::1" and 8080. Without brackets the
  // host is checked as IPv4, so "::1:8080" is refused. With no colon the host keeps its default.
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
      address.ipv6 = true;
    }
    address.host = std::string(host);
    if (!isAddress(address.host, address.ipv6)) return std::nullopt;
  }
  const auto number = portNumber(port);
  if (!number) return std::nullopt;
  address.port = *number;
  return address;
}

bool isLoopback(const ListenAddress& address) {
  if (address.ipv6) {
    in6_addr bytes{};
    return inet_pton(AF_INET6, address.host.c_str(), &bytes) == 1 && IN6_IS_ADDR_LOOPBACK(&bytes);
  }
  in_addr bytes{};
  return inet_pton(AF_INET, address.host.c_str(), &bytes) == 1 &&
         (ntohl(bytes.s_addr) >> 24) == 127;
}

std::string hostAndPort(std::string_view host, int port) {
  // Only an IPv6 host contains a colon; the brackets keep it apart from the port, as
  // parseListenAddress expects.
  const bool ipv6 = host.find(':') != std::string_view::npos;
  std::string text;
  if (ipv6) text += '[';
  text += host;
  if (ipv6) text += ']';
  text += ':';
  text += std::to_string(port);
  return text;
}

}  // namespace morfeta
