/*
 * Checks how the name and path stored in a descriptor lead to a record file on this system. First
 * comes the plain conversion of the text, then the search for files and directories whose letter
 * case differs, which needs real files, and last the names that must be refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive/ArchivePaths.h"
#include "archive/RecordFile.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"

namespace morfeta {
namespace {

using testing::ScratchDirectory;

// A path from the root of a drive, or from a bare backslash, loses its directories and leads to
// the archive's own directory; relative paths and those starting with a slash are kept. Path and
// name are joined as they stand: "A:\DATI" has no final separator, so DATI runs into LIBRI and
// gives DATILIBRI.MRF. Bytes above 127 become UTF-8.
TEST(ArchivePaths, StoredPathsBecomeRecordFileNamesHere) {
  const std::filesystem::path here = "/arch";
  struct Case {
    const char* path;
    const char* name;
    const char* expected;
  } cases[] = {
      {"", "LIBRI   ", "/arch/LIBRI.MRF"},
      {"", "LIBRI", "/arch/LIBRI.MRF"},
      {"", "  LIBRI ", "/arch/LIBRI.MRF"},
      {"A:\\", "LIBRI", "/arch/LIBRI.MRF"},
      {"c:\\DATI\\VECCHI\\", "LIBRI", "/arch/LIBRI.MRF"},
      {"A:", "LIBRI", "/arch/LIBRI.MRF"},
      {"A:\\DATI", "LIBRI", "/arch/DATILIBRI.MRF"},
      {"A:X", "LIBRI", "/arch/XLIBRI.MRF"},
      {"\\DATI\\", "LIBRI", "/arch/LIBRI.MRF"},
      {"DATI\\SUB\\", "LIBRI", "/arch/DATI/SUB/LIBRI.MRF"},
      {"dati/", "LIBRI", "/arch/dati/LIBRI.MRF"},
      {"dati", "LIBRI", "/arch/datiLIBRI.MRF"},
      {"/srv/note/", "LIBRI", "/srv/note/LIBRI.MRF"},
      {"../altro/", "LIBRI", "/arch/../altro/LIBRI.MRF"},
      {"citt\x85/", "CAF\x90", "/arch/citt\xC3\xA0/CAF\xC3\x89.MRF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hostRecordFile(here, c.path, c.name), std::filesystem::path(c.expected))
        << "path '" << c.path << "' name '" << c.name << "'";
  }
}

// The exact name wins when it exists, then a match in another letter case, and with neither the
// name stays as stored.
TEST(ArchivePaths, FileNamesAreMatchedWithoutRegardToCaseOnlyWhenNeeded) {
  ScratchDirectory scratch;
  scratch.writeFile("libri.mrf", "");
  const ArchiveDescriptor libri{"LIBRI   ", 0, "A:\\", "ConfiguraPIC"};
  EXPECT_EQ(recordFilePath(scratch.path(), libri), scratch.path() / "libri.mrf");

  scratch.writeFile("LIBRI.MRF", "");
  EXPECT_EQ(recordFilePath(scratch.path(), libri), scratch.path() / "LIBRI.MRF");

  const ArchiveDescriptor dischi{"DISCHI", 0, "", "ConfiguraPIC"};
  EXPECT_EQ(recordFilePath(scratch.path(), dischi), scratch.path() / "DISCHI.MRF");

  // Neither file is an exact match. 'D' comes before 'd' in byte order, so Dischi.mrf is taken.
  scratch.writeFile("Dischi.mrf", "");
  scratch.writeFile("dischi.MRF", "");
  EXPECT_EQ(recordFilePath(scratch.path(), dischi), scratch.path() / "Dischi.mrf")
      << "the first in byte order";
}

TEST(ArchivePaths, DirectoriesOfTheStoredPathAreMatchedWithoutRegardToCase) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch.path() / "dati" / "Vecchi");
  scratch.writeFile("dati/Vecchi/libri.mrf", "");
  const ArchiveDescriptor fromDos{"LIBRI", 1, "DATI\\VECCHI\\", "ConfiguraPIC"};
  EXPECT_EQ(recordFilePath(scratch.path(), fromDos),
            scratch.path() / "dati" / "Vecchi" / "libri.mrf");
  // A file not there yet is named in the directory so found.
  const ArchiveDescriptor newOne{"NUOVO", 0, "DATI\\VECCHI\\", "ConfiguraPIC"};
  EXPECT_EQ(recordFilePath(scratch.path(), newOne),
            scratch.path() / "dati" / "Vecchi" / "NUOVO.MRF");
  // No directory matches, so the stored spelling is kept.
  const ArchiveDescriptor nowhere{"LIBRI", 1, "ALTRI\\", "ConfiguraPIC"};
  EXPECT_EQ(recordFilePath(scratch.path(), nowhere), scratch.path() / "ALTRI" / "LIBRI.MRF");
}

// DESCRIVE is refused in any letter case when the path leads back to the archive's directory, as
// "A:\" and "./" do, because the record file would then be the descriptor itself.
TEST(ArchivePaths, NamesThatCannotNameARecordFileAreBadFileNames) {
  ScratchDirectory scratch;
  const std::pair<std::string, std::string> bad[] = {
      {"        ", ""},
      {"A/B", ""},
      {"A\\B", ""},
      {".", ""},
      {"..", ""},
      {"DESCRIVE", ""},
      {"descrive", ""},
      {"DESCRIVE", "A:\\"},
      {"DESCRIVE", "./"},
      {" DESCRIVE ", "\\"},
      {std::string("AB\0CD", 5), ""},
      {"AB", std::string("DATI\0/", 6)},
      {"A\tB", ""},
  };
  for (const auto& [name, path] : bad) {
    const ArchiveDescriptor descriptor{name, 0, path, "ConfiguraPIC"};
    // Stays 0 when nothing is thrown, so a name wrongly accepted fails the comparison and the loop
    // goes on.
    int number = 0;
    try {
      checkArchiveName(scratch.path(), descriptor);
    } catch (const Failure& failure) {
      number = failure.number();
    }
    EXPECT_EQ(number, failures::kBadFileName) << "name '" << name << "' path '" << path << "'";
  }
  // DESCRIVE is fine in another directory, and three dots are an ordinary name, unlike one or two.
  for (const auto& [name, path] :
       {std::pair{"LIBRI   ", ""}, {"DESCRIVE", "altro/"}, {"...", ""}, {"A.B", ""}}) {
    EXPECT_NO_THROW(checkArchiveName(scratch.path(), {name, 0, path, "ConfiguraPIC"})) << name;
  }
}

}  // namespace
}  // namespace morfeta
