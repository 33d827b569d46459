#include "cli/InputSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/SystemFailure.h"

namespace morfeta {
namespace {

// How much one read asks for: large reads for speed, small enough that the
// held bytes stay a few of these.
constexpr std::size_t kPiece = 1 << 20;

}  // namespace

void InputSource::fill(std::size_t wanted) {
  // What is left of the last window goes to the front, then the reads fill
  // in after it.
  const std::size_t held = view_.size();
  const std::size_t needed = std::max(held + kPiece, wanted);
  if (buffer_.size() < needed) {
    std::string larger(std::max(needed, 2 * kPiece), '\0');
    if (held > 0) std::memcpy(larger.data(), view_.data(), held);
    buffer_ = std::move(larger);
  } else if (held > 0 && view_.data() != buffer_.data()) {
    std::memmove(buffer_.data(), view_.data(), held);
  }
  std::size_t have = held;
  while (have < wanted && !ended_) {
    const ssize_t got = ::read(fd_, buffer_.data() + have, buffer_.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadInput, "input read");
    }
    if (got == 0) ended_ = true;
    have += static_cast<std::size_t>(got);
  }
  view_ = std::string_view(buffer_.data(), have);
}

}  // namespace morfeta
