// --export and --import of the real binary: round trips, escaping, the
// refusals that write nothing, the lock, and a kill in the middle of a
// large import.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchiveLock.h"
#include "cli/CommandRun.h"
#include "cli/JsonValue.h"
#include "support/FileSystemFaults.h"
#include "support/JournalReplay.h"
#include "support/SanitizedBuild.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

// The trial record file without its blanked notes, which an export leaves
// out.
std::string trialRecordsLessBlankNotes() {
  ScratchDirectory copy;
  copyTrialArchive(copy.path());
  const std::string bytes = copy.readFile("RIVISTE.MRF");
  std::string kept;
  for (std::size_t at = 0; at + 74 <= bytes.size(); at += 74) {
    if (bytes.substr(at, 72) != std::string(72, ' ')) kept += bytes.substr(at, 74);
  }
  return kept;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, ExportThenImportGivesBackTheRecordFile) {
  const std::string format = GetParam();
  const CommandRun exported =
      runMorfeta({trialArchiveDirectory().string(), "--export", "--format", format});
  ASSERT_EQ(exported.status, 0) << exported.err;
  ScratchDirectory empty;
  const CommandRun imported = runMorfeta(
      {empty.path().string(), "--import", "-", "--format=" + format, "--name", "RIVISTE"},
      exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "Note aggiunte: 295, record da 0001 a 0299\n");
  EXPECT_EQ(empty.readFile("RIVISTE.MRF"), trialRecordsLessBlankNotes());
  EXPECT_EQ(empty.readFile("DESCRIVE.MRF"), "RIVISTE\r\n 299 \r\n\r\nConfiguraPIC\r\n");
}

