#include "base/PosixFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace morfeta {

void FileHandle::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int FileHandle::closeReportingError() {
  if (fd_ < 0) return 0;
  const int result = ::close(std::exchange(fd_, -1));
  // After EINTR the descriptor is already gone on Linux; retrying could
  // close a descriptor another part of the program has just opened.
  if (result != 0 && errno != EINTR) return errno;
  return 0;
}

int writeAll(int fd, std::string_view bytes, long long offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = offset < 0
                            ? ::write(fd, bytes.data() + done, bytes.size() - done)
                            : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int syncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // Some file systems cannot flush a directory; the rename itself is done.
  if (::fsync(fd) != 0 && errno != EINVAL) error = errno;
  ::close(fd);
  return error;
}

}  // namespace morfeta
