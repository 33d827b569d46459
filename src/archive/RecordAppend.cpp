/*
 * Carries an append from the old end of the file to the raised count. The constructor notes the
 * size and sets a short last record aside, each add writes at next_ and moves it on, and commit
 * flushes the records before it replaces the descriptor. The destructor goes by written_ and
 * replaced() to decide whether the file is cut back.
 */
#include "archive/RecordAppend.h"

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

RecordAppend::RecordAppend(OpenArchive& archive)
    : archive_(archive),
      descriptor_(archive.directory, archive.lock.directoryHandle()),
      sizeBefore_(archive.records.size()),
      firstNew_(archive.descriptor.noteCount + 1),
      next_(firstNew_) {
  // With 3 notes the file should reach 222 bytes; at 200 record 3 is short, and read() gives it
  // completed.
  const std::int64_t last = archive.descriptor.noteCount;
  if (last > 0 && sizeBefore_ < last * kRecordLength) {
    completedLast_ = archive.records.read(last);
  }
}

RecordAppend::~RecordAppend() {
  if (written_ && !descriptor_.replaced()) archive_.records.cutBack(sizeBefore_);
}

void RecordAppend::addLaidOut(std::string_view records) {
  if (records.empty()) return;
  // Set before the write, so that a write failing halfway is cut back too.
  written_ = true;
  const auto count = static_cast<std::int64_t>(records.size() / kRecordLength);
  if (!completedLast_.empty()) {
    const std::string run = completedLast_ + std::string(records);
    archive_.records.writeLaidOut(next_ - 1, run);
    completedLast_.clear();
  } else {
    archive_.records.writeLaidOut(next_, records);
  }
  // Large appends reach the disk while the next records are made.
  archive_.records.startFlush(next_, count);
  next_ += count;
}

void RecordAppend::add(const std::vector<std::string>& texts) {
  std::string run;
  run.reserve(texts.size() * kRecordLength);
  for (const std::string& text : texts) appendRecordLayout(run, text);
  addLaidOut(run);
}

void RecordAppend::commit() {
  if (written_) archive_.records.flush();
  ArchiveDescriptor raised = archive_.descriptor;
  raised.noteCount += added();
  try {
    descriptor_.commit(raised);
  } catch (...) {
    // The raised count is already on the disk, so the one in memory follows it though the failure
    // goes on.
    if (descriptor_.replaced()) archive_.descriptor = raised;
    throw;
  }
  archive_.descriptor = raised;
}

}  // namespace morfeta
