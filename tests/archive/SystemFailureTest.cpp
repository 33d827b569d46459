/*
 * Checks failureNumberForErrno against a table that pairs an errno and the file operation where it
 * arose with the expected failure number. The operation matters because one errno can mean
 * different things: ENOENT gives one number while reading the descriptor and another while opening
 * the record file.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

TEST(SystemFailure, ErrorsMapToFailureNumbersByWhereTheyHappen) {
  using Op = FileOperation;
  // EFBIG is what a write gets at the limit on file size, and it counts as a full disk like ENOSPC
  // and EDQUOT. EWOULDBLOCK is how a lock attempt that does not wait reports a lock held
  // elsewhere, hence permission denied.
  struct Case {
    int error;
    Op operation;
    int failure;
  } cases[] = {
      // Only a missing descriptor leads to the missing-archive dialogue;
      // anywhere else a missing entry is a missing directory, or the
      // dialogue would ask again for ever.
      {ENOENT, Op::ReadDescriptor, failures::kFileNotFound},
      {ENOENT, Op::OpenRecordFile, failures::kPathNotFound},
      {ENOENT, Op::WriteDescriptor, failures::kPathNotFound},
      {ENOTDIR, Op::OpenRecordFile, failures::kPathNotFound},
      {ENOSPC, Op::WriteRecord, failures::kDiskFull},
      {EDQUOT, Op::WriteDescriptor, failures::kDiskFull},
      {EFBIG, Op::WriteRecord, failures::kDiskFull},
      {EACCES, Op::OpenRecordFile, failures::kPermissionDenied},
      {EPERM, Op::WriteDescriptor, failures::kPermissionDenied},
      {EROFS, Op::OpenRecordFile, failures::kPermissionDenied},
      {EWOULDBLOCK, Op::LockArchive, failures::kPermissionDenied},
      {EMFILE, Op::OpenRecordFile, failures::kTooManyFiles},
      {ENFILE, Op::ReadDescriptor, failures::kTooManyFiles},
      {EIO, Op::ReadRecord, failures::kDeviceIoError},
      {ENAMETOOLONG, Op::OpenRecordFile, failures::kBadFileName},
      {ENOMEM, Op::ReadDescriptor, failures::kOutOfMemory},
      {EISDIR, Op::OpenRecordFile, failures::kPathFileAccessError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureNumberForErrno(c.error, c.operation), c.failure) << "errno " << c.error;
  }
}

}  // namespace
}  // namespace morfeta
