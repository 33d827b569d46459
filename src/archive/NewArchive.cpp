/*
 * Makes an archive in an order that puts the descriptor last: record file, journal entry,
 * descriptor. A failure after the record file is made passes through a guard that deletes the file
 * if this run created it. removeNewArchive undoes a creation that did finish.
 */
#include "archive/NewArchive.h"

#include <unistd.h>

#include "archive/ArchiveChange.h"
#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/RecordFile.h"
#include "archive/SystemFailure.h"

namespace morfeta {
namespace {

// Removes the record file this creation made when the creation fails after
// it, so a failed creation leaves the disk as it found it.
class CreatedFileGuard {
 public:
  CreatedFileGuard(std::filesystem::path file, bool armed)
      : file_(std::move(file)), armed_(armed) {}
  ~CreatedFileGuard() {
    if (armed_) ::unlink(file_.c_str());
  }
  // A copy would stay armed after keep() on the original and delete the file.
  CreatedFileGuard(const CreatedFileGuard&) = delete;
  CreatedFileGuard& operator=(const CreatedFileGuard&) = delete;
  void keep() { armed_ = false; }

 private:
  std::filesystem::path file_;
  bool armed_;
};

}  // namespace

void createArchive(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  checkArchiveName(directory, descriptor);
  const std::filesystem::path records = recordFilePath(directory, descriptor);
  RecordFile file = RecordFile::open(records);
  file.close();
  CreatedFileGuard guard(records, file.created());
  if (file.created()) {
    // A bare file name has no parent, so the current directory is flushed instead.
    const std::filesystem::path parent = records.has_parent_path() ? records.parent_path() : ".";
    if (const int error = syncDirectory(parent); error != 0) {
      throwSystemFailure(error, FileOperation::OpenRecordFile, "record file create", parent);
    }
  }
  // Journalled first, so a stop between the two steps leaves an entry without its descriptor, not
  // a descriptor without its entry.
  journalCreation(directory, descriptor);
  writeDescriptor(directory, descriptor);
  guard.keep();
}

void removeNewArchive(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor,
                      bool recordFileMade) {
  if (recordFileMade) ::unlink(recordFilePath(directory, descriptor).c_str());
  ::unlink(descriptorFilePath(directory).c_str());
}

}  // namespace morfeta
