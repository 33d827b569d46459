// Appends to an open archive when the disk or the directory gets in the
// way: nothing is left behind by a failure, a short last record is
// completed, and the descriptor is written where the lock is.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/OpenArchive.h"
#include "archive/RecordAppend.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"
#include "support/FailureOf.h"
#include "support/FileSystemFaults.h"

namespace morfeta {
namespace {

namespace fs = std::filesystem;
using testing::descriptorText;
using testing::failureOf;
using testing::readBytes;
using testing::ScratchDirectory;
using testing::storedRecord;
using testing::storedRecords;

std::size_t entriesOf(const fs::path& directory) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// The descriptor in a directory of its own, the records in another one, so
// that a fault of the descriptor's directory leaves the record file
// writable: the records are appended, then the descriptor fails.
TEST(RecordAppend, AFailedDescriptorLeavesTheRecordFileAsItWas) {
  struct Fault {
    const char* name;
    int failure;
  };
  for (const Fault fault : {Fault{"directory read-only", failures::kPermissionDenied},
                            Fault{"directory on a full disk", failures::kDiskFull}}) {
    SCOPED_TRACE(fault.name);
    ScratchDirectory scratch;
    const fs::path descriptorDirectory = scratch.path() / "descrittore";
    const fs::path recordDirectory = scratch.path() / "dati";
    fs::create_directories(descriptorDirectory);
    fs::create_directories(recordDirectory);
    std::optional<testing::SmallFileSystem> small;
    std::optional<testing::ReadOnlyDirectory> readOnly;
    if (fault.failure == failures::kDiskFull) {
      small.emplace(descriptorDirectory, 64 * 1024);
      if (!small->available()) continue;  // mounting a tmpfs needs the superuser
    }
    testing::writeArchive(descriptorDirectory, {"UNO", "DUE"}, recordDirectory.string() + "/");
    const std::string descriptor = readBytes(descriptorDirectory / "DESCRIVE.MRF");
    if (small) {
      small->fill();
    } else {
      readOnly.emplace(descriptorDirectory);
      ASSERT_TRUE(readOnly->available());
    }
    const std::size_t entries = entriesOf(descriptorDirectory);

    OpenArchive archive(descriptorDirectory);
    openArchive(archive);
    EXPECT_EQ(failureOf([&] { appendRecords(archive, {"TRE", "QUATTRO"}); }), fault.failure);
    EXPECT_EQ(archive.descriptor.noteCount, 2);
    EXPECT_EQ(readBytes(recordDirectory / "PROVA.MRF"), storedRecords({"UNO", "DUE"}));
    EXPECT_EQ(readBytes(descriptorDirectory / "DESCRIVE.MRF"), descriptor);
    EXPECT_EQ(entriesOf(descriptorDirectory), entries) << "no temporary left";
    closeArchive(archive);
  }
}

TEST(RecordAppend, DroppedWithoutACommitCutsTheRecordFileBack) {
  ScratchDirectory scratch;
  testing::writeArchive(scratch, {"UNO"});
  OpenArchive archive(scratch.path());
  openArchive(archive);
  {
    RecordAppend append(archive);
    append.add({"DUE", "TRE"});
    append.add({"QUATTRO"});
    EXPECT_EQ(append.added(), 3);
    EXPECT_EQ(scratch.readFile("PROVA.MRF").size(), 4u * 74);
  }
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("UNO"));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1));
  EXPECT_EQ(entriesOf(scratch.path()), 2u);
}

// As `truncate -s 100` leaves a file of two notes: the second is cut short
// and has no CR LF. The next append completes it first, in the same write.
TEST(RecordAppend, AShortLastRecordIsCompletedBeforeTheNewOnes) {
  ScratchDirectory scratch;
  testing::writeArchive(scratch, {"UNO", "DUE PARZIALE DA COMPLETARE OGGI"});
  fs::resize_file(scratch.path() / "PROVA.MRF", 100);
  OpenArchive archive(scratch.path());
  openArchive(archive);
  appendRecords(archive, {"TRE"});
  EXPECT_EQ(scratch.readFile("PROVA.MRF"),
            storedRecords({"UNO", "DUE PARZIALE DA COMPLETARE", "TRE"}));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(3));
}

// The archive's directory is moved and another put in its place while the
// archive is open: the records and the descriptor both go to the moved one.
TEST(RecordAppend, TheDescriptorGoesWhereTheLockIs) {
  ScratchDirectory scratch;
  const fs::path held = scratch.path() / "archivio";
  const fs::path moved = scratch.path() / "spostato";
  fs::create_directory(held);
  testing::writeArchive(held, {"UNO"});
  OpenArchive archive(held);
  openArchive(archive);
  fs::rename(held, moved);
  fs::create_directory(held);
  appendRecords(archive, {"DUE"});
  EXPECT_EQ(readBytes(moved / "DESCRIVE.MRF"), descriptorText(2));
  EXPECT_EQ(readBytes(moved / "PROVA.MRF"), storedRecords({"UNO", "DUE"}));
  EXPECT_EQ(entriesOf(held), 0u) << "no stray descriptor";
}

// A name read between quotes because of its comma opens again after the
// count was raised.
TEST(RecordAppend, AQuotedNameStaysQuoted) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "\"H,X\"\r\n 1 \r\n\r\nConfiguraPIC\r\n");
  scratch.writeFile("H,X.MRF", storedRecord("UNO"));
  OpenArchive archive(scratch.path());
  openArchive(archive);
  appendRecords(archive, {"DUE"});
  closeArchive(archive);
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "\"H,X\"\r\n 2 \r\n\r\nConfiguraPIC\r\n");
  openArchive(archive);
  EXPECT_EQ(archive.records.read(2), storedRecord("DUE"));
}

}  // namespace
}  // namespace morfeta
