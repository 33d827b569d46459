/*
 * Checks reading and writing of a file of 74-byte records, 72 columns of text and CR LF, reached
 * by a number that starts at 1. The tests write through RecordFile and look at the raw bytes, or
 * lay down raw bytes and read them through RecordFile. They cover missing, short and out-of-range
 * records, the choices made at opening, and failures of the file system. Errors are compared as
 * failure numbers caught by failureOf, which gives 0 when nothing failed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "archive/RecordFile.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"
#include "support/FailureOf.h"
#include "support/FileSystemFaults.h"

namespace morfeta {
namespace {

using testing::failureOf;
using testing::ScratchDirectory;
using testing::storedRecord;

std::string blank() { return storedRecord(""); }

TEST(RecordFile, RecordNumberNSitsAtByte74TimesNMinusOne) {
  ScratchDirectory scratch;
  RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
  // Writing record 3 into an empty file leaves bytes 0 to 147 as a hole. Record 1 then fills the
  // first 74 of them, and record 2 stays as zero bytes.
  records.write(3, "terzo");
  records.write(1, "primo");
  const std::string bytes = scratch.readFile("LIBRI.MRF");
  ASSERT_EQ(bytes.size(), 3u * 74);
  EXPECT_EQ(bytes.substr(0, 74), storedRecord("primo"));
  EXPECT_EQ(bytes.substr(148, 74), storedRecord("terzo"));
  EXPECT_EQ(records.read(3), storedRecord("terzo"));
  EXPECT_EQ(records.read(2), std::string(74, '\0')) << "a hole reads as the file holds it";
}

TEST(RecordFile, AWriteToARemovedFileFailsInsteadOfVanishing) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path() / "DATI");
  RecordFile records = RecordFile::open(scratch.path() / "DATI" / "LIBRI.MRF");
  records.write(1, "primo");
  // The file is still open after its directory is gone, and on POSIX systems a write to it would
  // succeed and be lost at the close. The record file has to notice this and report a missing
  // path.
  std::filesystem::remove_all(scratch.path() / "DATI");
  EXPECT_EQ(failureOf([&] { records.write(2, "secondo"); }), failures::kPathNotFound);
}

TEST(RecordFile, WritePadsOrCutsTheTextTo72) {
  ScratchDirectory scratch;
  RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
  records.write(1, std::string(80, 'A'));
  records.write(2, "");
  EXPECT_EQ(records.read(1), std::string(72, 'A') + "\r\n");
  EXPECT_EQ(records.read(2), blank());
}

TEST(RecordFile, RecordsPastTheEndReadAsBlankNotes) {
  ScratchDirectory scratch;
  scratch.writeFile("LIBRI.MRF", storedRecord("UNO") + storedRecord("DUE") + storedRecord("TRE"));
  RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
  EXPECT_EQ(records.read(3), storedRecord("TRE"));
  // Reading past the end is no failure: the result is a full record of blanks with its CR LF. This
  // differs from a hole inside the file, which is read as the zero bytes it holds.
  EXPECT_EQ(records.read(50), blank());
  // The file shrinks under the open record file.
  std::filesystem::resize_file(scratch.path() / "LIBRI.MRF", 74);
  // The number of records follows the file's present size, not the size it had at opening: 74
  // bytes are one record. The block then fills places 2 and 3 with blank records.
  EXPECT_EQ(records.recordsHeld(), 1);
  EXPECT_EQ(records.read(2), blank());
  std::string block;
  records.readBlock(1, 3, block);
  EXPECT_EQ(block, storedRecord("UNO") + blank() + blank());
}

// As an editor may leave the end of a file: the last line without its CR
// LF, or shorter than the others.
TEST(RecordFile, AShortLastRecordKeepsItsTextAndIsCompletedByItsNextWrite) {
  const std::string full(72, 'X');
  const struct {
    const char* name;
    std::string last;
    // The text expected back, without the stray CR or CR LF that the short record may carry. Those
    // bytes are line end and must not show up as part of the note.
    std::string reads;
  } cases[] = {
      {"72 characters without CR LF", full, full},
      {"72 characters and CR", full + "\r", full},
      {"a shorter text", "DUE PARZIALE", "DUE PARZIALE"},
      {"a shorter line with its CR LF", "DUE\r\n", "DUE"},
      {"one character", "D", "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    scratch.writeFile("LIBRI.MRF", storedRecord("UNO") + c.last);
    RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
    // A started record counts as one: 74 bytes and a single "D" already make two records.
    EXPECT_EQ(records.recordsHeld(), 2);
    EXPECT_EQ(records.read(2), storedRecord(c.reads));
    std::string block;
    records.readBlock(1, 3, block);
    EXPECT_EQ(block, storedRecord("UNO") + storedRecord(c.reads) + blank());
    // For the rows with 72 characters the added word lies past the last column and is cut off, so
    // that write only completes the line end. For the shorter rows it lengthens the text.
    records.write(2, c.reads + " ESTESA");
    EXPECT_EQ(scratch.readFile("LIBRI.MRF"),
              storedRecord("UNO") + storedRecord(c.reads + " ESTESA"));
  }
}

TEST(RecordFile, OpeningNeverTruncatesAndCreatesOnlyWhenAllowed) {
  ScratchDirectory scratch;
  scratch.writeFile("LIBRI.MRF", storedRecord("UNO") + storedRecord("DUE"));
  RecordFile::open(scratch.path() / "LIBRI.MRF").close();
  EXPECT_EQ(scratch.readFile("LIBRI.MRF").size(), 148u);

  // With creation off, a missing file in an existing directory is an access error, and nothing may
  // be created. A missing directory is a missing path whether creation is allowed or not.
  RecordFileOptions mustExist;
  mustExist.createIfMissing = false;
  EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / "ALTRO.MRF", mustExist); }),
            failures::kPathFileAccessError);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "ALTRO.MRF"));
  EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / "no" / "ALTRO.MRF", mustExist); }),
            failures::kPathNotFound);
  EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / "no" / "ALTRO.MRF"); }),
            failures::kPathNotFound);
  RecordFile::open(scratch.path() / "ALTRO.MRF").close();
  EXPECT_EQ(scratch.readFile("ALTRO.MRF"), "");
}

TEST(RecordFile, NumbersBelowOneOrPastAnyFileAreRefused) {
  ScratchDirectory scratch;
  RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
  // Half of the largest 64-bit number is positive, but multiplied by 74 it overflows the byte
  // offset. It has to be refused before the offset is used, for reads and writes alike.
  for (const std::int64_t number : {std::int64_t{0}, std::int64_t{-1}, INT64_MAX / 2}) {
    EXPECT_EQ(failureOf([&] { records.read(number); }), failures::kBadFileNameOrNumber);
    EXPECT_EQ(failureOf([&] { records.write(number, "X"); }), failures::kBadFileNameOrNumber);
  }
  EXPECT_EQ(scratch.readFile("LIBRI.MRF"), "");
}

TEST(RecordFile, SecondLockedOpenOfTheSameFileIsRefused) {
  ScratchDirectory scratch;
  RecordFileOptions locked;
  locked.lock = true;
  RecordFile first = RecordFile::open(scratch.path() / "LIBRI.MRF", locked);
  // Both opens are in one process, so the lock has to belong to the open file. A POSIX record lock
  // belongs to the process and would let the second open through.
  EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / "LIBRI.MRF", locked); }),
            failures::kPermissionDenied);
  first.close();
  EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / "LIBRI.MRF", locked); }), 0);
}

TEST(RecordFile, FullDiskIsDiskFullAndLeavesNoHalfRecord) {
  ScratchDirectory scratch;
  scratch.writeFile("LIBRI.MRF", storedRecord("UNO"));
  RecordFile records = RecordFile::open(scratch.path() / "LIBRI.MRF");
  {
    testing::FileSizeLimit limit(100);  // room for one record and a part of the next
    EXPECT_EQ(failureOf([&] { records.write(2, "DUE"); }), failures::kDiskFull);
  }
  // Record 2 begins at byte 74, so 26 of its bytes fit under the limit. They have to be cut off
  // again, or the file would end in a piece of a record that later reads take for a note.
  EXPECT_EQ(scratch.readFile("LIBRI.MRF"), storedRecord("UNO"));
}

// Reading a FIFO or a terminal waits for a writer or a key, and a device
// is no archive; a link to a regular file is taken, as the user made it.
TEST(RecordFile, OnlyARegularFileIsOpened) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path() / "CARTELLA.MRF");
  std::filesystem::create_symlink("/dev/full", scratch.path() / "PIENO.MRF");
  std::filesystem::create_symlink("/dev/null", scratch.path() / "NULLA.MRF");
  // The null device opens without error, with or without the wish to create, so a successful open
  // proves nothing. The kind of file behind the link has to be looked at.
  for (const char* name : {"CARTELLA.MRF", "PIENO.MRF", "NULLA.MRF"}) {
    for (const bool create : {true, false}) {
      RecordFileOptions options;
      options.createIfMissing = create;
      EXPECT_EQ(failureOf([&] { RecordFile::open(scratch.path() / name, options); }),
                failures::kPathFileAccessError)
          << name;
    }
  }
  scratch.writeFile("VERO.MRF", storedRecord("UNO"));
  std::filesystem::create_symlink("VERO.MRF", scratch.path() / "LEGATO.MRF");
  EXPECT_EQ(RecordFile::open(scratch.path() / "LEGATO.MRF").read(1), storedRecord("UNO"));
}

TEST(RecordFile, FullFileSystemIsDiskFull) {
  ScratchDirectory scratch;
  testing::SmallFileSystem small(scratch.path() / "small", 64 * 1024);
  if (!small.available()) GTEST_SKIP() << "mounting a tmpfs needs the superuser";
  RecordFile records = RecordFile::open(scratch.path() / "small" / "LIBRI.MRF");
  records.write(1, "UNO");
  small.fill();
  // The file may still have room in the block it already holds, so the first of these writes can
  // succeed. Records up to 1999 need 147926 bytes, more than the 65536 of the whole file system,
  // so the loop must meet the full disk.
  EXPECT_EQ(failureOf([&] {
              for (int n = 2; n < 2000; ++n) records.write(n, "ALTRO");
            }),
            failures::kDiskFull);
  EXPECT_EQ(records.read(1), storedRecord("UNO"));
  records.close();
}

}  // namespace
}  // namespace morfeta
