// --check on archives damaged one way each: every finding, and nothing
// changed on the disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// One archive and what the check must say of it. Status 0 stands for a sound archive and 1 for a
// finding; the tests further down expect 2 when the check could not be carried out.
struct CheckCase {
  std::string name;
  std::string descriptor;
  std::string records;  // the record file PROVA.MRF; "MISSING" for none
  int status;
  std::string finding;  // a piece of the output
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckFindings : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFindings, TellsWhatIsWrongAndChangesNothing) {
  const CheckCase& c = GetParam();
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", c.descriptor);
  if (c.records != "MISSING") scratch.writeFile("PROVA.MRF", c.records);
  const CommandRun run = runMorfeta({scratch.path().string(), "--check"});
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_NE(run.out.find(c.finding), std::string::npos) << run.out << run.err;
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), c.descriptor);
  if (c.records != "MISSING") {
    EXPECT_EQ(scratch.readFile("PROVA.MRF"), c.records);
  } else {
    // The check must not create the record file it looks for, even when a count of 0 makes its
    // absence sound.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "PROVA.MRF"));
  }
}

// Turns each 74-byte record into 73 bytes by putting one LF in place of CR LF. Three records
// become 219 bytes, so the fixed 74-byte steps drift, and the first record already ends with LF
// and the next record's letter.
std::string withLfEnds(const std::string& records) {
  std::string converted;
  for (std::size_t at = 0; at < records.size(); at += 74)
    converted += records.substr(at, 72) + "\n";
  return converted;
}

// Keeps each record at 74 bytes by writing LF twice. The size stays a multiple of 74 and only the
// line ends are wrong.
std::string withBadEnds(int count) {
  std::string records;
  for (int k = 0; k < count; ++k) records += std::string(72, 'N') + "\n\n";
  return records;
}

const std::string kTwo = storedRecords({"UNO", "DUE"});

