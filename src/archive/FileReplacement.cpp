/*
 * Runs the four steps in strict order and stops at the first that fails, returning its errno and
 * site; removing the temporary after a failure is left to the caller.
 */
#include "archive/FileReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace morfeta {

ReplacementFailure putInPlace(FileHandle& temporary, std::string_view bytes, int directory,
                              const std::string& temporaryName, const std::string& targetName,
                              const std::string& what) {
  if (const int error = writeAll(temporary.get(), bytes); error != 0) {
    return {error, what + " write"};
  }
  if (::fsync(temporary.get()) != 0) return {errno, what + " flush"};
  if (const int error = temporary.closeReportingError(); error != 0) {
    return {error, what + " close"};
  }
  // Renamed last, so the target name never leads to bytes still unflushed.
  if (::renameat(directory, temporaryName.c_str(), directory, targetName.c_str()) != 0) {
    return {errno, what + " replace"};
  }
  return {};
}

}  // namespace morfeta
