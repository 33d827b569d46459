/*
 * Asks Linux about sockets by descriptor: bytes read, peer address, inode, and which open socket
 * on a port is not yet known. A failed system call becomes an empty result or 0, never an
 * exception. None of these functions closes or changes the socket it is given.
 */
#include "web/ConnectionSocket.h"

#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace morfeta {
namespace {

// The port is held in network byte order in both families, hence ntohs.
std::optional<int> localPort(int socket) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return {};
}

bool isListening(int socket) {
  int listening = 0;
  socklen_t size = sizeof listening;
  return ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
}

}  // namespace

std::optional<std::uint64_t> bytesTaken(int socket) {
  // Received first, then what waits: bytes that come in between are then
  // counted as waiting, never as taken.
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return {};
  // The kernel writes back how much of the structure it filled; an older one may stop short of
  // this field, whose zero would then pass for a count.
  if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return {};
  int waiting = 0;
  if (::ioctl(socket, SIOCINQ, &waiting) != 0 || waiting < 0) return {};
  const auto waitingBytes = static_cast<std::uint64_t>(waiting);
  // With 500 received and 200 waiting, 300 were taken. Bytes arriving between the two calls can
  // make waiting the larger, and the unsigned difference would wrap, so it stops at 0.
  return info.tcpi_bytes_received > waitingBytes ? info.tcpi_bytes_received - waitingBytes : 0;
}

std::string peerAddress(int socket) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "";
  char host[NI_MAXHOST] = "";
  // NI_NUMERICHOST keeps this from a name lookup, which could block.
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
    return "";
  }
  return host;
}

ino_t inodeOf(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 ? status.st_ino : 0;
}

std::optional<int> unknownConnection(int port, const std::function<bool(ino_t)>& known) {
  struct Closing {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  std::unique_ptr<DIR, Closing> open(::opendir("/proc/self/fd"));
  if (!open) return {};
  // The directory's own descriptor shows up in the listing it reads, and is skipped below along
  // with "." and "..", which are not numbers.
  const int listing = ::dirfd(open.get());
  std::optional<int> found;
  while (const dirent* entry = ::readdir(open.get())) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || number == listing) continue;
    // The file each number names, through its link: the descriptors of
    // other threads are looked at, never used, so one they close meanwhile
    // is simply not there.
    struct stat status {};
    // Flags of 0 make fstatat follow the link to the open file; otherwise the link itself would be
    // described.
    if (::fstatat(listing, entry->d_name, &status, 0) != 0 || !S_ISSOCK(status.st_mode)) continue;
    // This test comes before any call on the number itself, so sockets already known are left
    // alone.
    if (known(status.st_ino)) continue;
    const int descriptor = static_cast<int>(number);
    if (localPort(descriptor) != port || isListening(descriptor)) continue;
    // A second match makes the choice ambiguous, so neither is returned.
    if (found) return {};
    found = descriptor;
  }
  return found;
}

}  // namespace morfeta
