/*
 * Writes to small archives in scratch directories and checks three things together: the stored
 * records, the count in the descriptor and the entries of the journal. The fixture opens an
 * archive of three records, and its helpers read the files back from disk rather than from the
 * open archive. Tests that need a damaged or interrupted history write the journal file themselves
 * and reopen the archive before the next change. The later parts cover refused writes, undo, the
 * journal's file name and the entry a new archive starts with.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/ArchiveChange.h"
#include "archive/ChangeUndo.h"
#include "archive/JournalFile.h"
#include "archive/NewArchive.h"
#include "support/ArchiveFiles.h"
#include "support/FailureOf.h"
#include "support/ScratchDirectory.h"
#include "support/StoredNotes.h"

namespace morfeta {
namespace {

using testing::failureDetailOf;
using testing::failureOf;
using testing::readBytes;
using testing::storedRecord;

// One Update change with a single overwrite, committed at once, so a call that succeeds adds one
// entry to the journal.
void overwriteRecord(OpenArchive& archive, std::int64_t number, const std::string& text) {
  ArchiveChange change(archive, ChangeKind::Update);
  change.overwrite(number, text);
  change.commit();
}

// Every test starts with PROVA open and the records UNO, DUE and TRE, so the count is 3 and the
// first appended record gets number 4.
class ArchiveChangeTest : public ::testing::Test {
 protected:
  ArchiveChangeTest() : archive(scratch.path()) {
    testing::writeArchive(scratch, {"UNO", "DUE", "TRE"});
    openArchive(archive);
  }
  std::string journal() const { return readBytes(scratch.path() / kJournalFileName); }
  // Scans the file again on each call, so an index refers to what is on disk at that moment, not
  // to an earlier result.
  std::vector<JournalEntry> entries() const { return scanJournal(journal()).entries; }
  std::vector<std::string> notes() const { return testing::storedNotes(scratch.path()); }
  std::string records() const { return readBytes(scratch.path() / "PROVA.MRF"); }

  // Declared before the archive because members are built in this order: the archive's constructor
  // needs the path, and the directory must outlive the archive.
  testing::ScratchDirectory scratch;
  OpenArchive archive;
};

// The four changes take the count from 3 to 4, leave it at 4, then raise it to 6 and to 7.
TEST_F(ArchiveChangeTest, EveryWriterJournalsItsChangeWithTheBytesBeforeAndAfter) {
  appendRecords(archive, {"QUATTRO"});
  overwriteRecord(archive, 2, "DUE RIVISTA");
  appendRecords(archive, {"CINQUE", "SEI"}, ChangeKind::Import);
  // An overwrite and an append under one commit: the record moves to the end and its old place is
  // emptied, and both writes share one entry.
  ArchiveChange moved(archive, ChangeKind::Update);
  moved.overwrite(1, "");
  moved.append({"UNO IN FONDO"});
  moved.commit();

  EXPECT_EQ(notes(), (std::vector<std::string>{"", "DUE RIVISTA", "TRE", "QUATTRO", "CINQUE", "SEI",
                                               "UNO IN FONDO"}));
  const std::vector<JournalEntry> written = entries();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0].kind, ChangeKind::Insertion);
  // An appended record has no bytes before, hence the nullopt; an overwritten one carries both its
  // old and its new stored form.
  EXPECT_EQ(written[0].records,
            (std::vector<RecordChange>{{4, std::nullopt, storedRecord("QUATTRO")}}));
  EXPECT_EQ(written[1].records,
            (std::vector<RecordChange>{{2, storedRecord("DUE"), storedRecord("DUE RIVISTA")}}));
  EXPECT_EQ(written[1].countBefore, 4);
  EXPECT_EQ(written[1].countAfter, 4);
  EXPECT_EQ(written[2].kind, ChangeKind::Import);
  EXPECT_TRUE(written[2].records.empty()) << "an import keeps a checksum, not its records";
  // The checksum runs over the stored forms joined in the order they were appended, so swapping
  // the two would not match.
  EXPECT_EQ(written[2].appendedChecksum,
            journalChecksum(storedRecord("CINQUE") + storedRecord("SEI")));
  EXPECT_EQ(written[3].countAfter, 7) << "two writes, one change";
  EXPECT_EQ(written[3].records.size(), 2u);
  for (std::size_t at = 0; at < written.size(); ++at) {
    // Sequence numbers start at 1, one above the index.
    EXPECT_EQ(written[at].sequence, static_cast<std::int64_t>(at + 1));
    EXPECT_EQ(written[at].archiveName, "PROVA");
    EXPECT_EQ(written[at].recordFileName, "PROVA.MRF");
    EXPECT_FALSE(written[at].previousInterrupted);
  }
}

// The second writer's entry takes sequence 2 while the first archive is closed. If the first still
// went by what it knew before closing, its next entry would be numbered 2 again instead of 3.
TEST_F(ArchiveChangeTest, AnotherWriterInBetweenIsReadBeforeTheNextEntry) {
  appendRecords(archive, {"QUATTRO"});
  OpenArchive other(scratch.path());
  closeArchive(archive);
  openArchive(other);
  overwriteRecord(other, 1, "UNO BIS");
  closeArchive(other);
  openArchive(archive);
  appendRecords(archive, {"CINQUE"});
  ASSERT_EQ(entries().size(), 3u);
  EXPECT_EQ(entries()[2].sequence, 3);
}

TEST_F(ArchiveChangeTest, AnEntryWhoseChangeWasNotMadeIsMarkedByTheNext) {
  appendRecords(archive, {"QUATTRO"});
  // What a stop between the entry and the change leaves: an entry for a
  // count the descriptor never reached.
  JournalEntry lost = entries()[0];
  // The made-up entry claims to take the count from 4 to 5 while the descriptor still says 4. The
  // next append therefore goes from 4 to 5 as well, and its own entry carries the mark.
  lost.sequence = 2;
  lost.countBefore = 4;
  lost.countAfter = 5;
  lost.records = {{5, std::nullopt, storedRecord("MAI SCRITTA")}};
  scratch.writeFile(kJournalFileName, journal() + formatJournalEntry(lost));
  closeArchive(archive);
  openArchive(archive);
  appendRecords(archive, {"CINQUE"});
  ASSERT_EQ(entries().size(), 3u);
  EXPECT_TRUE(entries()[2].previousInterrupted);
  // The mark sits on the entry after the lost one. The lost entry itself follows a change that was
  // made, so it has none.
  EXPECT_FALSE(entries()[1].previousInterrupted);
}

// The torn entry would raise the count to 5, but the descriptor still says 4, so its change was
// never made and the tail can be dropped. The refusal cases further down cut entries whose change
// was made.
TEST_F(ArchiveChangeTest, ATornLastEntryIsDroppedAndNeverReadAsAChange) {
  appendRecords(archive, {"QUATTRO"});
  const std::string whole = journal();
  JournalEntry cut = entries()[0];
  cut.sequence = 2;
  cut.countBefore = 4;
  cut.countAfter = 5;
  cut.records = {{5, std::nullopt, storedRecord("CINQUE")}};
  const std::string torn = formatJournalEntry(cut);
  // One byte, a part of the entry, and all but its last byte. Each round writes the journal anew
  // from the whole first entry, so two entries are expected every time.
  for (const std::size_t length : {std::size_t{1}, std::size_t{30}, torn.size() - 1}) {
    scratch.writeFile(kJournalFileName, whole + torn.substr(0, length));
    closeArchive(archive);
    openArchive(archive);
    overwriteRecord(archive, 1, "UNO " + std::to_string(length));
    const JournalScan scan = scanJournal(journal());
    EXPECT_FALSE(scan.torn) << length;
    ASSERT_EQ(scan.entries.size(), 2u) << length;
    // The new entry takes over number 2 from the torn one, which leaves no gap in the sequence.
    EXPECT_EQ(scan.entries[1].sequence, 2);
    EXPECT_EQ(scan.entries[1].kind, ChangeKind::Update);
    // Only the tail may go: the bytes of the first entry must stay exactly as they were.
    EXPECT_EQ(journal().substr(0, whole.size()), whole);
  }
}

// Every journal that cannot be trusted: the change is refused with
// failure 75 before anything is written, and the journal stays as it was.
struct HostileJournal {
  const char* name;
  // Text that must occur somewhere in the failure's detail, so a refusal for another reason does
  // not pass.
  const char* detail;
  // Puts the bad journal in place; it gets the bytes of the good one to start from.
  std::function<void(const testing::ScratchDirectory&, const std::string& journal)> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const HostileJournal& row, std::ostream* out) { *out << row.name; }

std::string journalEntryState(const std::filesystem::path& file);

class ArchiveChangeRefusal : public ArchiveChangeTest,
                             public ::testing::WithParamInterface<HostileJournal> {};

// Before the damage the journal holds two entries: the insertion that raised the count from 3 to
// 4, and an update that left it at 4. The rows below rely on both.
TEST_P(ArchiveChangeRefusal, RefusesEveryWriteAndChangesNothing) {
  appendRecords(archive, {"QUATTRO"});
  overwriteRecord(archive, 1, "UNO BIS");
  closeArchive(archive);
  GetParam().make(scratch, journal());
  // The states are taken after the damage, so the comparisons at the end show only what the
  // refused writes did.
  const std::string journalBefore = journalEntryState(scratch.path() / kJournalFileName);
  const std::string recordsBefore = records();
  const std::string descriptorBefore = scratch.readFile(kDescriptorFileName);
  openArchive(archive);
  // An insertion, an import and an update. Each is attempted more than once, for its number and
  // then for its detail, so a refusal must also hold when the write is repeated.
  for (const auto& write : std::vector<std::function<void()>>{
           [&] { appendRecords(archive, {"CINQUE"}); },
           [&] { appendRecords(archive, {"CINQUE"}, ChangeKind::Import); },
           [&] { overwriteRecord(archive, 2, "DUE BIS"); }}) {
    EXPECT_EQ(failureOf(write), failures::kPathFileAccessError);
    EXPECT_NE(failureDetailOf(write).find(GetParam().detail), std::string::npos)
        << failureDetailOf(write);
  }
  EXPECT_EQ(journalEntryState(scratch.path() / kJournalFileName), journalBefore);
  EXPECT_EQ(records(), recordsBefore);
  EXPECT_EQ(scratch.readFile(kDescriptorFileName), descriptorBefore);
}

// The journal's entry as it stands, without opening what is not a file.
std::string journalEntryState(const std::filesystem::path& file) {
  // symlink_status looks at the link itself; status would follow it and report the target. Links
  // and special files are told apart by a short text, since reading a FIFO that has no writer
  // would block the test.
  const auto status = std::filesystem::symlink_status(file);
  if (std::filesystem::is_symlink(status))
    return "link " + std::filesystem::read_symlink(file).string();
  if (!std::filesystem::is_regular_file(status))
    return "kind " + std::to_string(static_cast<int>(status.type()));
  return readBytes(file);
}

// Puts in a digit that surely differs: '1' becomes '2' and any other byte becomes '1'. The length
// stays the same.
std::string withByteChanged(std::string bytes, std::size_t at) {
  bytes[at] = bytes[at] == '1' ? '2' : '1';
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, ArchiveChangeRefusal,
    ::testing::Values(
        HostileJournal{"Link", "\xC3\xA8 un collegamento",
                       [](const auto& scratch, const std::string& journal) {
                         // The link leads to a perfectly good journal, so being a link is the only
                         // ground for the refusal.
                         scratch.writeFile("ALTRO.TXT", journal);
                         std::filesystem::remove(scratch.path() / kJournalFileName);
                         std::filesystem::create_symlink("ALTRO.TXT",
                                                         scratch.path() / kJournalFileName);
                       }},
        HostileJournal{"Fifo", "non \xC3\xA8 un file regolare",
                       [](const auto& scratch, const std::string&) {
                         // The name must be free first, because mkfifo fails on an existing path.
                         std::filesystem::remove(scratch.path() / kJournalFileName);
                         ::mkfifo((scratch.path() / kJournalFileName).c_str(), 0600);
                       }},
        HostileJournal{"Directory", "non \xC3\xA8 un file regolare",
                       [](const auto& scratch, const std::string&) {
                         std::filesystem::remove(scratch.path() / kJournalFileName);
                         std::filesystem::create_directory(scratch.path() / kJournalFileName);
                       }},
        HostileJournal{"BadChecksumInTheMiddle", "voce 1 danneggiata",
                       [](const auto& scratch, const std::string& journal) {
                         // Byte 40 lies in the first entry. A whole entry follows it, so the
                         // damage cannot pass for an end cut short by a stop.
                         scratch.writeFile(kJournalFileName, withByteChanged(journal, 40));
                       }},
        // The last entry cut after its counts: the count it raised is in
        // the descriptor, so it was whole once.
        HostileJournal{"CutInAChangeMade", "tronca",
                       [](const auto& scratch, const std::string& journal) {
                         // The search finds the line feed that ends the first entry; adding 1
                         // keeps that line feed and leaves out the second entry.
                         const std::size_t second = journal.find("\nn=2 ") + 1;
                         std::string first = journal.substr(0, second);
                         first.pop_back();
                         // Keeps the blank and the first letter of " archivio=", so the entry
                         // breaks off inside that field. The insertion is now the last entry, and
                         // the 4 it raised the count to is in the descriptor.
                         scratch.writeFile(kJournalFileName,
                                           first.substr(0, first.find(" archivio=") + 2));
                       }},
        HostileJournal{"CutInAnUpdateMade", "tronca",
                       [](const auto& scratch, const std::string& journal) {
                         // The last match belongs to the update of record 1. Its counts are 4 and
                         // 4, so here no raised count tells that the change was made, and the
                         // write must be refused all the same.
                         scratch.writeFile(kJournalFileName,
                                           journal.substr(0, journal.rfind(" archivio=") + 2));
                       }},
        HostileJournal{"OfAnotherArchive", "un altro archivio (LIBRI, LIBRI.MRF)",
                       [](const auto& scratch, const std::string&) {
                         // A well-formed entry that differs in the archive and record file it
                         // names.
                         JournalEntry other;
                         other.sequence = 1;
                         other.kind = ChangeKind::Insertion;
                         other.countAfter = 1;
                         other.records = {{1, std::nullopt, storedRecord("ALTRO")}};
                         other.archiveName = "LIBRI";
                         other.recordFileName = "LIBRI.MRF";
                         scratch.writeFile(kJournalFileName, formatJournalEntry(other));
                       }}),
    [](const auto& row) { return std::string(row.param.name); });

// Record 2 is emptied and its text appended in one change, so undoing it must both restore the
// record and lower the count from 5 to 4.
TEST_F(ArchiveChangeTest, AnUndoSkipsAnInterruptedChangeAndTakesBackTheInsertionBeforeIt) {
  appendRecords(archive, {"QUATTRO"});
  ArchiveChange both(archive, ChangeKind::Update);
  both.overwrite(2, "");
  both.append({"DUE IN FONDO"});
  both.commit();
  // An update whose entry reached the disk but whose change did not.
  JournalEntry lost = entries().back();
  lost.sequence = 3;
  // The counts equal the descriptor's 5, as they would after an update that was made. What differs
  // is record 1, which still holds UNO and not MAI.
  lost.countBefore = lost.countAfter = 5;
  lost.records = {{1, storedRecord("UNO"), storedRecord("MAI")}};
  scratch.writeFile(kJournalFileName, journal() + formatJournalEntry(lost));
  closeArchive(archive);
  openArchive(archive);

  const JournalHistory history = archiveHistory(archive);
  ASSERT_EQ(history.entries.size(), 3u);
  EXPECT_TRUE(history.entries[2].interrupted);
  UndoOutcome undone = undoNewestChange(archive);
  ASSERT_TRUE(undone.takenBack) << undone.refusal;
  EXPECT_EQ(undone.takenBack->entry.sequence, 2) << "the interrupted one is never undone";
  EXPECT_EQ(notes(), (std::vector<std::string>{"UNO", "DUE", "TRE", "QUATTRO"}));

  // The newest entry is now the first undo's own. The second undo must pass over it, the lost
  // entry and the change already taken back, to reach the insertion with sequence 1.
  undone = undoNewestChange(archive);
  ASSERT_TRUE(undone.takenBack) << undone.refusal;
  EXPECT_EQ(undone.takenBack->entry.kind, ChangeKind::Insertion);
  EXPECT_EQ(notes(), (std::vector<std::string>{"UNO", "DUE", "TRE"}));
  // Records are numbered from 1, so the fourth starts after three record lengths. The undo lowers
  // the count to 3 and does not shorten the file.
  EXPECT_EQ(records().substr(3 * kRecordLength, kRecordLength), storedRecord("QUATTRO"))
      << "the record stays past the count";
  // The refused third undo writes nothing, which is why the journal ends with five entries: three
  // from before and one for each undo that worked.
  EXPECT_EQ(undoNewestChange(archive).refusal, "nessun cambiamento da ripristinare");
  const std::vector<JournalEntry> written = entries();
  ASSERT_EQ(written.size(), 5u);
  // An undo is a journalled change like the others, so the first one after the lost entry carries
  // the mark. takesBack names the undone entry by its sequence, here 2 and then 1.
  EXPECT_TRUE(written[3].previousInterrupted);
  EXPECT_EQ(written[3].takesBack, 2);
  EXPECT_EQ(written[4].takesBack, 1);
}

// With no journal there yet, the name is in capitals beside DESCRIVE.MRF and in small letters
// beside descrive.mrf.
TEST(JournalFileName, FollowsTheLetterCaseOfTheDescriptor) {
  testing::ScratchDirectory upper;
  upper.writeFile("DESCRIVE.MRF", testing::descriptorText(0));
  EXPECT_EQ(journalFilePath(upper.path()).filename(), "GIORNALE.MRG");
  testing::ScratchDirectory lower;
  lower.writeFile("descrive.mrf", testing::descriptorText(0));
  EXPECT_EQ(journalFilePath(lower.path()).filename(), "giornale.mrg");
  // A mixed-case journal already there wins over the small-letter name the descriptor would give;
  // otherwise a second journal would be started.
  lower.writeFile("Giornale.Mrg", "");
  EXPECT_EQ(journalFilePath(lower.path()).filename(), "Giornale.Mrg") << "an existing one is kept";
}

// The journal belongs to the directory: the entry of PROVA stays first, the creation of LIBRI
// comes second, and the new archive's first insertion is the third.
TEST(JournalCreation, ACreationStartsTheNewArchivesHistoryInTheSameJournal) {
  testing::ScratchDirectory scratch;
  testing::writeArchive(scratch, {"UNO"});
  {
    OpenArchive old(scratch.path());
    openArchive(old);
    appendRecords(old, {"DUE"});
    // The name is given padded to eight characters, while the journal entry is expected to hold it
    // without the blanks.
    ArchiveDescriptor fresh{"LIBRI   ", 0, "", "ConfiguraPIC"};
    createArchive(scratch.path(), fresh);
  }
  OpenArchive created(scratch.path());
  openArchive(created);
  appendRecords(created, {"PRIMA"});
  const std::vector<JournalEntry> written =
      scanJournal(readBytes(scratch.path() / kJournalFileName)).entries;
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1].kind, ChangeKind::Creation);
  EXPECT_EQ(written[1].archiveName, "LIBRI");
  EXPECT_EQ(written[2].recordFileName, "LIBRI.MRF");
}

}  // namespace
}  // namespace morfeta