// Each row damages one thing. kTwo has 148 bytes, so "AB" makes 150: two whole records and 2
// bytes. Of eight bad line ends five are told one by one and the other three only counted. A
// missing record file is sound when the count is 0 and a finding when it is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFindings,
    ::testing::Values(
        CheckCase{"Sound", descriptorText(2), kTwo, 0, "Nessun difetto trovato"},
        CheckCase{"SoundEmpty", descriptorText(0), "MISSING", 0, "Nessun difetto trovato"},
        CheckCase{"DescriptorEndsEarly", "PROVA\r\n 2 \r\n", kTwo, 1,
                  "DESCRIVE.MRF: il testo finisce prima del campo 3 (il percorso)"},
        CheckCase{"MarkerCut", "PROVA\r\n 2 \r\n\r\nConf", kTwo, 1,
                  "prima del campo 4 (i 12 caratteri di configurazione)"},
        CheckCase{"CountNotANumber", "PROVA\r\n 2X \r\n\r\nConfiguraPIC\r\n", kTwo, 1,
                  "il numero delle note \"2X\" non è un numero intero"},
        CheckCase{"SizeNotAMultiple", descriptorText(2), kTwo + "AB", 1,
                  "PROVA.MRF: 150 byte, non un multiplo di 74 (2 record interi e 2 byte)"},
        CheckCase{"RecordsPastTheCount", descriptorText(1), kTwo + storedRecord("TRE"), 1,
                  "PROVA.MRF: 2 record oltre il numero delle note (1; il file ha 3 record)"},
        CheckCase{"CountPastTheEnd", descriptorText(5), kTwo, 1,
                  "il numero delle note (5) va oltre la fine di PROVA.MRF, che ha 2 record"},
        CheckCase{"LfLineEnds", descriptorText(3), withLfEnds(storedRecords({"A", "B", "C"})), 1,
                  "record 0001: non finisce con CR LF"},
        CheckCase{"ManyBadEndsCounted", descriptorText(8), withBadEnds(8), 1,
                  "record 0005: non finisce con CR LF\naltri 3 record non finiscono con CR LF"},
        CheckCase{"ControlByte", descriptorText(2), storedRecords({"UNO", "DU\tE"}), 1,
                  "record 0002, colonna 3: carattere di controllo (codice 9)"},
        CheckCase{"ContinuationOnTheLastRecord", descriptorText(2),
                  storedRecords({"UNO", std::string(71, 'D') + "@"}), 1,
                  "record 0002: segno di continuazione @ sull'ultimo record"},
        CheckCase{"RecordFileMissing", descriptorText(2), "MISSING", 1,
                  "PROVA.MRF non c'è, ma il descrittore conta 2 note"}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

TEST(CheckCommand, ALargeArchiveIsToldInRecordOrderOnEveryThread) {
  // Blocks looked at on many threads: the damaged ones, far apart, are
  // told as one pass in record order would tell them.
  std::vector<std::string> notes = numberedNotes(150000);
  // Six records with a control code, one more than are told singly. The sixth, 140001, therefore
  // shows up only in the count at the end. Record numbers start at 1, so each text goes to index
  // number - 1.
  const std::pair<std::size_t, std::string> controls[] = {
      {5000, "NO\tTA"},     {20000, std::string(71, 'N') + "\x7f"},
      {70000, "\x1b[2J"},   {90001, "A\x01"},
      {120000, "NOTA\x10"}, {140001, std::string(1, '\0')}};
  for (const auto& [number, text] : controls) notes[number - 1] = text;
  notes.back() = std::string(71, 'U') + "@";
  ScratchDirectory scratch;
  writeArchive(scratch, notes);
  std::string records = scratch.readFile("PROVA.MRF");
  // Record 100000 ends just before byte 100000 * 74, so two bytes back is its CR. The damage is
  // written into the file because the notes given to writeArchive are texts without line ends.
  records[100000 * 74 - 2] = 'X';
  scratch.writeFile("PROVA.MRF", records);

  const CommandRun run = runMorfeta({scratch.path().string(), "--check"});
  EXPECT_EQ(run.status, 1) << run.err;
  // The whole output is compared, so the order is fixed too: findings of different kinds are mixed
  // by record number, and the count of the rest comes last. The escape sequence in record 70000
  // appears only as code 27, not as raw bytes.
  EXPECT_EQ(run.out,
            "record 5000, colonna 3: carattere di controllo (codice 9)\n"
            "record 20000, colonna 72: carattere di controllo (codice 127)\n"
            "record 70000, colonna 1: carattere di controllo (codice 27)\n"
            "record 90001, colonna 2: carattere di controllo (codice 1)\n"
            "record 100000: non finisce con CR LF\n"
            "record 120000, colonna 5: carattere di controllo (codice 16)\n"
            "record 150000: segno di continuazione @ sull'ultimo record, che nessun record segue\n"
            "altri 1 record hanno caratteri di controllo\n");
}

TEST(CheckCommand, TrialArchiveIsSoundAndNoArchiveIsStatusTwo) {
  const CommandRun trial = runMorfeta({trialArchiveDirectory().string(), "--check"});
  EXPECT_EQ(trial.status, 0);
  EXPECT_EQ(trial.out, "Nessun difetto trovato\n");
  ScratchDirectory empty;
  const CommandRun none = runMorfeta({empty.path().string(), "--check"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("errore 53: File non trovato"), std::string::npos) << none.err;
  // A check that finds no descriptor must not leave a new one, or any other file, behind.
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

// The descriptor replaced whole, as a writer replaces it: a reader sees the
// old text or the new one.
void replaceDescriptor(const ScratchDirectory& scratch, const std::string& text) {
  // The new text is written beside the old one because a rename replaces its target in one step
  // only within one file system. Writing straight into DESCRIVE.MRF could show a reader half a
  // text.
  scratch.writeFile("DESCRIVE.NEW", text);
  std::filesystem::rename(scratch.path() / "DESCRIVE.NEW", scratch.path() / "DESCRIVE.MRF");
}

// Adds a record and leaves the count alone, which is the state of an archive while a writer is
// between its two steps.
void appendRecord(const ScratchDirectory& scratch, const std::string& text) {
  std::ofstream(scratch.path() / "PROVA.MRF", std::ios::binary | std::ios::app)
      << storedRecord(text);
}

// A writer between its records and its count: the records past the count
// are a write in progress, not hidden notes.
TEST(CheckBesideAWriter, WaitsForTheCountAfterTheRecords) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  appendRecord(scratch, "TRE");
  // The check runs on another thread while this one plays the writer. At its start the file holds
  // three records and the descriptor counts two, and the check has to keep looking until the two
  // agree.
  auto check = std::async(std::launch::async, [&] {
    return runMorfeta({scratch.path().string(), "--check"});
  });
  // The writer's pause before it replaces the count, the time its records
  // take to reach the disk.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  replaceDescriptor(scratch, descriptorText(3));
  const CommandRun run = check.get();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "Nessun difetto trovato\n");
}

TEST(CheckBesideAWriter, AnArchiveThatNeverStaysStillIsStatusTwo) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  // Both are shared with the writer thread: checking tells it when to stop, and appended tells
  // this thread that the first record is on its way.
  std::atomic<bool> checking = true;
  std::atomic<int> appended = 0;
  std::thread writer([&] {
    while (checking) {
      appendRecord(scratch, "ANCORA");
      ++appended;
      // Much shorter than the pauses of a real writer, so that each of the five attempts sees the
      // file grow.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // The check starts once the writer is at work: a check before its first
  // record would rightly find the archive still.
  while (appended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const CommandRun run = runMorfeta({scratch.path().string(), "--check"});
  // The flag has to be cleared before the join, or the writer would loop for ever. The
  // expectations come after the join, when no thread is left running.
  checking = false;
  writer.join();
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "morfeta: l'archivio ha continuato a cambiare durante il controllo (5 tentativi): "
            "un altro programma vi scrive; riprovare più tardi\n");
}

// A real import beside checks run one after another: each check tells the
// archive as it was before or after the import, or that it kept changing.
TEST(CheckBesideAWriter, AnImportIsNeverAFault) {
  ScratchDirectory scratch;
  writeArchive(scratch, numberedNotes(1000));
  std::string input;
  for (int k = 0; k < 50000; ++k) input += "NOTA IMPORTATA " + std::to_string(k) + "\n";
  scratch.writeFile("note.txt", input);
  const std::string dir = scratch.path().string();
  // The import reads the notes from its standard input, given here as a file, and runs as a
  // separate process so that the checks below overlap with it.
  const pid_t pid = startMorfeta({dir, "--import", "-"}, scratch.path() / "note.txt");
  int status = 0;
  // At least one check runs even if the import ends at once. Status 1 would call a write in
  // progress a fault; status 2 is accepted only with the message that the archive kept changing.
  do {
    const CommandRun check = runMorfeta({dir, "--check"});
    EXPECT_NE(check.status, 1) << check.out;
    if (check.status == 2) {
      EXPECT_NE(check.err.find("continuato a cambiare"), std::string::npos) << check.err;
    }
  } while (::waitpid(pid, &status, WNOHANG) == 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // With the writer gone nothing can change any more, so this last check has to find the archive
  // sound.
  EXPECT_EQ(runMorfeta({dir, "--check"}).status, 0);
}

}  // namespace
}  // namespace morfeta::testing
