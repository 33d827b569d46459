#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveDescriptor.h"
#include "archive/ArchiveLock.h"
#include "archive/JournalEntry.h"
#include "archive/JournalFile.h"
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
  JournalWriter journal;  // the journal as the last change left it
};

// Locks the archive of the directory, reads its descriptor file and opens
// (and locks) its record file. A missing descriptor is Failure 53; another
// run holding the archive is Failure 70, before anything is written; a
// record file missing while the descriptor counts notes is Failure 75, one
// that holds fewer records than the count is Failure 62.
void openArchive(OpenArchive& archive);
// Closes the record file and releases the archive.
void closeArchive(OpenArchive& archive);
// openArchive, telling a missing descriptor (false) from an archive opened
// (true); every other failure goes on to the caller.
bool openArchiveIfPresent(OpenArchive& archive);
// Rewrites the descriptor file from the archive's descriptor.
void saveDescriptor(const OpenArchive& archive);
// Stores `texts` as the records after the last note and then raises the
// count over them in one replacement of the descriptor, as one change of
// the journal: one ArchiveChange (see ArchiveChange.h), all of them or none.
void appendRecords(OpenArchive& archive, const std::vector<std::string>& texts,
                   ChangeKind kind = ChangeKind::Insertion);

// Reads the descriptor of the archive's directory and opens its record file
// for reading only, without the lock and without creating or removing
// anything: for readers that run beside a program writing the archive. The
// count is read once; a writer stores records before the count that covers
// them, so records 1 to that count are whole. A record file missing under
// a count of 0 leaves the records closed (an empty archive); a count beyond
// the record file is Failure 62, as for openArchive.
void openArchiveForReading(OpenArchive& archive);

}  // namespace morfeta
