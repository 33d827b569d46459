/*
 * Works out what became of the journalled changes by setting the entries beside the archive's
 * present record count and bytes. An entry with a successor takes its verdict from that
 * successor's mark; the last one has none, so the archive itself decides it. readJournalHistory
 * then narrows the entries to the present archive's own and marks those a later restore took back,
 * and newestChangeInEffect picks from that result.
 */
#include "archive/JournalHistory.h"

#include <algorithm>

#include "archive/ArchivePaths.h"
#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

constexpr std::int64_t kChecksumBlock = 4096;

std::uint32_t appendedRecordsChecksum(const RecordFile& records, std::int64_t first,
                                      std::int64_t last) {
  std::uint32_t sum = 0;
  std::string block;
  // Both ends are included: for records 1 to 5000 it reads 4096 and then 904. An empty range reads
  // nothing and gives 0.
  for (std::int64_t at = first; at <= last; at += kChecksumBlock) {
    block.clear();
    records.readBlock(at, std::min(kChecksumBlock, last - at + 1), block);
    sum = journalChecksum(block, sum);
  }
  return sum;
}

bool holds(const CurrentArchive& state, std::int64_t number, const std::string& bytes) {
  // A closed record file holds nothing, and the test for it must come before the read.
  return state.records.isOpen() && state.records.read(number) == bytes;
}

[[noreturn]] void damaged(const JournalFile& journal, const std::string& what) {
  throw Failure(failures::kPathFileAccessError, "journal check",
                failureDetail(shownFileName(journal.file()), what));
}

// Whether what is left of a torn entry names a change the archive shows
// made: then the entry was whole once and has been cut since.
bool tornChangeWasMade(const EntryPrefix& prefix, const CurrentArchive& state) {
  // Equal counts would fit an update whether it was made or not, so only a count that moved is
  // proof, as when 10 became 12 and the archive has 12.
  if (prefix.countBefore && prefix.countAfter && *prefix.countBefore != *prefix.countAfter &&
      state.count == *prefix.countAfter) {
    return true;
  }
  return std::any_of(prefix.records.begin(), prefix.records.end(), [&](const RecordChange& change) {
    // An appended record tells nothing: the count says whether it counts.
    return change.before && *change.before != change.after && change.number <= state.count &&
           holds(state, change.number, change.after);
  });
}

}  // namespace

ArchiveIdentity identityOf(const std::filesystem::path& directory,
                           const ArchiveDescriptor& descriptor) {
  return {trimmedArchiveName(descriptor.name),
          recordFilePath(directory, descriptor).filename().string()};
}

bool entryNames(const JournalEntry& entry, const ArchiveIdentity& identity) {
  return entry.archiveName == identity.name &&
         equalIgnoringCase(entry.recordFileName, identity.recordFileName);
}

bool showsChangeMade(const JournalEntry& entry, const CurrentArchive& state) {
  if (entry.kind == ChangeKind::Creation) return entryNames(entry, state.identity);
  if (state.count != entry.countAfter) return false;
  for (const RecordChange& change : entry.records) {
    // A record past the new count is no longer part of the archive: with a countAfter of 10, a
    // change to record 12 is not compared.
    if (change.number <= entry.countAfter && !holds(state, change.number, change.after)) {
      return false;
    }
  }
  if (entry.appendedChecksum && entry.countAfter > entry.countBefore) {
    if (!state.records.isOpen()) return false;
    return appendedRecordsChecksum(state.records, entry.countBefore + 1, entry.countAfter) ==
           *entry.appendedChecksum;
  }
  return true;
}

bool showsChangeNotMade(const JournalEntry& entry, const CurrentArchive& state) {
  if (entry.kind == ChangeKind::Creation) return !entryNames(entry, state.identity);
  if (state.count != entry.countBefore) return false;
  for (const RecordChange& change : entry.records) {
    if (change.before && change.number <= entry.countBefore &&
        !holds(state, change.number, *change.before)) {
      return false;
    }
  }
  // An overwrite with identical bytes fits both states; it counts as made.
  return !showsChangeMade(entry, state);
}

