// --search and --count: the real binary on the trial archive and on small
// archives made for one case each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/ArchiveLock.h"
#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// Checks which notes a search expression selects, how a chain narrows an earlier result, and how
// the outcome is told through the listing, the count line, warnings and the exit status. Three
// tables of cases cover results on the trial archive, failures and warnings; each has one test
// body that turns a row into arguments, runs the program and compares. The trial archive is only
// searched here, so cases can share it. Tests that depend on exact record numbers, joins or stored
// bytes mostly write an archive of their own in a scratch directory.
struct SearchCase {
  std::string name;
  std::vector<std::string> expressions;
  int found;
};

// Gives GoogleTest the case name to print in place of the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class TrialArchiveSearch : public ::testing::TestWithParam<SearchCase> {};

// Puts a --search before each expression and keeps their order, which matters because a "#"
// expression works on the result of the one before it.
std::vector<std::string> searchArguments(const std::string& directory,
                                         const std::vector<std::string>& expressions) {
  std::vector<std::string> arguments{directory};
  for (const std::string& expression : expressions) {
    arguments.push_back("--search");
    arguments.push_back(expression);
  }
  return arguments;
}

// Counts line ends, so it equals the number of notes only because the listing ends each note,
// joined or not, with exactly one.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The help page's searches, the chains of "#" and the rules of the parser,
// each counted the way the full screen counts it.
TEST_P(TrialArchiveSearch, FindsWhatTheSearchScreenFinds) {
  const SearchCase& c = GetParam();
  const std::vector<std::string> arguments =
      searchArguments(trialArchiveDirectory().string(), c.expressions);
  const CommandRun listed = runMorfeta(arguments);
  // As with grep, finding nothing is status 1 and not an error; status 2 is kept for real trouble.
  EXPECT_EQ(listed.status, c.found > 0 ? 0 : 1) << listed.err;
  EXPECT_EQ(lineCount(listed.out), static_cast<std::size_t>(c.found)) << listed.out;
  // The count line goes to the standard error, so the output holds notes alone and can be piped.
  EXPECT_EQ(listed.err, "Records trovati n. " + std::to_string(c.found) + "\n");

  std::vector<std::string> counting = arguments;
  counting.push_back("--count");
  const CommandRun counted = runMorfeta(counting);
  // Counting changes what is printed, not the status: a count of 0 still prints "0" and returns 1.
  EXPECT_EQ(counted.status, listed.status);
  EXPECT_EQ(counted.out, std::to_string(c.found) + "\n");
  EXPECT_EQ(counted.err, "");
}

