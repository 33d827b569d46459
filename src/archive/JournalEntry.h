#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morfeta {

// What a journal entry records. The words are the ones the journal file and
// --history use; "ripristino" is an undo, never to be confused with the full
// screen's "Annullo", which blanks a note.
enum class ChangeKind { Insertion, Update, Import, Restore, Creation };
const char* changeKindWord(ChangeKind kind);

// One record a change writes: its number, its 74 bytes before (none for a
// record appended past the count, which was no note) and after.
struct RecordChange {
  std::int64_t number = 0;
  std::optional<std::string> before;
  std::string after;

  bool operator==(const RecordChange&) const = default;
};

// One confirmed change of an archive. The archive is named by its name and
// its record file's name, never by a path, so that it can be moved with its
// journal.
struct JournalEntry {
  std::int64_t sequence = 0;  // 1, 2, ... with no gap
  std::int64_t time = 0;      // seconds since 1970-01-01 UTC
  ChangeKind kind = ChangeKind::Insertion;
  std::int64_t countBefore = 0;
  std::int64_t countAfter = 0;
  std::vector<RecordChange> records;
  // An import keeps only a checksum of the records it appended, numbers
  // countBefore + 1 to countAfter.
  std::optional<std::uint32_t> appendedChecksum;
  // For a restore: the sequence number of the change it takes back.
  std::optional<std::int64_t> takesBack;
  // The entry before this one is of a change that never happened: the
  // program stopped between writing that entry and making the change.
  bool previousInterrupted = false;
  std::string archiveName;     // without its blank fill, as the descriptor holds it
  std::string recordFileName;  // "LIBRI.MRF", as this system names it

  bool operator==(const JournalEntry&) const = default;
};

// The longest line a journal entry may take; anything longer is damage.
inline constexpr std::size_t kLongestJournalLine = 64 * 1024;

// The entry as one line of the journal, its checksum last, LF at the end.
std::string formatJournalEntry(const JournalEntry& entry);

// The entry a whole line (without its LF) holds, or nothing when its
// checksum or any field is wrong.
std::optional<JournalEntry> parseJournalEntry(std::string_view line);

// What is left of an entry cut short: the fields that arrived whole (a cut
// field, the checksum and the name fields are missing). Tells whether the
// change it began to record was made.
struct EntryPrefix {
  std::optional<ChangeKind> kind;
  std::optional<std::int64_t> countBefore;
  std::optional<std::int64_t> countAfter;
  std::vector<RecordChange> records;
};
EntryPrefix parseEntryPrefix(std::string_view cut);

// The checksum of bytes as journal entries keep it (CRC-32).
std::uint32_t journalChecksum(std::string_view bytes, std::uint32_t running = 0);

}  // namespace morfeta
