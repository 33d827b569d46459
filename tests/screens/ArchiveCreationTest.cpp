/*
 * Feeds scripted keys to the dialogue that creates an archive and checks three results: the
 * screens shown at its waits for a key, the bytes left on disk, and the failure number when
 * creation is refused. A test queues its keys before it calls ArchiveCreation, because the
 * dialogue takes them from that queue while it runs. The fixture's archive PROVA is the old state
 * that abandoned or failed creations must leave intact, and reEnter shows what the disk then
 * yields. The later tests skip the dialogue and call createArchive, saveDescriptor or
 * writeDescriptor directly to study permissions, file modes and full disks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/DescriptorFile.h"
#include "archive/NewArchive.h"
#include "archive/OpenArchive.h"
#include "screens/ArchiveCreation.h"
#include "support/FailureOf.h"
#include "support/FileSystemFaults.h"
#include "support/ScreenAfter.h"
#include "support/ScreenPicture.h"
#include "support/ScreenText.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::expectPicture;
using testing::failureOf;
using testing::kDialogueColours;
using testing::storedRecord;
using testing::textAt;

// Descriptor bytes before a creation: name, count between blanks, empty path, configuration. The
// name has no padding here, while a creation pads it to eight characters, so even a rewrite under
// the same name would show up in a comparison with these bytes.
constexpr const char* kOldDescriptor = "PROVA\r\n 2 \r\n\r\nConfiguraPIC\r\n";

// Creation reached from the main menu: an archive PROVA with two notes is
// open, and the screen is 7 on 0 as the menu leaves it.
class Creation : public testing::SessionFixture {
 protected:
  Creation() {
    makeArchive({"UNO", "DUE"});
    screen.setColours(7, 0);
  }
  // Each stored record is 72 characters of blank-padded text plus CR LF, so the two notes make 148
  // bytes.
  std::string oldRecords() const { return storedRecord("UNO") + storedRecord("DUE"); }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(scratch.path() / name);
  }
  // The archive the shell's re-entry then finds.
  ArchiveDescriptor reEnter() {
    // Closing before opening makes the returned descriptor come from DESCRIVE.MRF and not from
    // what the session still held in memory.
    closeArchive(session.archive);
    openArchive(session.archive);
    return session.archive.descriptor;
  }
};

TEST_F(Creation, DialogueLayoutAndTheNewArchive) {
  // One Enter ends the name, the next ends the path, and the single letter answers the question
  // without an Enter. The directory may be made after the keys are queued, since they are read
  // only inside ArchiveCreation, but it must exist by then or the creation fails with
  // kPathNotFound.
  keys.type("Nuovo").enter().type("dati/").enter().type("s");
  std::filesystem::create_directory(scratch.path() / "dati");
  ArchiveCreation(session);

  // The name's field is 8 wide from column 24.
  const std::string nameColours = std::string(23, 'n') + std::string(10, 'b') + "n";
  std::vector<std::string> rows = {"", "                             FORMAZIONE ARCHIVIO", "", "",
                                   " -Nome dell'archivio ? ►▬       ◄"};
  expectPicture(keys.waits().front(), rows,
                {"n", "n", "n", "n", std::string(23, 'n') + std::string(10, 'e') + "n", "n"},
                kDialogueColours);

  // Once the name is entered the field's marks in columns 24 and 33 turn to blanks, so the name
  // itself starts in column 25.
  rows.back() = " -Nome dell'archivio ?  Nuovo";
  rows.insert(rows.end(), {"", "Path  es. A:\\     : ? "});
  const TextScreen& path = screenAfter(keys, "Nuovo\r");
  expectPicture(path, rows, {"n", "n", "n", "n", nameColours, "n"}, kDialogueColours);
  // The prompt fills 22 columns, which leaves the cursor in column 23. At the question below, 29
  // blanks and 17 characters put it in column 47.
  EXPECT_EQ(path.column(), 23);

  rows.back() += "dati/";
  rows.insert(rows.end(), {"", "    ATTENTO: se vi è già un archivio Morfeta, verrà cancellato !!",
                           "", "                             Devo procedere ? "});
  const TextScreen& confirm = keys.waits().back();
  expectPicture(confirm, rows, {"n", "n", "n", "n", nameColours, "n"}, kDialogueColours);
  EXPECT_EQ(confirm.column(), 47);
  rows.back() += "Si";
  expectPicture(
      screen, rows,
      {"n", "n", "n", "n", nameColours, "n", "n", "n", "n", "n", std::string(46, 'n') + "bbn", "n"},
      kDialogueColours);

  // The name is padded to eight characters on disk, but the re-entry below gets it back as "Nuovo"
  // without the blanks.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "Nuovo   \r\n 0 \r\ndati/\r\nConfiguraPIC\r\n");
  EXPECT_TRUE(exists("dati/Nuovo.MRF"));
  EXPECT_EQ(scratch.readFile("dati/Nuovo.MRF"), "");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), oldRecords()) << "the old record file stays";
  EXPECT_EQ(reEnter(), (ArchiveDescriptor{"Nuovo", 0, "dati/", "ConfiguraPIC"}));
}

// Creating PROVA over itself resets the count in the descriptor but does not truncate PROVA.MRF.
// The old notes are out of the count, yet their bytes remain.
TEST_F(Creation, SameNameAgainKeepsTheOldNotesBeyondTheNewCount) {
  keys.type("PROVA").enter().enter().type("S");
  ArchiveCreation(session);
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA   \r\n 0 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), oldRecords());
  EXPECT_EQ(reEnter().noteCount, 0);
  // Writing record 1 replaces only the first 74 bytes, so DUE is still found behind it as record
  // 2.
  session.archive.records.write(1, "NUOVA");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("NUOVA") + storedRecord("DUE"));
}

TEST_F(Creation, AbandonedCreationsWriteNothing) {
  struct Case {
    const char* title;
    std::function<void(HeadlessBackend&)> keys;
    // One wait for each key read: X, Enter, Enter and the answer make 4, while an empty name ends
    // the dialogue after its single Enter.
    int waits;
  } cases[] = {
      {"empty name", [](HeadlessBackend& k) { k.enter(); }, 1},
      {"Esc at the question", [](HeadlessBackend& k) { k.type("X").enter().enter().escape(); }, 4},
      {"N at the question", [](HeadlessBackend& k) { k.type("X").enter().enter().type("n"); }, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    c.keys(keys);
    // The list of waits keeps growing over the cases, so each case counts from where the previous
    // one stopped.
    const std::size_t before = keys.waits().size();
    ArchiveCreation(session);
    EXPECT_EQ(keys.waits().size() - before, static_cast<std::size_t>(c.waits));
    EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), kOldDescriptor);
    EXPECT_FALSE(exists("X.MRF"));
    EXPECT_EQ(reEnter().name, "PROVA");
  }
  // The screen belongs to the last case, where the typed n is echoed as "No" right after the
  // question.
  EXPECT_EQ(textAt(screen, 11, 47, 2), "No");
}

TEST_F(Creation, PathInputRefusesCommasAndQuotesAndEditsWithBackspace) {
  // The path finally accepted is "ac/", and the creation needs that directory to exist.
  std::filesystem::create_directory(scratch.path() / "ac");
  keys.type("X").enter();
  // A comma or a double quote makes the whole line refused after its Enter; the dialogue then
  // prints "Ricominciare da capo" and asks again on the next row.
  keys.type("A,B").enter();
  keys.type("say \"hi\"").enter();
  // Backspace (8) removes the B and c follows, giving "ac". Esc, the extended key and the tab
  // leave no trace, so the line reads "  ac/  ".
  keys.type("  aB").key(Key::ordinary(8)).type("c").escape().extended(75).type("\t/  ").enter();
  keys.type("S");
  ArchiveCreation(session);
  EXPECT_EQ(textAt(screen, 7, 21, 5), "? A,B");
  EXPECT_EQ(textAt(screen, 8, 1, 21), "Ricominciare da capo ");
  EXPECT_EQ(textAt(screen, 9, 1, 10), "? say \"hi\"");
  EXPECT_EQ(textAt(screen, 10, 1, 20), "Ricominciare da capo");
  // The blanks around the path stay on the screen but are gone from the descriptor, which holds
  // just "ac/".
  EXPECT_EQ(textAt(screen, 11, 1, 10), "?   ac/   ");
  EXPECT_EQ(textAt(screen, 13, 5, 8), "ATTENTO:");
  EXPECT_EQ(textAt(screen, 15, 30, 19), "Devo procedere ? Si");
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "X       \r\n 0 \r\nac/\r\nConfiguraPIC\r\n");
  EXPECT_TRUE(exists("ac/X.MRF"));
}

TEST_F(Creation, PathInputStopsAtItsLongestPath) {
  // Of the 70 letters 57 are kept: they fill columns 23 to 79, column 80 stays blank, and the
  // other 13 are dropped. Esc at the question ends the run before such a path is used.
  keys.type("X").enter().type(std::string(70, 'p')).enter().escape();
  ArchiveCreation(session);
  EXPECT_EQ(textAt(screen, 7, 23, 58), std::string(57, 'p') + " ");
  EXPECT_EQ(textAt(screen, 8, 1, 80), std::string(80, ' ')) << "the input did not wrap";
  // Only the typed path shows the terminal's cursor.
  EXPECT_FALSE(keys.waits().front().cursorVisible()) << "the name field draws its own mark";
  EXPECT_TRUE(screenAfter(keys, "X\rp").cursorVisible());
  EXPECT_FALSE(keys.waits().back().cursorVisible()) << "at Devo procedere ?";
}

// These creations are confirmed and then fail, unlike the abandoned ones, which return normally. A
// name of blanks belongs here: it fails with kBadFileName, whereas an empty name merely ends the
// dialogue.
TEST_F(Creation, FailingCreationsLeaveTheOldArchiveUsable) {
  struct Case {
    const char* title;
    const char* name;
    const char* path;
    int failure;
  } cases[] = {
      {"missing path directory", "X", "manca/", failures::kPathNotFound},
      {"blank name", "   ", "", failures::kBadFileName},
      {"name naming the descriptor", "descrive", "", failures::kBadFileName},
      {"name with a backslash", "A\\B", "", failures::kBadFileName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    keys.type(c.name).enter().type(c.path).enter().type("S");
    EXPECT_EQ(failureOf([&] { ArchiveCreation(session); }), c.failure);
    EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), kOldDescriptor);
    EXPECT_FALSE(exists("X.MRF"));
    EXPECT_EQ(reEnter().name, "PROVA");
    // Reading record 2 after the re-entry proves that the old record file still opens and serves
    // notes, beyond the descriptor being unchanged.
    EXPECT_EQ(session.archive.records.read(2), storedRecord("DUE"));
  }
}

TEST_F(Creation, ReadOnlyDirectoryIsPermissionDenied) {
  testing::ReadOnlyDirectory readOnly(scratch.path());
  if (!readOnly.available()) GTEST_SKIP() << "no way to make a directory read-only here";
  EXPECT_EQ(failureOf([&] {
              createArchive(scratch.path(), {"NUOVO   ", 0, "", "ConfiguraPIC"});
            }),
            failures::kPermissionDenied)
      << readOnly.how();
  // Saving the descriptor of the open archive must report the same failure as creating a new one
  // in that directory.
  EXPECT_EQ(failureOf([&] { saveDescriptor(session.archive); }), failures::kPermissionDenied);
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), kOldDescriptor);
  EXPECT_FALSE(exists("NUOVO.MRF"));
}

TEST_F(Creation, NewFilesFollowTheUmaskButOthersNeverWriteThem) {
  // Files start from mode 0664 and lose the bits set in the mask: 0664 without 022 is 0644,
  // without 077 it is 0600.
  const std::pair<mode_t, unsigned> cases[] = {{0, 0664}, {022, 0644}, {077, 0600}};
  for (const auto& [mask, expected] : cases) {
    SCOPED_TRACE(mask);
    const std::filesystem::path directory = scratch.path() / ("u" + std::to_string(mask));
    std::filesystem::create_directory(directory);
    // The mask applies to the whole process, so it is put back before the checks, where a failed
    // ASSERT would leave the test early.
    const mode_t previous = ::umask(mask);
    createArchive(directory, {"NUOVO   ", 0, "", "ConfiguraPIC"});
    ::umask(previous);
    for (const char* name : {"DESCRIVE.MRF", "NUOVO.MRF"}) {
      struct stat info {};
      ASSERT_EQ(::stat((directory / name).c_str(), &info), 0) << name;
      EXPECT_EQ(info.st_mode & 0777, expected) << name;
    }
  }
}

TEST_F(Creation, FullDiskAtTheDescriptorKeepsTheOldOneAndRemovesTheNewRecordFile) {
  {
    // Ten bytes hold just the padded name and its line end, so the descriptor cannot be completed,
    // while an empty record file still fits. The limit object lives only inside this block.
    testing::FileSizeLimit limit(10);
    EXPECT_EQ(failureOf([&] {
                createArchive(scratch.path(), {"NUOVO   ", 0, "", "ConfiguraPIC"});
              }),
              failures::kDiskFull);
    // The same failure with a name whose record file already exists: the clean-up may remove a
    // file that this call made, but not PROVA.MRF with its notes.
    EXPECT_EQ(failureOf([&] {
                createArchive(scratch.path(), {"PROVA   ", 0, "", "ConfiguraPIC"});
              }),
              failures::kDiskFull);
  }
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), kOldDescriptor);
  EXPECT_FALSE(exists("NUOVO.MRF"));
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), oldRecords()) << "a record file it did not make stays";
}

TEST_F(Creation, FullFileSystemAtTheDescriptor) {
  testing::SmallFileSystem small(scratch.path() / "small", 64 * 1024);
  if (!small.available()) GTEST_SKIP() << "mounting a tmpfs needs the superuser";
  const std::filesystem::path directory = scratch.path() / "small";
  createArchive(directory, {"VECCHIO ", 0, "", "ConfiguraPIC"});
  // Read before the file system is filled, to have the exact bytes that must survive the failed
  // write.
  const std::string old = scratch.readFile("small/DESCRIVE.MRF");
  small.fill();
  EXPECT_EQ(failureOf([&] {
              // Both the unpadded name and the count differ from the old descriptor, so a partial
              // overwrite could not pass for the old content.
              writeDescriptor(directory, {"VECCHIO", 123456, "", "ConfiguraPIC"});
            }),
            failures::kDiskFull);
  EXPECT_EQ(scratch.readFile("small/DESCRIVE.MRF"), old);
}

}  // namespace
}  // namespace morfeta
