/*
 * Puts a test archive on disk as a descriptor and a record file, then opens it in the session, so
 * that a test can compare what the session does with the bytes in the file.
 */
#include "support/SessionFixture.h"

#include "archive/DescriptorFile.h"

namespace morfeta::testing {

SessionFixture::SessionFixture() = default;

void SessionFixture::makeArchive(const std::vector<std::string>& notes, const std::string& name) {
  ArchiveDescriptor descriptor{name, static_cast<std::int64_t>(notes.size()), "", "ConfiguraPIC"};
  writeDescriptor(scratch.path(), descriptor);
  scratch.writeFile(name + ".MRF", storedRecords(notes));
  // Both files are on disk before the session takes the descriptor and opens the records.
  session.archive.descriptor = descriptor;
  session.archive.records = RecordFile::open(recordFilePath(scratch.path(), descriptor));
}

std::string SessionFixture::recordBytes() const {
  return scratch.readFile(
      recordFilePath(scratch.path(), session.archive.descriptor).filename().string());
}

}  // namespace morfeta::testing
