// --show, --blank, --append and --set of the real binary: the note by its
// number, the records each change writes, the old and the new text on the
// standard error, the refusals that write nothing, and the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/ArchiveLock.h"
#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// Drives the program from outside: the tests fill a scratch directory with a small archive, run
// one or more commands on it and compare what it prints, returns or leaves in the files. Changes
// and refusals are tables of cases, whose rows hold only the arguments after the directory and the
// outcome, while one test body for each table does the work. kNotes is the shared starting point:
// five records but four notes, because the "@" in column 72 of record 2 joins it to record 3.
const std::string kFirstHalf = std::string(71, 'A') + "@";
// Must stay below kFirstHalf, which it copies while the file's constants are set up in order. The
// small letters of record 5 show that a change to another record leaves stored text as it is.
const std::vector<std::string> kNotes = {"UNO", kFirstHalf, "FINE", "", "quattro minuscolo"};

TEST(ShowCommand, PrintsTheNoteThatHoldsTheRecordAsTheSearchDoes) {
  ScratchDirectory scratch;
  writeArchive(scratch, kNotes);
  const std::string dir = scratch.path().string();
  // A joined note goes by the number of its last record, so asking for 2 or for 3 gives 0003. The
  // mark is dropped and the second record follows column 71 directly.
  const std::string joined = "0003\t" + std::string(71, 'A') + "FINE\n";
  EXPECT_EQ(runMorfeta({dir, "--show", "2"}).out, joined) << "a continued note whole";
  EXPECT_EQ(runMorfeta({dir, "--show", "3"}).out, joined);
  EXPECT_EQ(runMorfeta({dir, "--show", "1"}).out, "0001\tUNO\n");
  EXPECT_EQ(runMorfeta({dir, "--show", "4"}).out, "0004\t\n");
  EXPECT_EQ(runMorfeta({dir, "--show=1", "--format", "json"}).out,
            "[\n  {\"numero\": 1, \"nota\": \"UNO\"}\n]\n");
  // One past the last of the five records: the bound counts records, not notes.
  const CommandRun past = runMorfeta({dir, "--show", "6"});
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.out, "");
  EXPECT_EQ(past.err, "morfeta: nota 6 inesistente: l'archivio ne ha 5\n");
}

struct UpdateCase {
  std::string name;
  std::vector<std::string> arguments;  // after the directory
  std::vector<std::string> records;    // the record file afterwards
  // Compared whole: a Prima and Dopo pair for each record rewritten, in record order, or nothing
  // under -q.
  std::string err;
};
// GoogleTest finds this overload through the argument's type and prints the case name in its
// messages instead of the bytes of the struct.
void PrintTo(const UpdateCase& row, std::ostream* out) { *out << row.name; }

class NoteUpdateCommand : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(NoteUpdateCommand, WritesTheRecordsAndTellsBeforeAndAfter) {
  const UpdateCase& row = GetParam();
  ScratchDirectory scratch;
  writeArchive(scratch, kNotes);
  std::vector<std::string> arguments{scratch.path().string()};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  const CommandRun run = runMorfeta(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, row.err);
  // The whole file is compared, so a change that spilled into a neighbouring record would fail
  // here too.
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords(row.records));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(5)) << "the count never changes";
}

// Without the mark: the messages show records as stored, not the joined note, so the expected text
// adds the "@" itself.
const std::string k71A(71, 'A');

// Appended text is raised to capitals after one separating blank, even on an empty record: "nuova"
// becomes " NUOVA". Code page 437 has no capital for "ù", so it is stored small, as byte 97 hex,
// and told in UTF-8. Only rewritten records are reported: appending to note 2 names 0003 alone.
// --set tells one pair, from the old text to the final one, with no blank step between.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteUpdateCommand,
    ::testing::Values(UpdateCase{"BlankOne",
                                 {"--blank", "1"},
                                 {"", kFirstHalf, "FINE", "", "quattro minuscolo"},
                                 "Prima 0001: UNO\nDopo  0001: \n"},
                      UpdateCase{"BlankAContinuedNoteWhole",
                                 {"--blank", "3"},
                                 {"UNO", "", "", "", "quattro minuscolo"},
                                 "Prima 0002: " + k71A +
                                     "@\nDopo  0002: \nPrima 0003: FINE\nDopo  0003: \n"},
                      UpdateCase{"AppendInCapitals",
                                 {"--append", "1", "e due"},
                                 {"UNO E DUE", kFirstHalf, "FINE", "", "quattro minuscolo"},
                                 "Prima 0001: UNO\nDopo  0001: UNO E DUE\n"},
                      UpdateCase{"AppendToAContinuedNoteGoesToItsLastRecord",
                                 {"--append", "2", "più"},
                                 {"UNO", kFirstHalf, "FINE PI\x97", "", "quattro minuscolo"},
                                 "Prima 0003: FINE\nDopo  0003: FINE PIù\n"},
                      UpdateCase{"AppendToABlankNote",
                                 {"--append", "4", "nuova"},
                                 {"UNO", kFirstHalf, "FINE", " NUOVA", "quattro minuscolo"},
                                 "Prima 0004: \nDopo  0004:  NUOVA\n"},
                      UpdateCase{"SetIsBlankThenAppend",
                                 {"--set", "5", "cinque"},
                                 {"UNO", kFirstHalf, "FINE", "", " CINQUE"},
                                 "Prima 0005: quattro minuscolo\nDopo  0005:  CINQUE\n"},
                      UpdateCase{"QuietTellsNothing",
                                 {"-q", "--set", "3", "altra"},
                                 {"UNO", "", " ALTRA", "", "quattro minuscolo"},
                                 ""}),
    [](const ::testing::TestParamInfo<UpdateCase>& param) { return param.param.name; });