JournalHistory readJournalHistory(const JournalFile& journal, const CurrentArchive& state,
                                  bool anyOwner) {
  JournalHistory history;
  if (!journal.isOpen()) return history;
  const JournalScan scan = scanJournal(journal.readAll());
  if (scan.damage) damaged(journal, *scan.damage);
  if (scan.torn && tornChangeWasMade(parseEntryPrefix(*scan.torn), state)) {
    damaged(journal, "l'ultima voce \xC3\xA8 tronca, ma il suo cambiamento \xC3\xA8 nell'archivio");
  }
  // Set ahead of the early return, so a journal holding just a torn line still reports it.
  history.wholeEnd = scan.wholeEnd;
  history.torn = scan.torn.has_value();
  if (scan.entries.empty()) return history;
  history.lastSequence = scan.entries.back().sequence;

  const std::size_t count = scan.entries.size();
  std::vector<char> interrupted(count, 0);
  for (std::size_t at = 0; at + 1 < count; ++at) {
    interrupted[at] = scan.entries[at + 1].previousInterrupted ? 1 : 0;
  }
  interrupted[count - 1] = showsChangeNotMade(scan.entries.back(), state) ? 1 : 0;
  history.lastInterrupted = interrupted[count - 1] != 0;

  // The newest entry that is not an interrupted creation tells whose
  // journal this is.
  std::size_t newest = count;
  // With creation A, an update and an interrupted creation B, newest stops at 2, so the update's
  // names are checked and not those of an archive never made.
  while (newest > 0 && scan.entries[newest - 1].kind == ChangeKind::Creation &&
         interrupted[newest - 1]) {
    --newest;
  }
  if (!anyOwner && newest > 0 && !entryNames(scan.entries[newest - 1], state.identity)) {
    const JournalEntry& other = scan.entries[newest - 1];
    damaged(journal, "\xC3\xA8 il giornale di un altro archivio (" + other.archiveName + ", " +
                         other.recordFileName + ")");
  }
  std::size_t first = newest;
  // Stops just after the latest creation that was made. With creations made at 0 and 2 and updates
  // at 1, 3 and 4, first goes from 5 to 3, and the step below brings it to 2.
  while (first > 0 &&
         !(scan.entries[first - 1].kind == ChangeKind::Creation && !interrupted[first - 1])) {
    --first;
  }
  if (first > 0) --first;  // the creation itself opens the archive's history

  for (std::size_t at = first; at < count; ++at) {
    history.entries.push_back({scan.entries[at], interrupted[at] != 0, false});
  }
  // Sequence numbers run without a gap, so an entry is found by its number.
  const std::int64_t base = history.entries.empty() ? 0 : history.entries.front().entry.sequence;
  for (const HistoryEntry& restore : history.entries) {
    if (restore.entry.kind != ChangeKind::Restore || restore.interrupted) continue;
    // With base 7, a restore of entry 9 gives index 2. A target older than the kept history gives
    // a negative index and is passed over.
    const std::int64_t at = restore.entry.takesBack.value_or(0) - base;
    if (at >= 0 && at < static_cast<std::int64_t>(history.entries.size())) {
      history.entries[static_cast<std::size_t>(at)].takenBack = true;
    }
  }
  return history;
}

// After changes 5 and 6 and a restore of 6, the walk passes over the restore and 6 and returns 5.
// The pointer leads into `history`, which must outlive it unaltered.
const HistoryEntry* newestChangeInEffect(const JournalHistory& history) {
  for (auto at = history.entries.rbegin(); at != history.entries.rend(); ++at) {
    const ChangeKind kind = at->entry.kind;
    if (kind == ChangeKind::Creation) return nullptr;
    if (kind == ChangeKind::Restore || at->interrupted || at->takenBack) continue;
    return &*at;
  }
  return nullptr;
}

}  // namespace morfeta
