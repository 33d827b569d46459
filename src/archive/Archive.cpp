#include "archive/Archive.h"

#include "archive/ArchiveCreation.h"
#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/MissingArchiveDialogue.h"
#include "console/Failure.h"
#include "shell/Session.h"

namespace morfeta {
namespace {

// False when the descriptor file is missing.
bool tryOpenArchive(Session& session) {
  try {
    openArchive(session);
    return true;
  } catch (const Failure& failure) {
    if (failure.number() != failures::kFileNotFound) throw;
    return false;
  }
}

// A run killed while it replaced the descriptor leaves its temporary file.
// With the archive's lock held no other run is writing one, so every such
// file is stale.
void removeStaleDescriptorTemporaries(const std::filesystem::path& directory) {
  const std::string prefix = std::string(kDescriptorFileName) + ".new-";
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with(prefix)) {
      std::error_code ignored;
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

}  // namespace

void openArchive(Session& session) {
  session.records.close();
  // Taken before the descriptor is read, so that a second run never
  // creates, reads or writes anything of an archive in use.
  session.archiveLock.acquire(session.directory);
  removeStaleDescriptorTemporaries(session.directory);
  session.descriptor = readDescriptor(session.directory);
  checkArchiveName(session.directory, session.descriptor);
  RecordFileOptions options;
  options.createIfMissing = session.descriptor.noteCount == 0;
  options.lock = true;
  session.records =
      RecordFile::open(recordFilePath(session.directory, session.descriptor), options);
}

void closeArchive(Session& session) {
  session.records.close();
  session.archiveLock.release();
}

void openArchiveWithRecovery(Session& session) {
  // A loop, not a recursion: the user may answer N or abandon a creation
  // any number of times.
  while (!tryOpenArchive(session)) {
    showMissingArchive(session);
    if (MissingArchiveDialogue(session) == MissingArchiveChoice::Create) {
      ArchiveCreation(session);
    }
  }
}

void saveDescriptor(Session& session) { writeDescriptor(session.directory, session.descriptor); }

}  // namespace morfeta
