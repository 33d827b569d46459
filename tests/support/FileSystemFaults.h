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

// Limits the size of every file this process writes (writes past it fail
// with EFBIG instead of raising a signal) until it goes out of scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  long long previousSoft_;
  void (*previousHandler_)(int);
};

}  // namespace morfeta::testing
