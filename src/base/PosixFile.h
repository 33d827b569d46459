#pragma once
#include <filesystem>
#include <string_view>
#include <utility>

namespace morfeta {

// An open file descriptor, closed when it goes out of scope.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { reset(); }
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Closes and gives the error of the close (0 when none), since a close
  // can be the first to report a failed delayed write.
  int closeReportingError();
  void reset();

 private:
  int fd_ = -1;
};

// The permissions every new archive file is created with; the process's
// umask takes its part away as usual. Others never get write permission,
// even under an empty umask: they could rewrite any note.
inline constexpr unsigned kNewFileMode = 0664;

// Writes all of `bytes` at `offset` (or at the file position when `offset`
// is negative); returns 0 or the errno of the failure. A write that makes no
// progress counts as a full disk.
int writeAll(int fd, std::string_view bytes, long long offset = -1);

// Flushes the directory entry changes of `directory` (a rename, a new file)
// to the disk; returns 0 or the errno of the failure.
int syncDirectory(const std::filesystem::path& directory);

}  // namespace morfeta
