#include "archive/OpenArchive.h"

#include "archive/ArchiveChange.h"
#include "archive/ArchiveChecks.h"
#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/RecordAppend.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

// A run killed while it replaced the descriptor leaves its temporary file.
// With the archive's lock held no other run is writing one, so every such
// file is stale.
void removeStaleDescriptorTemporaries(const std::filesystem::path& directory) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (isDescriptorTemporary(name) || isJournalTemporary(name)) {
      std::error_code ignored;
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

}  // namespace

void openArchive(OpenArchive& archive) {
  archive.records.close();
  // Taken before the descriptor is read, so that a second run never
  // creates, reads or writes anything of an archive in use.
  archive.lock.acquire(archive.directory);
  removeStaleDescriptorTemporaries(archive.directory);
  archive.descriptor = readDescriptor(archive.directory);
  checkArchiveName(archive.directory, archive.descriptor);
  RecordFileOptions options;
  options.createIfMissing = archive.descriptor.noteCount == 0;
  options.lock = true;
  RecordFile records =
      RecordFile::open(recordFilePath(archive.directory, archive.descriptor), options);
  checkCountWithinRecordFile(archive.descriptor, records);
  archive.records = std::move(records);
}

void closeArchive(OpenArchive& archive) {
  archive.records.close();
  archive.journal = JournalWriter{};
  archive.lock.release();
}

bool openArchiveIfPresent(OpenArchive& archive) {
  try {
    openArchive(archive);
    return true;
  } catch (const Failure& failure) {
    if (failure.number() != failures::kFileNotFound) throw;
    return false;
  }
}

void saveDescriptor(const OpenArchive& archive) {
  DescriptorReplacement(archive.directory, archive.lock.directoryHandle())
      .commit(archive.descriptor);
}

void appendRecords(OpenArchive& archive, const std::vector<std::string>& texts, ChangeKind kind) {
  ArchiveChange change(archive, kind);
  change.append(texts);
  change.commit();
}

void openArchiveForReading(OpenArchive& archive) {
  archive.records.close();
  archive.descriptor = readDescriptor(archive.directory);
  checkArchiveName(archive.directory, archive.descriptor);
  const std::filesystem::path file = recordFilePath(archive.directory, archive.descriptor);
  if (archive.descriptor.noteCount == 0 && !entryExists(file)) return;
  RecordFileOptions options;
  options.readOnly = true;
  RecordFile records = RecordFile::open(file, options);
  checkCountWithinRecordFile(archive.descriptor, records);
  archive.records = std::move(records);
}

}  // namespace morfeta
