#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/JournalEntry.h"
#include "archive/OpenArchive.h"

namespace morfeta {

class RecordAppend;

// One confirmed change of an open archive, made of any number of record
// writes and a new count, recorded as one entry of the archive's journal.
// The entry reaches the disk before anything of the archive is touched;
// then the appended records (past the count, through one RecordAppend), the
// overwritten ones, and last the count. A stop at any moment leaves either
// the change made and its entry in the journal, or the archive as it was
// (with at most an entry the journal reads as interrupted). A journal that
// cannot be trusted refuses the change (Failure 75) before anything is
// written.
//
//   ArchiveChange change(archive, ChangeKind::Update);
//   change.overwrite(7, std::string(kNoteWidth, ' '));
//   change.append({"THE NOTE AGAIN, AT THE END"});
//   change.commit();
class ArchiveChange {
 public:
  ArchiveChange(OpenArchive& archive, ChangeKind kind);
  ~ArchiveChange();
  ArchiveChange(const ArchiveChange&) = delete;
  ArchiveChange& operator=(const ArchiveChange&) = delete;

  // Record `number` (1 to the count) becomes the 72 characters of `text`,
  // padded with blanks or cut, and CR LF.
  void overwrite(std::int64_t number, std::string_view text);
  // `texts` become the records after the last note (and after those this
  // change appends before them); the count rises over them.
  void append(const std::vector<std::string>& texts);
  // For an import too large to hold: `records` (whole records, laid out as
  // appendRecordLayout lays them) written past the count at once, where
  // they are no notes yet; the entry, with their checksum, follows them at
  // commit(), before the count rises over them. Not mixed with append().
  void appendLaidOut(std::string_view records);
  // Checks the journal and prepares the append (see RecordAppend) before
  // any piece is given, so that a journal or a directory that cannot take
  // the change refuses it before the input is read.
  void beginAppend();
  // The count the change leaves, for a restore that takes appended records
  // back out of the archive (they stay in the file past the count).
  void setCount(std::int64_t count) { count_ = count; }
  // For a restore: the entry of the change it takes back.
  void takesBack(std::int64_t sequence) { takesBack_ = sequence; }
  // Writes the journal entry, then makes the change. Gives the entry as
  // written. A change that changes nothing writes nothing.
  JournalEntry commit();
  bool committed() const { return committed_; }

 private:
  OpenArchive& archive_;
  ChangeKind kind_;
  std::vector<std::pair<std::int64_t, std::string>> overwritten_;  // number, 74 bytes
  std::vector<std::string> appended_;                              // texts
  std::unique_ptr<RecordAppend> streamed_;
  std::uint32_t streamedChecksum_ = 0;
  std::optional<std::int64_t> count_;
  std::optional<std::int64_t> takesBack_;
  bool committed_ = false;
};

// Records in the journal of the archive of `directory` that `descriptor`
// is created there, before its descriptor is written: the changes that
// follow are the new archive's, whatever the journal held before.
void journalCreation(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor);

}  // namespace morfeta