// Notes that begin like a formula, and notes that begin with the ' that
// guards one: each goes out guarded and comes back byte for byte.
TEST(ExportCommand, CsvGuardsFormulasAndTheImportGivesBackEachNote) {
  const std::vector<std::string> notes = {
      "=CMD|' /C CALC'!A0", "+1", "-2", "@SOMMA(A1)", "'CITAZIONE'", "''", "'", "'A", "A=B", "=",
  };
  ScratchDirectory scratch;
  writeArchive(scratch, notes);
  const CommandRun exported = runMorfeta({scratch.path().string(), "--export", "--format=csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "numero,nota\r\n1,'=CMD|' /C CALC'!A0\r\n2,'+1\r\n3,'-2\r\n4,'@SOMMA(A1)\r\n"
            "5,''CITAZIONE'\r\n6,'''\r\n7,''\r\n8,''A\r\n9,A=B\r\n10,'=\r\n");
  ScratchDirectory copy;
  const CommandRun imported = runMorfeta(
      {copy.path().string(), "--import", "-", "--format=csv", "--name", "PROVA"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(copy.readFile("PROVA.MRF"), scratch.readFile("PROVA.MRF"));
  // A ' that guards nothing is the note's own.
  const CommandRun typed =
      runMorfeta({copy.path().string(), "--import", "-", "--format=csv"}, "nota\n'ALTRO\n");
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(copy.readFile("PROVA.MRF").substr(notes.size() * 74), storedRecord("'ALTRO"));
}

TEST(ExportCommand, JsonOfTheTrialArchiveIsValidJson) {
  ScratchDirectory scratch;
  scratch.writeFile(
      "riviste.json",
      runMorfeta({trialArchiveDirectory().string(), "--export", "--format", "json"}).out);
  const std::string command =
      "python3 -m json.tool '" + (scratch.path() / "riviste.json").string() + "' >/dev/null";
  if (std::system("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "no python3";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values("text", "csv", "json"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

TEST(ExportCommand, EscapesEachFormatAndKeepsBlankedNotesOnlyWithAll) {
  ScratchDirectory scratch;
  // Notes written by an import may hold commas, colons and double quotes.
  const std::string tricky = "ROSSI, \"IL LIBRO\": C:\\DOS CITT\x85";
  writeArchive(scratch, {tricky, ""});
  const std::string dir = scratch.path().string();
  const std::string utf8 = "ROSSI, \"IL LIBRO\": C:\\DOS CITTà";
  EXPECT_EQ(runMorfeta({dir, "--export"}).out, "0001\t" + utf8 + "\n");
  EXPECT_EQ(runMorfeta({dir, "--export", "--all"}).out, "0001\t" + utf8 + "\n0002\t\n");
  EXPECT_EQ(runMorfeta({dir, "--export", "--format", "csv"}).out,
            "numero,nota\r\n1,\"ROSSI, \"\"IL LIBRO\"\": C:\\DOS CITTà\"\r\n");
  EXPECT_EQ(runMorfeta({dir, "--export", "--format", "json"}).out,
            "[\n  {\"numero\": 1, \"nota\": \"ROSSI, \\\"IL LIBRO\\\": C:\\\\DOS CITTà\"}\n]\n");

  for (const std::string format : {"text", "csv", "json"}) {
    ScratchDirectory again;
    const CommandRun run =
        runMorfeta({again.path().string(), "--import", "-", "--format", format, "--name", "PROVA"},
                   runMorfeta({dir, "--export", "--format", format}).out);
    EXPECT_EQ(run.status, 0) << format << run.err;
    EXPECT_EQ(again.readFile("PROVA.MRF"), storedRecords({tricky})) << format;
  }
}

TEST(ImportCommand, AppendsAfterTheLastNoteAndTellsTheNumbers) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  const std::string longNote = std::string(71, 'L') + "UNGA";
  const CommandRun run = runMorfeta({scratch.path().string(), "--import", "-"},
                                    "tre è È\n\n   \n0099\t" + longNote + "\r\nquattro, cinque\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Note aggiunte: 3, record da 0003 a 0006\nRighe vuote saltate: 2\n");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"),
            storedRecords({"UNO", "DUE", "TRE \x8A \x8A", std::string(71, 'L') + "@", "UNGA",
                           "QUATTRO, CINQUE"}));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(6));
  // The search joins the two records back into the line imported.
  EXPECT_EQ(runMorfeta({scratch.path().string(), "--search", "UNGA"}).out,
            "0005\t" + longNote + "\n");
}

TEST(ImportCommand, ReadsAFileAndRecordsPastTheCountAreOverwritten) {
  ScratchDirectory scratch;
  // A record beyond the count: hidden, and the next insertion's place.
  scratch.writeFile("DESCRIVE.MRF", descriptorText(1));
  scratch.writeFile("PROVA.MRF", storedRecords({"UNO", "NASCOSTA"}));
  scratch.writeFile("note.txt", "DUE\n");
  const CommandRun run = runMorfeta(
      {"-C", scratch.path().string(), "--import", (scratch.path() / "note.txt").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", "DUE"}));
}

struct RefusalCase {
  std::string name;
  std::vector<std::string> options;
  std::string input;
  int status;
  std::string message;  // a piece of the standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ImportRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Nothing written: both files stay byte for byte as they were.
TEST_P(ImportRefusal, WritesNothing) {
  const RefusalCase& c = GetParam();
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  std::vector<std::string> arguments{scratch.path().string(), "--import", "-"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const CommandRun run = runMorfeta(arguments, c.input);
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO"}));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1));
}

const std::string k71(71, 'X');
// A member's value nested as deep as the hostile file that once ran the
// reader's stack out: 105,000 lists.
const std::string kDeepJsonStart = "[{\"nota\": \"A\", \"x\": ";
const std::string kDeepJson =
    kDeepJsonStart + std::string(105000, '[') + std::string(105000, ']') + "}]";

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    ::testing::Values(
        RefusalCase{"TooLong", {}, "BUONA\n" + k71 + k71 + "XY\n", 1, "riga 2, colonna 144"},
        RefusalCase{"Full72EndingInMark", {}, k71 + "@\nDOPO\n", 1, "riga 1, colonna 72"},
        RefusalCase{"Euro", {}, "5 €\n", 1, "riga 1, colonna 3"},
        RefusalCase{"TypographicQuote", {}, "L’ORA\n", 1, "riga 1, colonna 2"},
        RefusalCase{"Emoji", {}, "OK \xF0\x9F\x98\x80\n", 1, "riga 1, colonna 4"},
        RefusalCase{"CsvWithoutClosingQuote",
                    {"--format", "csv"},
                    "nota\n\"APERTA\n",
                    1,
                    "riga 2: virgolette aperte"},
        RefusalCase{"BrokenJsonEvenWithSkipBad",
                    {"--format", "json", "--skip-bad"},
                    "[{\"nota\": \"A\"} {\"nota\": \"B\"}]",
                    1,
                    "riga 1, colonna 16"},
        RefusalCase{"DeepJson",
                    {"--format", "json"},
                    kDeepJson,
                    1,
                    "riga 1, colonna " +
                        std::to_string(kDeepJsonStart.size() + kMostJsonNesting - 1) +
                        ": elenchi e oggetti annidati troppo a fondo"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(ImportCommand, MissingFileIsFailure53) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  const CommandRun run =
      runMorfeta({scratch.path().string(), "--import", (scratch.path() / "manca.txt").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("errore 53: File non trovato"), std::string::npos) << run.err;
}

TEST(ImportCommand, SkipBadLeavesOutTheBadLinesAndStillTellsThem) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  const CommandRun run =
      runMorfeta({scratch.path().string(), "--import", "-", "--skip-bad"}, "DUE\n5 €\nTRE\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("riga 2, colonna 3"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "Note aggiunte: 2, record da 0002 a 0003\nRighe errate tralasciate: 1\n");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", "DUE", "TRE"}));
}

TEST(ImportCommand, WithoutAnArchiveNeedsANameAndCreatesNothingOnRefusal) {
  ScratchDirectory scratch;
  const std::string dir = scratch.path().string();
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(scratch.path()),
                         std::filesystem::directory_iterator());
  };
  CommandRun run = runMorfeta({dir, "--import", "-"}, "UNO\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--name"), std::string::npos) << run.err;
  EXPECT_EQ(entries(), 0);
  run = runMorfeta({dir, "--import", "-", "--name", "LIBRI"}, "5 €\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(entries(), 0);
  run = runMorfeta({dir, "--import", "-", "--name", "NOMETROPPOLUNGO"}, "UNO\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(entries(), 0);
  // DEL is a control code like the ones below 32: refused as a name, not
  // left to the file name check; nor can a name hold what the creation
  // dialogue's field refuses.
  for (const char* name : {"LI\177BRI", "LI,BRI", "LI:BRI", "LI\"BRI"}) {
    run = runMorfeta({dir, "--import", "-", "--name", name}, "UNO\n");
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.err.find("--name"), std::string::npos) << run.err;
    EXPECT_EQ(entries(), 0) << name;
  }
  run = runMorfeta({dir, "--import", "-", "--name", "LIBRI"}, "UNO\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1, "LIBRI"));
  EXPECT_EQ(scratch.readFile("LIBRI.MRF"), storedRecords({"UNO"}));
}

// The last record waits for its continuation: the first imported note
// would be taken for it.
TEST(ImportCommand, IsRefusedOntoALastRecordEndingInTheMark) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", k71 + "@"});
  const CommandRun run = runMorfeta({scratch.path().string(), "--import", "-"}, "DUE\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("record 0002: finisce con il segno di continuazione @"), std::string::npos)
      << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO", k71 + "@"}));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(2));
}

// Failures once the records are being written: the record file is cut back
// and the descriptor stays, so nothing is left past the count. The records
// lie in a directory of their own, so that the descriptor's directory can
// refuse alone.
TEST(ImportCommand, AFailedImportLeavesBothFilesAsTheyWere) {
  struct Fault {
    const char* name;
    bool sizeLimit;
    const char* message;
  };
  for (const Fault fault :
       {Fault{"descriptor directory read-only", false, "errore 70: Permesso negato"},
        Fault{"file-size limit, its signal not ignored", true, "errore 61: Disco pieno"}}) {
    SCOPED_TRACE(fault.name);
    ScratchDirectory scratch;
    const fs::path archive = scratch.path() / "archivio";
    const fs::path records = scratch.path() / "dati";
    fs::create_directory(archive);
    fs::create_directory(records);
    writeArchive(archive, {"UNO", "DUE"}, records.string() + "/");
    const std::string descriptor = readBytes(archive / "DESCRIVE.MRF");
    // Records for several batches: the limit meets one written on the
    // import's writing thread.
    std::string input;
    for (int k = 0; k < 150000; ++k) input += "NOTA " + std::to_string(k) + "\n";
    CommandRun run;
    if (fault.sizeLimit) {
      FileSizeLimit limit(6000000, SizeLimitSignal::Raised);
      run = runMorfeta({archive.string(), "--import", "-"}, input);
      EXPECT_NE(run.err.find("dati/PROVA.MRF"), std::string::npos) << run.err;
    } else {
      ReadOnlyDirectory readOnly(archive);
      ASSERT_TRUE(readOnly.available());
      run = runMorfeta({archive.string(), "--import", "-"}, input);
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(fault.message), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(records / "PROVA.MRF"), storedRecords({"UNO", "DUE"}));
    EXPECT_EQ(readBytes(archive / "DESCRIVE.MRF"), descriptor);
  }
}

TEST(ImportCommand, ASecondProgramIsRefusedWithFailure70) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  ArchiveLock fullScreen;
  fullScreen.acquire(scratch.path());
  const CommandRun run = runMorfeta({scratch.path().string(), "--import", "-"}, "DUE\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("errore 70: Permesso negato"), std::string::npos) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecords({"UNO"}));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1));
}

// Killed at many moments of an import of many notes: the archive reads as
// before or with every note added, never anything between, and what was
// there is always still there.
TEST(ImportCommand, AKillAddsNothingVisibleAndLosesNothing) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"PRIMA", "SECONDA"});
  const std::string before = storedRecords({"PRIMA", "SECONDA"});
  std::string input;
  constexpr int kNotes = 200000;
  for (int k = 0; k < kNotes; ++k) input += "NOTA IMPORTATA NUMERO " + std::to_string(k) + "\n";
  scratch.writeFile("note.txt", input);

  int interrupted = 0;
  for (int run = 0; run < 12; ++run) {
    const long long count = std::stoll(scratch.readFile("DESCRIVE.MRF").substr(7));
    const pid_t pid =
        startMorfeta({scratch.path().string(), "--import", "-"}, scratch.path() / "note.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 15 * run));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++interrupted;

    const long long after = std::stoll(scratch.readFile("DESCRIVE.MRF").substr(7));
    EXPECT_TRUE(after == count || after == count + kNotes) << count << " then " << after;
    const std::string records = scratch.readFile("PROVA.MRF");
    ASSERT_GE(records.size(), static_cast<std::size_t>(after) * 74);
    EXPECT_EQ(records.substr(0, before.size()), before);
    const CommandRun search = runMorfeta({scratch.path().string(), "--search", "NUMERO 199999 "});
    EXPECT_EQ(std::count(search.out.begin(), search.out.end(), '\n'), (after - 2) / kNotes);
    // The journal holds every import made and reads none as made that the
    // kill stopped.
    EXPECT_TRUE(journalAgrees(scratch.path(), {"PRIMA", "SECONDA"}));
  }
  EXPECT_GT(interrupted, 0) << "no kill met a running import";
}

// A number from /proc/PID/FILE: the line that starts with `key`, or -1.
long long procValue(pid_t pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key)) return std::stoll(line.substr(key.size()));
  }
  return -1;
}

