#pragma once
// What the system tells about the socket of a connection the server has
// accepted: who is at the other end, how much of what came in has been
// read, and which descriptor was accepted last.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace morfeta {

// The bytes of a TCP connection that the program has read so far (those
// received less those still waiting in the system); none for a socket the
// system cannot tell about.
std::optional<std::uint64_t> bytesTaken(int socket);

// The address at the other end, in digits; empty when the system cannot say.
std::string peerAddress(int socket);

// The descriptor of the one socket on the local `port`, other than the
// listening one, that `known` (given its inode) does not know: the
// connection just accepted, when the listening socket and those accepted
// before are all known. None when there is no such socket, or more than one.
// Only that socket is used; the others are known by their inodes alone.
std::optional<int> unknownConnection(int port, const std::function<bool(ino_t)>& known);

// The inode that names the file open as `descriptor`, 0 when it is not open.
ino_t inodeOf(int descriptor);

}  // namespace morfeta
