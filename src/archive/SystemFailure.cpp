/*
 * Turns errno values into the program's failure numbers and throws them with a detail naming the
 * file. Callers pass the errno they saved and the operation they were in; the operation changes
 * the number for ENOENT alone, and the detail for a lock already held.
 */
#include "archive/SystemFailure.h"

#include <cerrno>

#include "base/Failure.h"

namespace morfeta {

int failureNumberForErrno(int error, FileOperation operation) {
  using namespace failures;
  switch (error) {
    // openArchiveIfPresent takes kFileNotFound to mean that there is no archive, so a missing
    // entry met while opening the record file must give kPathNotFound instead.
    case ENOENT:
      return operation == FileOperation::ReadDescriptor || operation == FileOperation::ReadInput
                 ? kFileNotFound
                 : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:  // the archive is locked by another run
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    case EBADF:
      return kBadFileNameOrNumber;
    default:  // EISDIR, ELOOP and the rest
      return kPathFileAccessError;
  }
}

std::string shownFileName(const std::filesystem::path& file) {
  // Works on the text of the path alone, so a file that does not exist can be named too: "./A.MRF"
  // becomes "A.MRF".
  return file.lexically_normal().string();
}

void throwSystemFailure(int error, FileOperation operation, std::string site,
                        const std::filesystem::path& file) {
  // Another run holding the archive is the one lock failure a user meets.
  const bool inUse = operation == FileOperation::LockArchive && error == EWOULDBLOCK;
  // Only the wording depends on inUse; the number comes from the table either way.
  const std::string detail = file.empty() ? std::string()
                             : inUse      ? failureDetail(shownFileName(file), "archivio in uso")
                                          : failureDetail(shownFileName(file), error);
  throw Failure(failureNumberForErrno(error, operation), std::move(site), detail);
}

}  // namespace morfeta