// A sanitizer's shadow memory and quarantine are no part of the program's:
// under one the bound is not measured.
#ifdef MORFETA_SANITIZED
constexpr long long kMemoryBoundKib = std::numeric_limits<long long>::max();
#else
constexpr long long kMemoryBoundKib = 128 * 1024;
#endif

// A sanitizer's runtime keeps freed memory aside and shadows all of it: the
// peak there is its own, and only the plain builds hold the program to the
// bound.
void expectWithinTheBound(long long peakKib, const char* input) {
  if (!kSanitized) {
    EXPECT_LT(peakKib, kMemoryBoundKib) << "KiB at the peak, " << input;
  }
}

// Memory stays within a bound whatever the input: a million lines, and an
// input without an end.
TEST(ImportCommand, MemoryStaysBoundedWhateverTheInput) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  std::string lines;
  for (int k = 0; k < 1000000; ++k)
    lines += "UNA NOTA IMPORTATA QUALUNQUE, LA NUMERO " + std::to_string(k) + "\n";
  scratch.writeFile("note.txt", lines);
  lines = {};
  const pid_t whole =
      startMorfeta({scratch.path().string(), "--import", "-"}, scratch.path() / "note.txt");
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(whole, &status, 0, &usage), whole);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expectWithinTheBound(usage.ru_maxrss, "a million lines");
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1000001));

  // /dev/zero: one line of NUL bytes that never ends. Watched until it has
  // read a quarter of a gigabyte, then stopped.
  const pid_t endless = startMorfeta({scratch.path().string(), "--import", "-"}, "/dev/zero");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (procValue(endless, "io", "rchar:") < (256LL << 20) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const long long peak = procValue(endless, "status", "VmHWM:");
  ::kill(endless, SIGKILL);
  ::waitpid(endless, &status, 0);
  EXPECT_GE(peak, 0);
  expectWithinTheBound(peak, "/dev/zero");
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(1000001));
}