// The counts check each other. OLIVETTI followed by "#80386" keeps the 7 notes of the first case,
// and "#NOT-M380" then drops the five that name M380, leaving 0091 and 0178. Without the "#",
// 80386 searches the whole archive again and finds 19. "#0002" finds a note by its number, since
// the entries of a result start with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrialArchiveSearch,
    ::testing::Values(SearchCase{"AndJoinsContinuedNotes", {"OLIVETTI-AND-80386"}, 7},
                      SearchCase{"Or", {"PORTATIL-OR-TRASPORTABIL"}, 14},
                      SearchCase{
                          "WithinPrevious", {"PORTATIL-OR-TRASPORTABIL", "#NOT-OLIVETTI"}, 10},
                      SearchCase{"TermWithBlank", {"PROGRAMMAZIONE ASSISTITA"}, 4},
                      SearchCase{"Plain", {"CRITTOGRAFIA"}, 3},
                      SearchCase{"Almost", {"ALM-CRITTOGRAFIA"}, 5},
                      SearchCase{"LowerCaseKeywords", {"olivetti-and-80386"}, 7},
                      SearchCase{"ChainWithoutHashStartsAgain", {"OLIVETTI", "80386"}, 19},
                      SearchCase{"ChainOfThree", {"OLIVETTI", "#80386", "#NOT-M380"}, 2},
                      SearchCase{"HashMatchesNumberPrefix", {"OLIVETTI", "#0002"}, 1},
                      SearchCase{"HashBeforeAnySearch", {"#OLIVETTI"}, 0},
                      SearchCase{"BlanksFindEveryNoteAndTheBlankedOne", {" "}, 296},
                      SearchCase{"NothingFound", {"ZZZQQQ"}, 0}),
    [](const ::testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

TEST(SearchCommand, ListsNotesInUtf8WithContinuedNotesOnOneLine) {
  const CommandRun run =
      runMorfeta({"-C", trialArchiveDirectory().string(), "--search", "OLIVETTI-AND-80386"});
  // The last two notes are joined ones. In 0178 the first record names 80386 and the second
  // OLIVETTI, so -AND- finds it only because the two are searched as one text. The six blanks
  // before TOSHIBA fill the first record up to column 71, where the mark stood, and are kept.
  EXPECT_EQ(run.out,
            "0002\tOLIVETTI M380 CPU 80386 16 MHZ PROVA HARDWARE DISCO 70 MB SILICIO 12/87\n"
            "0031\tOLIVETTI M380 C 80386 25 MHZ CACHE PROVA HARDWARE MEMORIA VIVA N.52\n"
            "0051\tOLIVETTI M380 XP 80386 SERVER PER RETI LOCALI PROVA HARDWARE BIN N.31\n"
            "0091\tOLIVETTI M300 80386SX PERSONAL DA UFFICIO PROVA HARDWARE SILICIO 10/89\n"
            "0111\tOLIVETTI M380 80386 CONTRO IBM PS/2 MODELLO 80 CONFRONTO TASTIERA 3/88\n"
            "0176\tOLIVETTI M380 80386 GUIDA ALL ACQUISTO CONFIGURAZIONI E PREZZI MV N.60 "
            "SEGUE CONFRONTO CON M290 E M24 E SCHEDE DI ESPANSIONE CONSIGLIATE\n"
            "0178\tPORTATILI A CONFRONTO PROVA DI DODICI MODELLI 80C88 80286 E 80386      "
            "TOSHIBA ZENITH COMPAQ NEC E OLIVETTI M15 PESO E AUTONOMIA SV N.40\n");
}

// Pads the text with blanks to 71 columns, or cuts it there, so that the "@" always lands in
// column 72; anywhere else it would not be the continuation mark.
std::string continued(const std::string& text) {
  std::string record = text;
  record.resize(71, ' ');
  return record + "@";
}

TEST(SearchCommand, SmallArchives) {
  ScratchDirectory scratch;
  // Three records chained by "@": the first two are one note, the third
  // one of its own; an accented letter stored in code page 437.
  writeArchive(scratch,
               {continued("PRIMO"), continued("SECONDO"), "TERZO", "", "CITT\x85 DI CASTELLO"});
  const std::string dir = scratch.path().string();
  const auto search = [&](const std::string& expression) {
    return runMorfeta({dir, "--search", expression}).out;
  };
  // Joining stops at two records: the mark of the first is dropped, while that of the second stays
  // as text, after 7 letters and 64 blanks. TERZO therefore remains a note of its own.
  EXPECT_EQ(search("PRIMO"),
            "0002\t" + continued("PRIMO").substr(0, 71) + "SECONDO" + std::string(64, ' ') + "@\n");
  EXPECT_EQ(search("SECONDO-OR-TERZO"), search("PRIMO") + "0003\tTERZO\n");
  // The typed letters are raised to capitals before comparing, but "à" has none in code page 437
  // and matches the stored byte 85 hex. The listing turns it back into UTF-8.
  EXPECT_EQ(search("città"), "0005\tCITTà DI CASTELLO\n");
  // A capital the code page lacks is its small letter, as typed on the
  // full screen.
  EXPECT_EQ(search("CITTÀ"), "0005\tCITTà DI CASTELLO\n");
  // Every other note contains an O, so only the blank record 4 is left, listed as its number with
  // no text after the tab.
  EXPECT_EQ(search("NOT-O"), "0004\t\n");
  // One L short of the stored word, which ALM- still accepts.
  EXPECT_EQ(search("ALM-CASTELO"), "0005\tCITTà DI CASTELLO\n");
}

TEST(SearchCommand, RecordNumbersInFullAlsoThroughChains) {
  ScratchDirectory scratch;
  // Enough records for the last number to need five digits, so a listing that cut numbers to four
  // would show here.
  std::vector<std::string> notes(10003, "NOTA");
  notes.back() = "ZETA";
  writeArchive(scratch, notes);
  const std::string dir = scratch.path().string();
  EXPECT_EQ(runMorfeta({dir, "--search", "ZETA"}).out, "10003\tZETA\n");
  // The entry keeps four digits, "0003", which a term of digits matches.
  EXPECT_EQ(runMorfeta({dir, "--search", "ZETA", "--search", "#0003"}).out, "10003\tZETA\n");
}

TEST(SearchCommand, EachResultOfAChainNumbersItsEntriesByThePlaceInTheOneBefore) {
  ScratchDirectory scratch;
  std::vector<std::string> notes(20000, "NOTA");
  for (std::size_t k = 4999; k < 5009; ++k) notes[k] = "ZETA";  // records 5000 to 5009
  writeArchive(scratch, notes);
  const std::string dir = scratch.path().string();
  // "5000 ZETA" .. "5009 ZETA" are all within "#500"; that result's entries
  // are "0001 5000 ZETA" .. "0010 5009 ZETA", of which "#0010" finds the
  // last alone, listed under its record number.
  const CommandRun chain =
      runMorfeta({dir, "--search", "ZETA", "--search", "#500", "--search", "#0010"});
  EXPECT_EQ(chain.out, "5009\tZETA\n");
  // Ten entries come out of "#500" and only the tenth is numbered 0010, so leaving it out gives 9.
  EXPECT_EQ(
      runMorfeta({dir, "--search", "ZETA", "--search", "#500", "--search", "#NOT-0010", "--count"})
          .out,
      "9\n");
}

TEST(SearchCommand, ReadersRunBesideAProgramHoldingTheArchive) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO", "DUE"});
  ArchiveLock held;
  // The same lock that makes --blank fail with errore 70. Searching, exporting and checking only
  // read, so they must succeed while it is held.
  held.acquire(scratch.path());
  const std::string dir = scratch.path().string();
  const CommandRun search = runMorfeta({dir, "--search", "DUE"});
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_EQ(search.out, "0002\tDUE\n");
  const CommandRun exported = runMorfeta({dir, "--export"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "0001\tUNO\n0002\tDUE\n");
  const CommandRun checked = runMorfeta({dir, "--check"});
  EXPECT_EQ(checked.status, 0) << checked.err;
}

struct TroubleCase {
  std::string name;
  std::vector<std::string> arguments;  // "DIR" stands for a scratch directory
  std::string message;                 // a piece of the standard error
};

void PrintTo(const TroubleCase& c, std::ostream* os) { *os << c.name; }

class SearchTrouble : public ::testing::TestWithParam<TroubleCase> {};

// Status 2, a message on the standard error, nothing on the output and
// nothing created.
TEST_P(SearchTrouble, FailsWithStatusTwo) {
  ScratchDirectory scratch;
  // Serves as the path that is not a directory in one case, and in all of them as the single entry
  // the final count expects.
  scratch.writeFile("FILE", "");
  // A copy, because the case is constant and the placeholder is replaced in place.
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments) {
    // Only the leading "DIR" is replaced, so "DIR/NUOVA" becomes a path inside the scratch
    // directory while options stay as written.
    if (argument.starts_with("DIR")) argument.replace(0, 3, scratch.path().string());
  }
  const CommandRun run = runMorfeta(arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // FILE alone must remain; a lock, a journal or a new NUOVA directory left behind would make it
  // more than one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// DIR holds no archive, so the cases about --count and --search expect the complaint about the
// command line to come before errore 53. The character without a code is tried on the trial
// archive, where only the expression can fail; here it gives status 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTrouble,
    ::testing::Values(
        TroubleCase{"NoArchive", {"DIR", "--search", "A"}, "errore 53: File non trovato"},
        TroubleCase{
            "MissingDirectory", {"DIR/NUOVA", "--search", "A"}, "NUOVA: directory inesistente"},
        TroubleCase{
            "MissingDirectoryFullScreen", {"-C", "DIR/NUOVA"}, "NUOVA: directory inesistente"},
        TroubleCase{"NotADirectory", {"DIR/FILE", "--search", "A"}, "FILE: non è una directory"},
        TroubleCase{"CharacterWithoutCode",
                    {trialArchiveDirectory().string(), "--search", "5 €"},
                    "code page 437"},
        TroubleCase{"CountWithoutSearch", {"DIR", "--count"}, "--count vale solo con --search"},
        TroubleCase{"SearchWithoutExpression", {"DIR", "--search"}, "manca il valore di --search"},
        TroubleCase{"TwoDirectories", {"DIR", "-C", "DIR"}, "una sola directory"},
        TroubleCase{"UnknownOption", {"--frobnicate"}, "Prova 'morfeta --help'."}),
    [](const ::testing::TestParamInfo<TroubleCase>& param) { return param.param.name; });

TEST(SearchCommand, WritesTheFoundNotesInEachFormatOfTheExport) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"ROSSI, \"IL LIBRO\"", "ALTRO", "ROSSI ANCORA"});
  const std::string dir = scratch.path().string();
  EXPECT_EQ(runMorfeta({dir, "--search", "ROSSI", "--format", "text"}).out,
            "0001\tROSSI, \"IL LIBRO\"\n0003\tROSSI ANCORA\n");
  // CSV numbers have no leading zeros and lines end in CR LF. Only a field that needs it is
  // quoted, with its inner quotes doubled: note 1 has a comma and quotes, note 3 neither.
  EXPECT_EQ(runMorfeta({dir, "--search", "ROSSI", "--format=csv"}).out,
            "numero,nota\r\n1,\"ROSSI, \"\"IL LIBRO\"\"\"\r\n3,ROSSI ANCORA\r\n");
  // The format applies to the last result of the chain, so note 1, found by the first search, does
  // not appear.
  EXPECT_EQ(runMorfeta({dir, "--search", "ROSSI", "--search", "#ANCORA", "--format", "json"}).out,
            "[\n  {\"numero\": 3, \"nota\": \"ROSSI ANCORA\"}\n]\n");
  const CommandRun none = runMorfeta({dir, "--search", "ZZZ", "--format", "json"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "[]\n") << "an empty result is still a document";
}

