#pragma once
#include <stdexcept>

namespace morfeta {

// Why the server does not start: a bad address, a port in use, a password
// file that others may read. The text is the one-line Italian message.
class ServeRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morfeta
