#pragma once
#include <string>
#include <string_view>

#include "base/PosixFile.h"

namespace morfeta {

// Why putting a file in place failed: the errno and the failing step, named
// after the file ("descriptor write", "journal replace"); no error when it
// did not.
struct ReplacementFailure {
  int error = 0;
  std::string site;
};

// The steps that replace a file whole: `bytes` written to `temporary` (a
// new file beside the target, created empty), brought to the disk, closed,
// and renamed over `targetName` within `directory` (AT_FDCWD for paths).
// After a crash the old file or the new one is there, never a torn one.
// The steps' sites are `what` and " write", " flush", " close", " replace".
ReplacementFailure putInPlace(FileHandle& temporary, std::string_view bytes, int directory,
                              const std::string& temporaryName, const std::string& targetName,
                              const std::string& what);

}  // namespace morfeta
