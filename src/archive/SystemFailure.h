#pragma once
#include <filesystem>
#include <string>

namespace morfeta {

// Where an operating-system error happened decides some failure numbers:
// a missing file is "not found" only where the descriptor (or a file the
// user names) is read, since for the descriptor that one failure leads to
// the missing-archive dialogue; anywhere else a missing entry is a missing
// directory on the archive's path.
enum class FileOperation {
  ReadDescriptor,
  WriteDescriptor,
  OpenRecordFile,
  ReadRecord,
  WriteRecord,
  LockArchive,
  ReadJournal,
  WriteJournal,
  ReadInput,    // a file of notes given to the program
  WriteOutput,  // what the program prints
};

// The failure number for `error` (an errno value) met during `operation`.
int failureNumberForErrno(int error, FileOperation operation);

// How a file is named in a failure's detail: as the program reached it,
// without "./" in front.
std::string shownFileName(const std::filesystem::path& file);

// Throws the failure for `error` met during `operation` on `file`, its
// detail naming the file and the system's reason (no detail without a file).
[[noreturn]] void throwSystemFailure(int error, FileOperation operation, std::string site,
                                     const std::filesystem::path& file = {});

}  // namespace morfeta
