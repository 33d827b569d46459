#pragma once
#include <filesystem>
#include <string>

namespace morfeta::testing {

// Makes a directory refuse every write for as long as it lives. Permission
// bits do not stop the superuser, so as root the directory is bind-mounted
// read-only over itself, or else marked immutable. `available()` is false
// when none of these works here; `how()` says which one was used.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(std::filesystem::path directory);
  ~ReadOnlyDirectory();
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
  bool available() const { return !how_.empty(); }
  const std::string& how() const { return how_; }

 private:
  std::filesystem::path directory_;
  std::string how_;
};

// A small file system of its own (tmpfs) mounted on `directory`, which
// must be empty; only the superuser can mount it.
class SmallFileSystem {
 public:
  SmallFileSystem(std::filesystem::path directory, std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool available() const { return mounted_; }
  // Writes a file that takes every free byte.
  void fill() const;

 private:
  std::filesystem::path directory_;
  bool mounted_ = false;
};

// What a write past a file-size limit does: fail with EFBIG (the signal
// ignored), or raise SIGXFSZ as the system does by default, which a program
// started meanwhile meets unless it ignores the signal itself.
enum class SizeLimitSignal { Ignored, Raised };

// Limits the size of every file this process and the programs it starts
// write, until it goes out of scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes, SizeLimitSignal signal = SizeLimitSignal::Ignored);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  long long previousSoft_;
  void (*previousHandler_)(int);
};

}  // namespace morfeta::testing
