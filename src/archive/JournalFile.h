#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/JournalEntry.h"
#include "archive/SystemFailure.h"
#include "base/PosixFile.h"

namespace morfeta {

// The journal's name: a DOS name that no archive's record file can take,
// since every record file ends in ".MRF".
inline constexpr const char* kJournalFileName = "GIORNALE.MRG";

// The journal of the archive whose descriptor lives in `directory`: beside
// the descriptor, in upper case beside "DESCRIVE.MRF" and in lower case
// beside "descrive.mrf"; an existing journal whose name differs only in
// letter case is taken as it is.
std::filesystem::path journalFilePath(const std::filesystem::path& directory);

// Where a journal lies: a name within an open directory (the archive's
// locked one, so that a directory moved meanwhile still gets its entries),
// or a path when `directory` is AT_FDCWD; and the name failures show.
struct JournalPlace {
  int directory;
  std::string name;
  std::filesystem::path shown;
};
// The journal of the archive of `directory`, within `directoryHandle` when
// that is open (>= 0).
JournalPlace journalPlace(const std::filesystem::path& directory, int directoryHandle);

// A journal's lines read one by one. Every line but the last must be a
// whole entry with its checksum, numbered one after the one before it;
// otherwise the journal is damaged. A last line that is cut short or fails
// its checksum is `torn`: what a stop in the middle of writing it leaves,
// unless the archive shows its change made (the caller decides that).
struct JournalScan {
  std::vector<JournalEntry> entries;  // oldest first
  std::int64_t wholeEnd = 0;          // bytes up to the end of the last whole entry
  std::optional<std::string> torn;    // the last line, when it is not a whole entry
  std::optional<std::string> damage;  // what is wrong and where, in Italian
};
JournalScan scanJournal(std::string_view bytes);

// The journal file itself, opened without following a link and refused
// unless it is a plain file: a link, a FIFO, a device or a directory in
// its place is Failure 75, before anything is read from it.
class JournalFile {
 public:
  // Opens the journal to read; a missing journal leaves it closed.
  static JournalFile openToRead(const JournalPlace& place);
  // Opens the journal to append, creating it (and flushing its directory)
  // when missing.
  static JournalFile openToWrite(const JournalPlace& place);

  bool isOpen() const { return handle_.isOpen(); }
  const std::filesystem::path& file() const { return place_.shown; }
  const JournalPlace& place() const { return place_; }
  // The whole file; a journal larger than the program can hold is damage.
  std::string readAll() const;
  std::int64_t size() const;
  // Whether the file on the disk is still the one opened, of `size` bytes:
  // nothing else wrote it or put another in its place since.
  bool unchangedSince(std::int64_t size) const;
  // Writes `bytes` at `offset` and flushes them to the disk; on a failure
  // the file is cut back to `offset` (removed when this open made it and
  // nothing was written yet) and the failure thrown.
  void appendAt(std::int64_t offset, std::string_view bytes);
  // Cuts the file to `size` bytes, flushed.
  void cutTo(std::int64_t size);

 private:
  void checkOpened(FileOperation operation);

  FileHandle handle_;
  JournalPlace place_{-1, {}, {}};
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool created_ = false;
};

// What a writer knows of the journal between its changes, so that each
// change reads the journal again only when something else wrote it.
struct JournalWriter {
  JournalFile file;
  std::int64_t end = 0;  // where the next entry goes
  std::int64_t lastSequence = 0;
  bool lastInterrupted = false;  // the entry at the end is of a change never made
  bool ready = false;
};

// Replaces the journal with `bytes` in one rename of a flushed temporary
// beside it, as the descriptor is saved.
void replaceJournal(const JournalPlace& place, std::string_view bytes);
// Whether `fileName` is a temporary that replaceJournal leaves behind when
// the run is killed.
bool isJournalTemporary(std::string_view fileName);

}  // namespace morfeta