// Readers take no lock and read the count once: beside an import they see
// the archive before it or after it, never a part of it.
TEST(ImportCommand, ReadersBesideAnImportSeeAllOrNothing) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"PRIMA"});
  constexpr int kNotes = 200000;
  std::string input;
  for (int k = 0; k < kNotes; ++k) input += "NOTA IMPORTATA " + std::to_string(k) + "\n";
  scratch.writeFile("note.txt", input);
  const std::string dir = scratch.path().string();
  const pid_t pid = startMorfeta({dir, "--import", "-"}, scratch.path() / "note.txt");
  int status = 0;
  int reads = 0;
  do {
    const CommandRun count = runMorfeta({dir, "--search", "IMPORTATA", "--count"});
    ASSERT_NE(count.status, 2) << count.err;
    EXPECT_TRUE(count.out == "0\n" || count.out == std::to_string(kNotes) + "\n") << count.out;
    ++reads;
  } while (::waitpid(pid, &status, WNOHANG) == 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(runMorfeta({dir, "--search", "IMPORTATA", "--count"}).out,
            std::to_string(kNotes) + "\n");
  EXPECT_GT(reads, 0);
}

TEST(ImportCommand, ReadsASpreadsheetsSemicolonCsv) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  const std::string dir = scratch.path().string();
  CommandRun run = runMorfeta({dir, "--import", "-", "--format", "csv"},
                              "numero;nota\r\n1;due, tre\r\n2;\"QUATTRO; CINQUE\"\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  run = runMorfeta({dir, "--import", "-", "--format", "csv"}, "SEI;SETTE\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "morfeta: avviso: riga 1: un punto e virgola e nessuna virgola: se il file separa i "
            "campi con il punto e virgola, --delimiter ';'\n");
  run = runMorfeta({dir, "--import", "-", "--format", "csv", "--delimiter", ";"}, "8;OTTO\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"),
            storedRecords({"UNO", "DUE, TRE", "QUATTRO; CINQUE", "SEI;SETTE", "OTTO"}));
}

}  // namespace
}  // namespace morfeta::testing
