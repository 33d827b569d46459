#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

// The record file: 74-byte records numbered from 1; there is no header.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens `file` for reading and writing, creating it empty when it does
  // not exist; never truncates.
  static RecordFile open(const std::filesystem::path& file);

  bool isOpen() const { return fd_ >= 0; }
  void close();
  const std::filesystem::path& file() const { return file_; }

  // The 74 bytes of record `number`; a record short of 74 bytes reads as
  // a blank note.
  std::string read(std::int64_t number) const;
  // Records first .. first + count - 1 appended to `out`, 74 bytes each,
  // in one positioned read (for scans).
  void readBlock(std::int64_t first, std::int64_t count, std::string& out) const;
  // Writes the 72 characters of `text` (padded or cut) and CR LF as record
  // `number`, and flushes it to the disk.
  void write(std::int64_t number, std::string_view text);

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

// The record file named by a descriptor: path, name without trailing
// blanks, ".MRF", under `directory`.
std::filesystem::path recordFilePath(const std::filesystem::path& directory,
                                     const ArchiveDescriptor& descriptor);

}  // namespace morfeta
