/*
 * Takes a non-waiting exclusive lock on the archive's directory and keeps the handle that carries
 * it.
 */
#include "archive/ArchiveLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "archive/DescriptorFile.h"
#include "archive/SystemFailure.h"

namespace morfeta {

bool lockExclusively(int fd, const char* site, const std::filesystem::path& shown) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // These errors give false instead of a failure; a lock held elsewhere (EWOULDBLOCK) goes on to
    // the throw.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EBADF) return false;
    throwSystemFailure(errno, FileOperation::LockArchive, site, shown);
  }
  return true;
}

void ArchiveLock::acquire(const std::filesystem::path& directory) {
  if (held()) return;
  FileHandle handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The user knows an archive by its descriptor, so failures name that.
  const std::filesystem::path shown = descriptorFilePath(directory);
  if (!handle.isOpen()) {
    throwSystemFailure(errno, FileOperation::LockArchive, "archive lock open", shown);
  }
  // The result is ignored on purpose: without locks the handle is still kept, so held() then says
  // only that the directory is open.
  lockExclusively(handle.get(), "archive lock", shown);
  handle_ = std::move(handle);
}

}  // namespace morfeta
