#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveDescriptor.h"
#include "archive/JournalEntry.h"
#include "archive/JournalFile.h"
#include "archive/RecordFile.h"

namespace morfeta {

// Which archive entries belong to: its name without the blank fill and its
// record file's name (letter case aside), never its path.
struct ArchiveIdentity {
  std::string name;
  std::string recordFileName;
};
ArchiveIdentity identityOf(const std::filesystem::path& directory,
                           const ArchiveDescriptor& descriptor);
bool entryNames(const JournalEntry& entry, const ArchiveIdentity& identity);

// The archive as it stands now, against which entries are told made or not.
struct CurrentArchive {
  const ArchiveIdentity& identity;
  std::int64_t count;
  const RecordFile& records;  // may be closed for an empty archive
};
// Whether the archive holds what the change left: the count, the records'
// bytes after it (an import's by their checksum).
bool showsChangeMade(const JournalEntry& entry, const CurrentArchive& state);
// Whether the archive still holds what was there before the change, and not
// what it left: the change never happened.
bool showsChangeNotMade(const JournalEntry& entry, const CurrentArchive& state);

// One entry of the archive's journal and what became of its change.
struct HistoryEntry {
  JournalEntry entry;
  bool interrupted = false;  // the program stopped before making the change
  bool takenBack = false;    // a later restore took it back
};

// The journal read and checked against the archive.
struct JournalHistory {
  // The entries of this archive, oldest first: those since the creation
  // that made it (all of them when the journal holds none).
  std::vector<HistoryEntry> entries;
  std::int64_t lastSequence = 0;  // of the whole journal; 0 when empty
  bool lastInterrupted = false;   // the journal's last entry is of a change never made
  std::int64_t wholeEnd = 0;      // where the next entry goes
  bool torn = false;              // a torn last entry lies past wholeEnd
};

// Reads `journal` (a closed one is an empty journal). A damaged journal,
// one cut in an entry whose change the archive shows made, or (unless
// `anyOwner`, for a creation that gives the journal a new owner) one whose
// newest entry names another archive is Failure 75 naming the journal and
// what is wrong with it.
JournalHistory readJournalHistory(const JournalFile& journal, const CurrentArchive& state,
                                  bool anyOwner = false);

// The newest entry whose change is still in effect and can be taken back
// (neither a restore, a creation, interrupted nor taken back), or nothing.
const HistoryEntry* newestChangeInEffect(const JournalHistory& history);

}  // namespace morfeta
