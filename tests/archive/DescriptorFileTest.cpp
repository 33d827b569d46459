/*
 * Checks the descriptor first as text and then as a file. Formatting and parsing are tried on
 * strings alone, including the odd forms of each field that are accepted and the ones that must
 * fail. The file tests then write into scratch directories and look at what is left there: the
 * content, the name's letter case, a link, the permissions and any temporary file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "archive/DescriptorFile.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"
#include "support/FailureOf.h"
#include "support/FileSystemFaults.h"

namespace morfeta {
namespace {

using testing::failureOf;
using testing::ScratchDirectory;

// The count has a blank on each side, the name keeps its padding, and an empty path still takes up
// a line.
TEST(DescriptorFormat, FreshArchiveIsFourCrLfLines) {
  const ArchiveDescriptor fresh{"LIBRI   ", 0, "A:\\", "ConfiguraPIC"};
  EXPECT_EQ(formatDescriptor(fresh), "LIBRI   \r\n 0 \r\nA:\\\r\nConfiguraPIC\r\n");
  const ArchiveDescriptor grown{"LIBRI", 13, "", "ConfiguraPIC"};
  EXPECT_EQ(formatDescriptor(grown), "LIBRI\r\n 13 \r\n\r\nConfiguraPIC\r\n");
}

// "short" gets seven blanks to make twelve; the longer marker is cut after "much too lon".
TEST(DescriptorFormat, MarkerIsAlwaysWrittenAsTwelveCharacters) {
  EXPECT_EQ(formatDescriptor({"A", 1, "", "short"}), "A\r\n 1 \r\n\r\nshort       \r\n");
  EXPECT_EQ(formatDescriptor({"A", 1, "", "much too long marker"}),
            "A\r\n 1 \r\n\r\nmuch too lon\r\n");
}

// The values are ones that can come back unchanged: no name ends in blanks, which parsing drops,
// and each marker has exactly twelve characters. The count 4000000000 does not fit a signed 32-bit
// integer.
TEST(DescriptorFormat, RoundTripKeepsEveryField) {
  const ArchiveDescriptor cases[] = {
      {"LIBRI", 0, "", "ConfiguraPIC"},
      {"DISCHI", 32767, "C:\\ARCHIVI\\", "ConfiguraPIC"},
      {"X", 4000000000LL, "/home/u/dati/", "\x01\x02 any bytes"},
      {"ACCENT\x85", 7, "dati/citt\x85/", "ConfiguraPIC"},
      // Read from quoted fields: written back quoted, or the comma would
      // end the field and the leading blank be dropped.
      {"H,X", 2, "", "ConfiguraPIC"},
      {"LIBRI", 2, "dati,vecchi/", "ConfiguraPIC"},
      {" LIBRI", 2, " dati/", "ConfiguraPIC"},
  };
  for (const auto& descriptor : cases) {
    EXPECT_EQ(parseDescriptor(formatDescriptor(descriptor)), descriptor) << descriptor.name;
  }
  // Quotes are added only to the field that needs them; the empty path and the marker stay bare.
  EXPECT_EQ(formatDescriptor({"H,X", 2, "", "ConfiguraPIC"}),
            "\"H,X\"\r\n 2 \r\n\r\nConfiguraPIC\r\n");
}

struct ParseCase {
  const char* title;
  std::string bytes;
  ArchiveDescriptor expected;
};

// Name, count and path are fields that end at a comma or a line end, but the marker is simply the
// next 12 bytes. In "ab\r\ncdefghijkl" the line end counts as two of them, so the marker stops
// after "j". The count is read as a decimal number and rounded, so 1E3 gives 1000 and 2.5 gives 2.
TEST(DescriptorParse, ReadsTheFourItems) {
  const ParseCase cases[] = {
      {"as created",
       "LIBRI   \r\n 0 \r\nA:\\\r\nConfiguraPIC\r\n",
       {"LIBRI", 0, "A:\\", "ConfiguraPIC"}},
      {"count twelve", "LIBRI\r\n 12 \r\n\r\nConfiguraPIC\r\n", {"LIBRI", 12, "", "ConfiguraPIC"}},
      {"line feeds only",
       "LIBRI\n 12 \nC:\\X\\\nConfiguraPIC\n",
       {"LIBRI", 12, "C:\\X\\", "ConfiguraPIC"}},
      {"marker without line end", "A\r\n 3 \r\n\r\nConfiguraPIC", {"A", 3, "", "ConfiguraPIC"}},
      {"other marker carried", "A\r\n 3 \r\n\r\nXYZ 12345 ab", {"A", 3, "", "XYZ 12345 ab"}},
      {"marker is the next 12 bytes",
       "A\r\n 3 \r\n\r\nab\r\ncdefghijkl",
       {"A", 3, "", "ab\r\ncdefghij"}},
      {"blanks around the name",
       "   LIBRI   \r\n 1 \r\n\r\nConfiguraPIC",
       {"LIBRI", 1, "", "ConfiguraPIC"}},
      {"comma ends a field",
       "LIBRI,X\r\n 1 \r\nA:\\,B\r\nConfiguraPIC",
       {"LIBRI", 1, "A:\\", "ConfiguraPIC"}},
      {"quoted field",
       "\"LI, BRI\"\r\n 1 \r\n\r\nConfiguraPIC",
       {"LI, BRI", 1, "", "ConfiguraPIC"}},
      {"leading zeros", "A\r\n 007 \r\n\r\nConfiguraPIC", {"A", 7, "", "ConfiguraPIC"}},
      {"count with a sign", "A\r\n +2 \r\n\r\nConfiguraPIC", {"A", 2, "", "ConfiguraPIC"}},
      {"count with a decimal point",
       "A\r\n 2.0 \r\n\r\nConfiguraPIC",
       {"A", 2, "", "ConfiguraPIC"}},
      {"count with an exponent", "A\r\n 1E3 \r\n\r\nConfiguraPIC", {"A", 1000, "", "ConfiguraPIC"}},
      {"fractional count rounded, halves to even",
       "A\r\n 2.5 \r\n\r\nConfiguraPIC",
       {"A", 2, "", "ConfiguraPIC"}},
      {"minus zero", "A\r\n-0 \r\n\r\nConfiguraPIC", {"A", 0, "", "ConfiguraPIC"}},
      {"trailing bytes ignored",
       "A\r\n 1 \r\n\r\nConfiguraPIC\r\nmore",
       {"A", 1, "", "ConfiguraPIC"}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since the loop runs every row through the same line.
    SCOPED_TRACE(c.title);
    EXPECT_EQ(parseDescriptor(c.bytes), c.expected);
  }
}

// A malformed count fails with the same number as a file that ends too early. "-0.6" is refused
// although "-0" is accepted above: it rounds to -1, while minus zero is 0. "1E300" is a
// well-formed number and fails on its size alone.
TEST(DescriptorParse, TooShortOrBadCountIsInputPastEnd) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"name only", "LIBRI\r\n"},
      {"no path line", "LIBRI\r\n 0 \r\n"},
      {"marker cut short", "LIBRI\r\n 0 \r\n\r\nConfigura"},
      {"eleven marker bytes", "LIBRI\r\n 0 \r\n\r\nConfiguraPI"},
      {"empty count", "LIBRI\r\n\r\n\r\nConfiguraPIC"},
      {"negative count", "LIBRI\r\n-1 \r\n\r\nConfiguraPIC"},
      {"negative fraction", "LIBRI\r\n-0.6 \r\n\r\nConfiguraPIC"},
      {"letters in count", "LIBRI\r\n 12AB \r\n\r\nConfiguraPIC"},
      {"sign alone", "LIBRI\r\n + \r\n\r\nConfiguraPIC"},
      {"point alone", "LIBRI\r\n . \r\n\r\nConfiguraPIC"},
      {"exponent without digits", "LIBRI\r\n 2E \r\n\r\nConfiguraPIC"},
      {"two points", "LIBRI\r\n 2.0.0 \r\n\r\nConfiguraPIC"},
      {"blank inside", "LIBRI\r\n 1 2 \r\n\r\nConfiguraPIC"},
      {"hexadecimal", "LIBRI\r\n 0x10 \r\n\r\nConfiguraPIC"},
      {"infinity", "LIBRI\r\n inf \r\n\r\nConfiguraPIC"},
      {"exponent past any file", "LIBRI\r\n 1E300 \r\n\r\nConfiguraPIC"},
      {"count past any file", "LIBRI\r\n 99999999999999999999 \r\n\r\nConfiguraPIC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(failureOf([&] { parseDescriptor(c.second); }), failures::kInputPastEnd);
  }
}

TEST(DescriptorFile, MissingFileIsFileNotFound) {
  ScratchDirectory scratch;
  EXPECT_EQ(failureOf([&] { readDescriptor(scratch.path()); }), failures::kFileNotFound);
}

// The old file has another name and count, so any remnant of it would show in the comparison.
TEST(DescriptorFile, WriteReplacesTheFileAndLeavesNothingElse) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "OLD\r\n 5 \r\n\r\nConfiguraPIC\r\n");
  const ArchiveDescriptor fresh{"NUOVO   ", 0, "", "ConfiguraPIC"};
  writeDescriptor(scratch.path(), fresh);
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "NUOVO   \r\n 0 \r\n\r\nConfiguraPIC\r\n");
  // The blanks are in the file, yet the name is read back without them.
  EXPECT_EQ(readDescriptor(scratch.path()).name, "NUOVO");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    ++entries;
  }
  // Counting the directory's entries shows that no temporary file outlives the write.
  EXPECT_EQ(entries, 1);
}

TEST(DescriptorFile, ALinkedDescriptorStaysLinked) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path() / "altrove");
  scratch.writeFile("altrove/DESCRIVE.MRF", formatDescriptor({"LIBRI", 1, "", "ConfiguraPIC"}));
  // A relative target is resolved from the directory of the link, so it leads into altrove under
  // the scratch path.
  std::filesystem::create_symlink("altrove/DESCRIVE.MRF", scratch.path() / "DESCRIVE.MRF");
  // Replacing the name itself would turn the link into a plain file and leave the old count of 1
  // in altrove. The write has to reach the target.
  writeDescriptor(scratch.path(), {"LIBRI", 2, "", "ConfiguraPIC"});
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path() / "DESCRIVE.MRF"));
  EXPECT_EQ(readDescriptor(scratch.path()).noteCount, 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() / "altrove"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary left beside the linked file";
}

// The name found on disk is kept when writing. A new DESCRIVE.MRF beside descrive.mrf would leave
// two descriptors with different counts.
TEST(DescriptorFile, LowerCaseDescriptorIsReadAndRewrittenInPlace) {
  ScratchDirectory scratch;
  scratch.writeFile("descrive.mrf", "LIBRI\r\n 2 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_EQ(readDescriptor(scratch.path()).noteCount, 2);
  writeDescriptor(scratch.path(), {"LIBRI", 3, "", "ConfiguraPIC"});
  EXPECT_EQ(scratch.readFile("descrive.mrf"), "LIBRI\r\n 3 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "DESCRIVE.MRF"));
}

TEST(DescriptorFile, CreatedWithTheUmaskAndNeverWiderThanBefore) {
  ScratchDirectory scratch;
  // Fixes the mask so that the expected mode does not depend on who runs the test: 0666 without
  // the bits of 022 is 0644.
  const mode_t previous = ::umask(022);
  writeDescriptor(scratch.path(), {"A", 0, "", "ConfiguraPIC"});
  struct stat info {};
  ASSERT_EQ(::stat((scratch.path() / "DESCRIVE.MRF").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  ::chmod((scratch.path() / "DESCRIVE.MRF").c_str(), 0600);
  // The mode must come from the file being replaced. One created afresh under this mask would be
  // 0644 and open to other users again.
  writeDescriptor(scratch.path(), {"A", 1, "", "ConfiguraPIC"});
  ASSERT_EQ(::stat((scratch.path() / "DESCRIVE.MRF").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ::umask(previous);
}

// The write must fail before the old file is touched, so its text is compared whole and the
// directory is checked for leftovers.
TEST(DescriptorFile, FailedWriteKeepsTheOldDescriptorWhole) {
  ScratchDirectory scratch;
  const std::string old = "OLD\r\n 5 \r\n\r\nConfiguraPIC\r\n";
  scratch.writeFile("DESCRIVE.MRF", old);
  {
    // The new descriptor takes 31 bytes: 10 for the name line, 5 for the count, 2 for the empty
    // path and 14 for the marker. A limit of 10 stops it after the first line.
    testing::FileSizeLimit limit(10);
    EXPECT_EQ(failureOf([&] {
                writeDescriptor(scratch.path(), {"NUOVO   ", 0, "", "ConfiguraPIC"});
              }),
              failures::kDiskFull);
  }
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), old);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

}  // namespace
}  // namespace morfeta
