#include "archive/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

[[noreturn]] void notARegularFile(const std::filesystem::path& file, const char* site) {
  throw Failure(failures::kPathFileAccessError, site,
                failureDetail(shownFileName(file), "non \xC3\xA8 un file regolare"));
}

bool namesSomethingElse(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

int openRegularFile(const std::filesystem::path& file, int flags, const char* site, mode_t mode) {
  // Looked at before the open too: opening some devices already acts.
  if (namesSomethingElse(file)) notARegularFile(file, site);
  const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    if (namesSomethingElse(file)) notARegularFile(file, site);
    errno = error;
    return -1;
  }
  // The entry may have changed between the look and the open.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    notARegularFile(file, site);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace morfeta
