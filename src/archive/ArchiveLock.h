#pragma once
#include <filesystem>

#include "base/PosixFile.h"

namespace morfeta {

// Keeps a second run of the program off an archive while this one has it
// open. The lock is taken on the descriptor's directory rather than on the
// descriptor file, because every rewrite of the descriptor replaces that
// file by a new one (a lock on the old file would no longer guard the new
// one). It is an advisory lock per open file description: a second open in
// the same process is refused too. The directory stays open while the lock
// is held, and the archive's changes go through that handle.
class ArchiveLock {
 public:
  // Takes the lock on `directory` unless this object holds it already.
  // Failure 70 when another holder has it. On file systems without locks
  // the archive is used unlocked (the directory is still kept open).
  void acquire(const std::filesystem::path& directory);
  void release() { handle_.reset(); }
  bool held() const { return handle_.isOpen(); }
  // The locked directory, open; -1 when the lock is not held.
  int directoryHandle() const { return handle_.get(); }

 private:
  FileHandle handle_;
};

// Takes an exclusive advisory lock on `fd` without waiting; Failure 70
// (site `site`, naming `shown`) when someone else holds it. Returns false
// when the file system offers no locks.
bool lockExclusively(int fd, const char* site, const std::filesystem::path& shown);

}  // namespace morfeta