TEST(SearchCommand, QuietLeavesOutTheCountLine) {
  for (const std::string quiet : {"-q", "--quiet"}) {
    const CommandRun run =
        runMorfeta({trialArchiveDirectory().string(), "--search", "CRITTOGRAFIA", quiet});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lineCount(run.out), 3u);
    EXPECT_EQ(run.err, "") << quiet;
  }
}

struct WarningCase {
  std::string name;
  std::string expression;
  std::string warning;  // empty: none
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class OperatorWarning : public ::testing::TestWithParam<WarningCase> {};

// The expression is read as the full screen reads it; the shell is told how.
TEST_P(OperatorWarning, TellsHowAnExpressionOfSeveralOperatorsIsRead) {
  const WarningCase& c = GetParam();
  // --quiet takes away the count line, so the standard error holds the warning alone; it also
  // shows that quiet does not silence warnings.
  const CommandRun run =
      runMorfeta({trialArchiveDirectory().string(), "--search", c.expression, "--quiet"});
  EXPECT_EQ(run.err, c.warning.empty() ? "" : "morfeta: avviso: --search " + c.warning + "\n");
}

// The expected texts fix the order of reading: NOT- and ALM- win over a joining operator, and -OR-
// wins over -AND-. A repeated operator splits at its first place, so A-OR-B-OR-C gives "A" and
// "B-OR-C". The expression is quoted as typed and its terms in capitals. PALM-PILOT contains
// "ALM-", but inside a word it is no operator and brings no warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorWarning,
    ::testing::Values(
        WarningCase{"AndNot", "CALVINO-AND-NOT-EINAUDI",
                    "CALVINO-AND-NOT-EINAUDI: più di un operatore, si legge NOT- con il termine "
                    "\"EINAUDI\"; con -AND- accanto trova ogni nota"},
        WarningCase{"AndOr", "a-and-b-or-c",
                    "a-and-b-or-c: più di un operatore, si legge -OR- tra \"A-AND-B\" e \"C\""},
        WarningCase{"SameTwice", "A-OR-B-OR-C",
                    "A-OR-B-OR-C: più di un operatore, si legge -OR- tra \"A\" e \"B-OR-C\""},
        WarningCase{"WithinPrevious", "#OLIVETTI-OR-ALM-IBM",
                    "#OLIVETTI-OR-ALM-IBM: più di un operatore, si legge ALM- con il termine "
                    "\"IBM\"; con -OR- accanto trova ogni nota"},
        WarningCase{"OneOperator", "OLIVETTI-AND-80386", ""},
        WarningCase{"KeywordInsideAWord", "PALM-PILOT", ""}),
    [](const ::testing::TestParamInfo<WarningCase>& param) { return param.param.name; });

}  // namespace
}  // namespace morfeta::testing
