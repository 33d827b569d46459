/*
 * Makes the operating system itself refuse writes: a read-only directory, a tiny file system that
 * can be filled, and a file-size limit. Each constructor sets the fault up and its destructor
 * takes it away, so the fault lasts as long as the object. The size limit and its signal setting
 * belong to the whole process.
 */
#include "support/FileSystemFaults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace morfeta::testing {
namespace {

bool setImmutable(const std::filesystem::path& directory, bool on) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Setting replaces the whole set of flags, so the other ones are carried over from the read
    // above.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

ReadOnlyDirectory::ReadOnlyDirectory(std::filesystem::path directory)
    : directory_(std::move(directory)) {
  if (::geteuid() != 0) {
    std::filesystem::permissions(
        directory_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    how_ = "permissions";
    return;
  }
  if (::mount(directory_.c_str(), directory_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
    // A first bind mount ignores the read-only flag; only a remount applies it.
    if (::mount(nullptr, directory_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
        0) {
      how_ = "read-only bind mount";
      return;
    }
    ::umount2(directory_.c_str(), MNT_DETACH);
  }
  if (setImmutable(directory_, true)) how_ = "immutable flag";
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
  if (how_ == "permissions") {
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
  } else if (how_ == "read-only bind mount") {
    ::umount2(directory_.c_str(), MNT_DETACH);
  } else if (how_ == "immutable flag") {
    setImmutable(directory_, false);
  }
}

SmallFileSystem::SmallFileSystem(std::filesystem::path directory, std::size_t bytes)
    : directory_(std::move(directory)) {
  std::filesystem::create_directories(directory_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ =
      ::geteuid() == 0 && ::mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
}

void SmallFileSystem::fill() const {
  const std::filesystem::path filler = directory_ / "filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'x');
  // Whole blocks go first for speed; once no block fits, single bytes take what is left.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

FileSizeLimit::FileSizeLimit(long long bytes, SizeLimitSignal signal) {
  // Set before the limit, so no write meets the limit under the old setting. An ignored signal
  // stays ignored in programs started meanwhile.
  previousHandler_ = std::signal(SIGXFSZ, signal == SizeLimitSignal::Ignored ? SIG_IGN : SIG_DFL);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  previousSoft_ = static_cast<long long>(limit.rlim_cur);
  // Only the soft limit moves; the hard one stays, so the destructor may raise the soft one again
  // without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previousSoft_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace morfeta::testing