struct RefusalCase {
  std::string name;
  std::vector<std::string> arguments;
  // 1 when the note or the text is refused, 2 when the command line itself cannot be read.
  int status;
  std::string err;  // a piece of the standard error
};
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class NoteUpdateRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NoteUpdateRefusal, WritesNothing) {
  const RefusalCase& row = GetParam();
  ScratchDirectory scratch;
  // Of the 72 columns, 70 are taken and the separating blank needs one more, so a single character
  // still fits. "XY" is therefore refused at its column 2.
  writeArchive(scratch, {"UNO", std::string(70, 'B')});
  std::vector<std::string> arguments{scratch.path().string()};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  const CommandRun run = runMorfeta(arguments);
  EXPECT_EQ(run.status, row.status);
  EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", std::string(70, 'B')}));
}

// An empty text and an absent one differ: --append 1 "" is understood and refused with 1, while
// --append 1 alone is a wrong command line and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteUpdateRefusal,
    ::testing::Values(
        RefusalCase{"PastTheCount", {"--blank", "3"}, 1, "nota 3 inesistente: l'archivio ne ha 2"},
        RefusalCase{"TooLong",
                    {"--append", "2", "XY"},
                    1,
                    "colonna 2 del testo: testo di 2 caratteri, ne entrano 1"},
        RefusalCase{"NoCode",
                    {"--set", "1", "5 €"},
                    1,
                    "colonna 3 del testo: carattere senza codice nella code page 437"},
        RefusalCase{"ControlCode",
                    {"--append", "1", "A\tB"},
                    1,
                    "colonna 2 del testo: carattere di controllo"},
        RefusalCase{"NothingToAppend", {"--append", "1", ""}, 1, "nessun testo da aggiungere"},
        RefusalCase{"NotANumber", {"--blank", "uno"}, 2, "numero di nota non valido: uno"},
        RefusalCase{"TextMissing", {"--append", "1"}, 2, "manca il testo di --append"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(NoteUpdateLock, IsRefusedWithFailure70WhileAnotherProgramHoldsTheArchive) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  ArchiveLock fullScreen;
  // Held by the test's own process while the command runs in another one, which is what makes the
  // two compete.
  fullScreen.acquire(scratch.path());
  const CommandRun run = runMorfeta({scratch.path().string(), "--blank", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("errore 70"), std::string::npos) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO"}));
}

// Each command is one change of the journal, however many records it
// rewrites, and --undo takes it back whole.
TEST(NoteUpdateJournal, EachCommandIsOneChangeThatUndoTakesBack) {
  ScratchDirectory scratch;
  writeArchive(scratch, kNotes);
  const std::string dir = scratch.path().string();
  const std::string before = scratch.readFile("PROVA.MRF");
  ASSERT_EQ(runMorfeta({dir, "--set", "3", "nuovo"}).status, 0);
  const CommandRun history = runMorfeta({dir, "--history"});
  EXPECT_EQ(history.status, 0) << history.err;
  // A single line also shows that setting up the archive left no entry of its own in the journal.
  ASSERT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1) << history.out;
  // Note 3 is joined to record 2, so --set blanks the one and rewrites the other; the entry lists
  // both, separated by a comma.
  EXPECT_NE(history.out.find("\taggiornamento\t0002,0003\t"), std::string::npos) << history.out;
  ASSERT_EQ(runMorfeta({dir, "--undo"}).status, 0);
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), before);
}

}  // namespace
}  // namespace morfeta::testing
