#pragma once
#include <filesystem>

#include "archive/ArchiveDescriptor.h"
#include "archive/ArchiveLock.h"
#include "archive/RecordFile.h"

namespace morfeta {

// The archive of one directory while it is in use: its descriptor as read,
// its record file open and both held under the archive's lock.
struct OpenArchive {
  explicit OpenArchive(std::filesystem::path directory_ = ".") : directory(std::move(directory_)) {}

  // Where the descriptor file lives (the current directory in a real run).
  std::filesystem::path directory;
  ArchiveDescriptor descriptor;
  RecordFile records;
  ArchiveLock lock;  // held while the archive is open
};

// Locks the archive of the directory, reads its descriptor file and opens
// (and locks) its record file. A missing descriptor is Failure 53; another
// run holding the archive is Failure 70, before anything is written; a
// record file missing while the descriptor counts notes is Failure 75.
void openArchive(OpenArchive& archive);
// Closes the record file and releases the archive.
void closeArchive(OpenArchive& archive);
// openArchive, telling a missing descriptor (false) from an archive opened
// (true); every other failure goes on to the caller.
bool openArchiveIfPresent(OpenArchive& archive);
// Rewrites the descriptor file from the archive's descriptor.
void saveDescriptor(const OpenArchive& archive);

}  // namespace morfeta
