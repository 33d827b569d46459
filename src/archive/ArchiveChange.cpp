#include "archive/ArchiveChange.h"

#include <ctime>

#include "archive/DescriptorFile.h"
#include "archive/JournalHistory.h"
#include "archive/RecordAppend.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

// The journal as this writer may append to it: read and checked against
// the archive unless nothing but this writer touched it since its last
// change.
JournalWriter& preparedJournal(OpenArchive& archive, const ArchiveIdentity& identity) {
  JournalWriter& writer = archive.journal;
  if (writer.ready && writer.file.isOpen() && writer.file.unchangedSince(writer.end)) {
    return writer;
  }
  writer.ready = false;
  writer.file =
      JournalFile::openToWrite(journalPlace(archive.directory, archive.lock.directoryHandle()));
  const CurrentArchive state{identity, archive.descriptor.noteCount, archive.records};
  const JournalHistory history = readJournalHistory(writer.file, state);
  // What a stop in the middle of writing an entry left: no change was made.
  if (history.torn) writer.file.cutTo(history.wholeEnd);
  writer.end = history.wholeEnd;
  writer.lastSequence = history.lastSequence;
  writer.lastInterrupted = history.lastInterrupted;
  writer.ready = true;
  return writer;
}

void writeEntry(JournalWriter& writer, JournalEntry& entry) {
  entry.sequence = writer.lastSequence + 1;
  entry.time = static_cast<std::int64_t>(std::time(nullptr));
  entry.previousInterrupted = writer.lastInterrupted;
  const std::string line = formatJournalEntry(entry);
  writer.ready = false;
  writer.file.appendAt(writer.end, line);
  writer.end += static_cast<std::int64_t>(line.size());
  writer.lastSequence = entry.sequence;
  // Until the change is made, the entry is of a change that did not happen.
  writer.lastInterrupted = true;
  writer.ready = true;
}

std::string laidOut(std::string_view text) {
  std::string record;
  appendRecordLayout(record, text);
  return record;
}

}  // namespace

ArchiveChange::ArchiveChange(OpenArchive& archive, ChangeKind kind)
    : archive_(archive), kind_(kind) {}

ArchiveChange::~ArchiveChange() = default;

void ArchiveChange::overwrite(std::int64_t number, std::string_view text) {
  if (number < 1 || number > archive_.descriptor.noteCount) {
    throw Failure(failures::kBadFileNameOrNumber, "record write");
  }
  overwritten_.emplace_back(number, laidOut(text));
}

void ArchiveChange::append(const std::vector<std::string>& texts) {
  appended_.insert(appended_.end(), texts.begin(), texts.end());
}

void ArchiveChange::beginAppend() {
  if (streamed_) return;
  preparedJournal(archive_, identityOf(archive_.directory, archive_.descriptor));
  streamed_ = std::make_unique<RecordAppend>(archive_);
}

void ArchiveChange::appendLaidOut(std::string_view records) {
  beginAppend();
  streamedChecksum_ = journalChecksum(records, streamedChecksum_);
  streamed_->addLaidOut(records);
}

JournalEntry ArchiveChange::commit() {
  OpenArchive& archive = archive_;
  const ArchiveIdentity identity = identityOf(archive.directory, archive.descriptor);
  JournalWriter& writer = preparedJournal(archive, identity);

  const std::int64_t countBefore = archive.descriptor.noteCount;
  const std::int64_t appendedCount =
      streamed_ ? streamed_->added() : static_cast<std::int64_t>(appended_.size());
  JournalEntry entry;
  entry.kind = kind_;
  entry.countBefore = countBefore;
  entry.countAfter = count_.value_or(countBefore + appendedCount);
  entry.takesBack = takesBack_;
  entry.archiveName = identity.name;
  entry.recordFileName = identity.recordFileName;
  for (const auto& [number, bytes] : overwritten_) {
    entry.records.push_back({number, archive.records.read(number), bytes});
  }
  // An import keeps a checksum of its records rather than the records.
  if (streamed_) {
    entry.appendedChecksum = streamedChecksum_;
  } else if (kind_ == ChangeKind::Import) {
    std::uint32_t sum = 0;
    for (const std::string& text : appended_) sum = journalChecksum(laidOut(text), sum);
    entry.appendedChecksum = sum;
  } else {
    for (std::int64_t at = 0; at < appendedCount; ++at) {
      entry.records.push_back(
          {countBefore + 1 + at, std::nullopt, laidOut(appended_[static_cast<std::size_t>(at)])});
    }
  }
  if (overwritten_.empty() && appendedCount == 0 && entry.countAfter == countBefore &&
      kind_ != ChangeKind::Creation) {
    committed_ = true;
    return entry;
  }
  writeEntry(writer, entry);

  // Past the count first, where they are no notes yet; then the notes
  // overwritten, put back as they were if a later step fails; the count
  // last. An append dropped on a failure cuts the record file back.
  if (!appended_.empty()) {
    streamed_ = std::make_unique<RecordAppend>(archive);
    streamed_->add(appended_);
  }
  std::size_t written = 0;
  try {
    for (; written < overwritten_.size(); ++written) {
      archive.records.write(overwritten_[written].first, overwritten_[written].second);
    }
    if (streamed_) {
      streamed_->commit();
    } else if (entry.countAfter != countBefore) {
      archive.descriptor.noteCount = entry.countAfter;
      saveDescriptor(archive);
    }
  } catch (...) {
    archive.descriptor.noteCount = countBefore;
    try {
      for (std::size_t at = 0; at < written; ++at) {
        archive.records.write(entry.records[at].number, *entry.records[at].before);
      }
    } catch (...) {
      // The failure already on its way tells what went wrong.
    }
    // The archive may hold part of the change: the next change reads the
    // journal again and tells.
    writer.ready = false;
    throw;
  }
  writer.lastInterrupted = false;
  committed_ = true;
  return entry;
}

void journalCreation(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  OpenArchive previous(directory);
  // The archive it replaces, if it can still be read, tells whether the
  // last change recorded was made.
  try {
    openArchiveForReading(previous);
  } catch (const Failure&) {
    previous.descriptor = ArchiveDescriptor{};
  }
  const ArchiveIdentity oldIdentity = identityOf(directory, previous.descriptor);
  const CurrentArchive state{oldIdentity, previous.descriptor.noteCount, previous.records};
  JournalWriter writer;
  writer.file = JournalFile::openToWrite(journalPlace(directory, -1));
  const JournalHistory history = readJournalHistory(writer.file, state, true);
  if (history.torn) writer.file.cutTo(history.wholeEnd);
  writer.end = history.wholeEnd;
  writer.lastSequence = history.lastSequence;
  writer.lastInterrupted = history.lastInterrupted;

  const ArchiveIdentity identity = identityOf(directory, descriptor);
  JournalEntry entry;
  entry.kind = ChangeKind::Creation;
  entry.archiveName = identity.name;
  entry.recordFileName = identity.recordFileName;
  writeEntry(writer, entry);
}

}  // namespace morfeta
