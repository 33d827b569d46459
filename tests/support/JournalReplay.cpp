/*
 * Replays the journal over the starting notes, then compares the result with the files: first the
 * count, then each record up to it. A Failure thrown while the archive is opened or replayed
 * becomes a failed assertion with its number, site and detail.
 */
#include "support/JournalReplay.h"

#include "archive/ChangeUndo.h"
#include "archive/JournalEntry.h"
#include "archive/OpenArchive.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"

namespace morfeta::testing {

::testing::AssertionResult journalAgrees(const std::filesystem::path& directory,
                                         const std::vector<std::string>& startNotes) {
  OpenArchive archive(directory);
  std::vector<std::string> records;
  for (const std::string& note : startNotes) records.push_back(storedRecord(note));
  std::int64_t count = static_cast<std::int64_t>(records.size());
  try {
    openArchiveForReading(archive);
    const JournalHistory history = archiveHistory(archive);
    for (const HistoryEntry& item : history.entries) {
      if (item.interrupted) continue;
      const JournalEntry& entry = item.entry;
      for (const RecordChange& change : entry.records) {
        // A change may lie past the end: with 2 records, a change to number 5 grows the list to 5
        // and leaves 3 and 4 empty until something fills them.
        if (records.size() < static_cast<std::size_t>(change.number)) {
          records.resize(static_cast<std::size_t>(change.number));
        }
        records[static_cast<std::size_t>(change.number - 1)] = change.after;
      }
      // Going from 3 notes to 5 reads two records, starting at number 4.
      if (entry.appendedChecksum && entry.countAfter > entry.countBefore) {
        // The records themselves are not in the journal: their checksum is.
        std::string appended;
        archive.records.readBlock(entry.countBefore + 1, entry.countAfter - entry.countBefore,
                                  appended);
        if (journalChecksum(appended) != *entry.appendedChecksum) {
          return ::testing::AssertionFailure()
                 << "entry " << entry.sequence << ": the appended records differ";
        }
        // Only after the checksum has matched are the archive's own records taken into the replay.
        records.resize(static_cast<std::size_t>(entry.countAfter));
        for (std::int64_t n = entry.countBefore + 1; n <= entry.countAfter; ++n) {
          records[static_cast<std::size_t>(n - 1)] = archive.records.read(n);
        }
      }
      // An entry may lower the count while the list keeps its length; records beyond the final
      // count are not compared.
      count = entry.countAfter;
    }
  } catch (const Failure& failure) {
    return ::testing::AssertionFailure() << "failure " << failure.number() << " at "
                                         << failure.site() << ": " << failure.detail();
  }
  // Checked first, because the loop below reads the archive up to this count.
  if (archive.descriptor.noteCount != count) {
    return ::testing::AssertionFailure() << "the journal tells " << count << " notes, the archive "
                                         << archive.descriptor.noteCount;
  }
  for (std::int64_t n = 1; n <= count; ++n) {
    if (archive.records.read(n) != records[static_cast<std::size_t>(n - 1)]) {
      return ::testing::AssertionFailure()
             << "record " << n << ": the archive holds [" << archive.records.read(n)
             << "], the journal tells [" << records[static_cast<std::size_t>(n - 1)] << "]";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morfeta::testing
