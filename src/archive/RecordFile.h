#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveDescriptor.h"
#include "base/PosixFile.h"

namespace morfeta {

// What opening a record file does about a file that is not there, and
// whether the open keeps other runs off it.
struct RecordFileOptions {
  // A missing file is created empty; otherwise it is Failure 75 (the
  // descriptor counts notes that no file holds).
  bool createIfMissing = true;
  // An exclusive advisory lock for as long as the file is open; Failure 70
  // when another run holds it.
  bool lock = false;
  // Opened for reading only, never created: for the readers that run
  // beside a writer and must change nothing.
  bool readOnly = false;
};

// The record file: 74-byte records numbered from 1; there is no header and
// no record 0. Opened for reading and writing, never truncated.
class RecordFile {
 public:
  RecordFile() = default;

  // Opens `file` as it is named (see recordFilePath for the name).
  static RecordFile open(const std::filesystem::path& file, RecordFileOptions options = {});

  bool isOpen() const { return handle_.isOpen(); }
  // The same file opened again for reading only, with no lock: it reads the
  // same file even after this one is closed or another archive is opened.
  RecordFile reader() const;
  void close() { handle_.reset(); }
  const std::filesystem::path& file() const { return file_; }
  // Whether the open made the file.
  bool created() const { return created_; }

  // The 74 bytes of record `number`. A last record shorter than 74 bytes
  // reads as the bytes it holds, blank-padded to 72, and CR LF; a record
  // past the end of the file reads as a blank note.
  std::string read(std::int64_t number) const;
  // Records first .. first + count - 1 appended to `out`, 74 bytes each,
  // in one positioned read (for scans).
  void readBlock(std::int64_t first, std::int64_t count, std::string& out) const;
  // The same records into `out`, which holds count x 74 bytes; the read
  // goes straight into it (a page-aligned buffer is copied into fastest).
  void readRecords(std::int64_t first, std::int64_t count, char* out) const;
  // Writes the 72 characters of `text` (padded with blanks or cut) and CR LF
  // as record `number`, and flushes it to the disk before returning. A
  // record that fails to be written past the old end of the file leaves the
  // file as it was.
  void write(std::int64_t number, std::string_view text);
  // Writes `texts` as records first, first + 1, ... in one write and one
  // flush, each as write() makes it. On a failure no record past the old
  // end of the file is left.
  void writeRun(std::int64_t first, const std::vector<std::string>& texts);
  // Writes `records`, whole records as appendRecordLayout lays them out, as
  // records first, first + 1, ... without flushing them: for a writer that
  // flushes once after many writes and cuts the file back when one fails.
  void writeLaidOut(std::int64_t first, std::string_view records);
  // Brings what was written to the disk.
  void flush();
  // Starts bringing records first .. first + count - 1 to the disk without
  // waiting for them, so that a flush after many writes has less to wait
  // for. Where the system cannot, nothing happens.
  void startFlush(std::int64_t first, std::int64_t count) noexcept;
  // Cuts the file back to `size` bytes, as far as the system lets it: the
  // undoing of writes past the old end that cannot be reported further.
  void cutBack(std::int64_t size) noexcept;
  // The file's size in bytes now.
  std::int64_t size() const;
  // How many records the file holds now, a short last one included.
  std::int64_t recordsHeld() const;

 private:
  FileHandle handle_;
  std::filesystem::path file_;
  bool created_ = false;
};

// Appends the record holding `text` as it is stored: its first 72
// characters padded with blanks, then CR LF.
void appendRecordLayout(std::string& out, std::string_view text);
// Appends a blank record, 72 blanks and CR LF, and gives the place of its
// text, for a writer that puts the characters in itself.
char* appendBlankRecord(std::string& out);

// The record file named by a descriptor whose file lives in `directory`:
// path, name without its blanks, ".MRF", mapped to this system's names as
// ArchivePaths.h tells.
std::filesystem::path recordFilePath(const std::filesystem::path& directory,
                                     const ArchiveDescriptor& descriptor);

}  // namespace morfeta
