/*
 * Reads an archive's journal against its present state, takes back the newest change, or drops old
 * entries. Both operations go through archiveHistory first, so a journal that fails its checks
 * stops them before anything is written. An undo is carried out as a change of its own, while
 * forgetting puts a shortened journal in place of the old one.
 */
#include "archive/ChangeUndo.h"

#include "archive/ArchiveChange.h"
#include "base/NumberText.h"

namespace morfeta {

JournalHistory archiveHistory(const OpenArchive& archive) {
  const ArchiveIdentity identity = identityOf(archive.directory, archive.descriptor);
  const JournalFile journal =
      JournalFile::openToRead(journalPlace(archive.directory, archive.lock.directoryHandle()));
  return readJournalHistory(journal, {identity, archive.descriptor.noteCount, archive.records});
}

UndoOutcome undoNewestChange(OpenArchive& archive) {
  const JournalHistory history = archiveHistory(archive);
  // `newest` and `change` refer into `history`, which must therefore live until the outcome is
  // built.
  const HistoryEntry* newest = newestChangeInEffect(history);
  if (newest == nullptr) return {std::nullopt, "nessun cambiamento da ripristinare"};
  const JournalEntry& change = newest->entry;
  const ArchiveIdentity identity = identityOf(archive.directory, archive.descriptor);
  if (!showsChangeMade(change, {identity, archive.descriptor.noteCount, archive.records})) {
    return {std::nullopt, "l'archivio non contiene più ciò che il cambiamento n. " +
                              std::to_string(change.sequence) +
                              " vi lasciò: è stato cambiato da un altro programma"};
  }
  ArchiveChange restore(archive, ChangeKind::Restore);
  for (const RecordChange& record : change.records) {
    // A record without old bytes has nothing to write back; the count set below leaves it out. If
    // two records were appended to 10, the count returns to 10 and records 11 and 12 remain past
    // it.
    if (record.before) restore.overwrite(record.number, *record.before);
  }
  restore.setCount(change.countBefore);
  restore.takesBack(change.sequence);
  restore.commit();
  return {*newest, {}};
}

ForgetOutcome forgetEntriesBefore(OpenArchive& archive, std::int64_t time) {
  const JournalHistory history = archiveHistory(archive);
  const JournalFile journal =
      JournalFile::openToRead(journalPlace(archive.directory, archive.lock.directoryHandle()));
  if (!journal.isOpen()) return {};
  const std::string bytes = journal.readAll();
  const JournalScan scan = scanJournal(bytes);
  // Entries are kept whole, byte for byte, from the first one kept on.
  std::size_t first = 0;
  std::size_t offset = 0;
  // Stops at the first entry that is not older, even if older times follow it. Each entry is one
  // line: with two old lines of 100 and 120 bytes, `offset` ends at 220 and `first` at 2.
  while (first < scan.entries.size() && scan.entries[first].time < time) {
    offset = bytes.find('\n', offset) + 1;
    ++first;
  }
  ForgetOutcome outcome{static_cast<std::int64_t>(first),
                        static_cast<std::int64_t>(scan.entries.size() - first)};
  // A torn journal is rewritten even when no entry is old enough, which drops the bytes after
  // `wholeEnd`.
  if (first == 0 && !history.torn) return outcome;
  replaceJournal(journal.place(), std::string_view(bytes).substr(
                                      offset, static_cast<std::size_t>(scan.wholeEnd) - offset));
  // The archive starts again with a fresh writer, since the journal it wrote to has just been
  // replaced.
  archive.journal = JournalWriter{};
  return outcome;
}

}  // namespace morfeta
