// The formats of --export and --import, and the rules that make input
// lines into stored notes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/ExportFormats.h"
#include "cli/ImportFormats.h"
#include "cli/JsonValue.h"
#include "cli/NoteImport.h"
#include "support/ScratchDirectory.h"

namespace morfeta {
namespace {

// A field with nothing special must come back from csvField byte for byte, without quotes, while
// jsonString puts quotes round what it is given in each case here.
TEST(ExportFormats, EscapeWhatEachFormatNeeds) {
  EXPECT_EQ(csvField("LIBRO DI ROSSI"), "LIBRO DI ROSSI");
  EXPECT_EQ(csvField("ROSSI, MARIO"), "\"ROSSI, MARIO\"");
  // CSV escapes a quote by doubling it, and a quote also makes the whole field need quotes round
  // it: IL "NOME" is written "IL ""NOME""".
  EXPECT_EQ(csvField("IL \"NOME\""), "\"IL \"\"NOME\"\"\"");
  // The backslash and the bytes of è mean nothing to CSV, so neither calls for quotes; in JSON
  // below, the same backslash is doubled.
  EXPECT_EQ(csvField("C:\\DOS è"), "C:\\DOS è");
  // A field a spreadsheet would run as a formula, or whose ' it would hide.
  EXPECT_EQ(csvField("=1+1"), "'=1+1");
  // Both rules at once: the apostrophe goes first in the text and the quotes go round the result,
  // so it ends up inside them.
  EXPECT_EQ(csvField("=SOMMA(A1,B1)"), "\"'=SOMMA(A1,B1)\"");
  EXPECT_EQ(csvField("'A"), "''A");
  // Only the start of the field matters for the apostrophe; an = in second place changes nothing.
  EXPECT_EQ(csvField("A=1"), "A=1");
  EXPECT_EQ(jsonString("IL \"NOME\", C:\\DOS è"), "\"IL \\\"NOME\\\", C:\\\\DOS è\"");
  EXPECT_EQ(jsonString("A\tB\x01"), "\"A\\u0009B\\u0001\"");
  // Past sixteen bytes, where the escapes are looked for sixteen at a time.
  const std::string run(17, 'N');
  EXPECT_EQ(csvField(run + run), run + run);
  // The quote stands at offset 17 and the comma at offset 35, so they fall in the second and the
  // third group of sixteen bytes. The comma needs no escape of its own but must survive the copy
  // that follows the quote's.
  EXPECT_EQ(csvField(run + "\"" + run + ","), "\"" + run + "\"\"" + run + ",\"");
  EXPECT_EQ(csvField("=" + run + "\n"), "\"'=" + run + "\n\"");
  EXPECT_EQ(jsonString(run + "\\" + run + "\x1f" + run),
            "\"" + run + "\\\\" + run + "\\u001f" + run + "\"");
}

// csvField and jsonString are checked on the same texts, built from plain letters with one or two
// special bytes put in, so the expected result can be spelt out from the plain text and the place.
TEST(ExportFormats, EscapeAByteWhereverItStandsInTextsOfAnyLength) {
  // Every length around the sixteen bytes looked at together, and the byte
  // to escape at every place: after other escaped bytes too, so that the
  // look for the next one starts inside the text.
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      std::string plain(length, 'A');
      std::string text = plain;
      text[place] = ',';
      // A comma brings the quotes but stays as it is, so the expected field is the text itself
      // between quotes.
      EXPECT_EQ(csvField(text), "\"" + text + "\"") << length << ", " << place;
      EXPECT_EQ(csvField(plain), plain) << length;
      // Overwrites the comma at the same place, so the text again holds a single byte to escape.
      text[place] = '"';
      std::string expected =
          "\"" + plain.substr(0, place) + "\\\"" + plain.substr(place + 1) + "\"";
      EXPECT_EQ(jsonString(text), expected) << length << ", " << place;
      // At place 0 this overwrites the quote itself, and two escapes are no longer there to test;
      // hence the check below. At place 1 the middle piece, substr(1, 0), is empty and the two
      // escapes stand side by side.
      text[0] = '\\';
      if (place > 0) {
        expected = "\"\\\\" + plain.substr(1, place - 1) + "\\\"" + plain.substr(place + 1) + "\"";
        EXPECT_EQ(jsonString(text), expected) << length << ", " << place << " after a backslash";
      }
    }
  }
}

// An export is begin, then one call for each note, then end, all adding to the same string. The
// expected texts fix the whole output, line ends included, since other programs read it.
TEST(ExportFormats, WholeOutputs) {
  const auto write = [](NoteFormat format, bool withNotes) {
    ExportWriter writer(format);
    std::string out;
    writer.begin(out);
    if (withNotes) {
      writer.note(out, 7, "UNO, DUE");
      writer.note(out, 12345, "TRE");
    }
    writer.end(out);
    return out;
  };
  // The text form fills numbers up to four digits with zeros, so 7 gives 0007, but a longer number
  // such as 12345 is not cut.
  EXPECT_EQ(write(NoteFormat::Text, true), "0007\tUNO, DUE\n12345\tTRE\n");
  // CSV writes the bare number and ends its lines with CR LF, the header's too.
  EXPECT_EQ(write(NoteFormat::Csv, true), "numero,nota\r\n7,\"UNO, DUE\"\r\n12345,TRE\r\n");
  // The comma stands between two objects and none follows the last, so what the writer puts out
  // for a note depends on whether another came before it.
  EXPECT_EQ(write(NoteFormat::Json, true),
            "[\n  {\"numero\": 7, \"nota\": \"UNO, DUE\"},\n  {\"numero\": 12345, \"nota\": "
            "\"TRE\"}\n]\n");
  EXPECT_EQ(write(NoteFormat::Text, false), "");
  // With no notes CSV still has its header, while text is empty and JSON is an array closed on the
  // same line.
  EXPECT_EQ(write(NoteFormat::Csv, false), "numero,nota\r\n");
  EXPECT_EQ(write(NoteFormat::Json, false), "[]\n");
}

// The part of an InputNote these tests compare: where its text starts, counted from 1, and the
// text itself.
struct NoteAt {
  std::size_t line, column;
  std::string text;
  // Compares member by member, which lets EXPECT_EQ compare whole vectors of these.
  bool operator==(const NoteAt&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NoteAt; without it a failure would show raw bytes.
void PrintTo(const NoteAt& note, std::ostream* os) {
  *os << note.line << ":" << note.column << " \"" << note.text << "\"";
}

// Leaves out the note's number and its count of characters past the kept text, which other tests
// check.
std::vector<NoteAt> notesOf(const ImportInput& input) {
  std::vector<NoteAt> notes;
  for (const InputNote& note : input.notes) notes.push_back({note.line, note.column, note.text});
  return notes;
}

TEST(ImportFormats, TextDropsTheExportsNumbersAndLineEnds) {
  // The byte order mark is a literal of its own because a hex escape takes in all the hex digits
  // after it: joined to the next literal, \xBF would go on into 0007.
  const ImportInput input = readImportInput(
      "\xEF\xBB\xBF"
      "0007\tUNO\r\n12345\tDUE\n1984 ORWELL\n\tTAB\n\nULTIMA",
      NoteFormat::Text);
  // Columns point at the note, after the number and its tab: 0007 and a tab are five bytes, so UNO
  // starts at column 6. The byte order mark is not counted. Digits are a number only when a tab
  // follows, so 1984 ORWELL stays whole, and a tab without digits before it belongs to the note.
  // The empty line is still a note here; prepareNotes is what skips it.
  EXPECT_EQ(notesOf(input), (std::vector<NoteAt>{{1, 6, "UNO"},
                                                 {2, 7, "DUE"},
                                                 {3, 1, "1984 ORWELL"},
                                                 {4, 1, "\tTAB"},
                                                 {5, 1, ""},
                                                 {6, 1, "ULTIMA"}}));
  EXPECT_TRUE(input.problems.empty());
  EXPECT_FALSE(input.broken);
}

TEST(ImportFormats, CsvWithHeaderQuotesAndLineBreaks) {
  const ImportInput input = readImportInput(
      "numero,nota\r\n7,\"ROSSI, MARIO \"\"IL\"\" C:\\\\\"\r\n8,SEMPLICE\r\n9,\"DUE\nRIGHE\"\r\n"
      "10,A,B\r\n11,è\r\n",
      NoteFormat::Csv);
  EXPECT_EQ(notesOf(input), (std::vector<NoteAt>{{2, 4, "ROSSI, MARIO \"IL\" C:\\\\"},
                                                 {3, 3, "SEMPLICE"},
                                                 {4, 4, "DUE\nRIGHE"},
                                                 {7, 4, "è"}}));
  ASSERT_EQ(input.problems.size(), 1u);
  EXPECT_EQ(input.problems[0].line, 6u);
  EXPECT_FALSE(input.broken);
}

TEST(ImportFormats, CsvWithoutHeaderTakesTheLastOfTwoFields) {
  const ImportInput input = readImportInput("UNO\n2,DUE\n", NoteFormat::Csv);
  // A record of one field is the note itself; with two, the first is taken for the number, so DUE
  // starts at column 3, after "2,".
  EXPECT_EQ(notesOf(input), (std::vector<NoteAt>{{1, 1, "UNO"}, {2, 3, "DUE"}}));
}

// The numbers beside the notes, as a restore needs them.
std::vector<std::optional<std::int64_t>> numbersOf(const ImportInput& input) {
  std::vector<std::optional<std::int64_t>> numbers;
  for (const InputNote& note : input.notes) numbers.push_back(note.number);
  return numbers;
}

TEST(ImportFormats, EachFormatKeepsTheNumbersItGives) {
  // The same three numbers are expected from each format; the empty one in the middle stands for a
  // note that came without a usable number.
  const std::vector<std::optional<std::int64_t>> expected = {7, std::nullopt, 12};
  // Leading zeros do not change the base: 0007 is 7, and 0012 in the next check is 12, not an
  // octal number.
  EXPECT_EQ(numbersOf(readImportInput("0007\tA\nB\n12\tC\n", NoteFormat::Text)), expected);
  // The header names the columns, so the order may be turned round. X is no number, yet its record
  // remains a note, only without one.
  EXPECT_EQ(numbersOf(readImportInput("nota,numero\nA,7\nB,X\nC,0012\n", NoteFormat::Csv)),
            expected);
  EXPECT_EQ(numbersOf(readImportInput("7,A\nB\n12,C\n", NoteFormat::Csv)), expected);
  // A first line that names no column of notes is a note, and its
  // "numero" names no column either (a shorter record has no such field).
  EXPECT_EQ(numbersOf(readImportInput("A,numero\n7\n", NoteFormat::Csv)),
            (std::vector<std::optional<std::int64_t>>{std::nullopt, std::nullopt}));
  // The members of an object may come in either order. 1.5 is not a whole number, so B is kept
  // without one.
  EXPECT_EQ(numbersOf(readImportInput(
                "[{\"numero\": 7, \"nota\": \"A\"}, {\"numero\": 1.5, \"nota\": \"B\"},"
                " {\"nota\": \"C\", \"numero\": 12}]",
                NoteFormat::Json)),
            expected);
}

// One CSV input with the delimiter option, empty when the option is not given, and the notes and
// warning it must lead to.
struct DelimiterCase {
  std::string name;
  std::string input;
  std::optional<char> delimiter;
  std::vector<std::string> notes;
  std::size_t warningLine;  // 0: no warning
};
// Shows the name alone where GoogleTest would print the parameter, since the inputs hold line
// breaks.
void PrintTo(const DelimiterCase& c, std::ostream* os) { *os << c.name; }

class CsvDelimiter : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(CsvDelimiter, ComesFromTheHeaderOrTheOption) {
  const DelimiterCase& c = GetParam();
  const ImportInput input = readImportInput(c.input, NoteFormat::Csv, c.delimiter);
  std::vector<std::string> notes;
  for (const InputNote& note : input.notes) notes.push_back(note.text);
  EXPECT_EQ(notes, c.notes);
  EXPECT_TRUE(input.problems.empty());
  // Turns a missing warning into 0, the value the cases use for none, so one comparison covers
  // both outcomes.
  EXPECT_EQ(input.warning ? input.warning->line : 0u, c.warningLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDelimiter,
    ::testing::Values(
        DelimiterCase{"SemicolonHeader",
                      "numero;nota\r\n1;UNO, DUE\r\n2;\"TRE; QUATTRO\"\r\n",
                      std::nullopt,
                      {"UNO, DUE", "TRE; QUATTRO"},
                      0},
        DelimiterCase{
            "CommaHeaderKeepsSemicolonsInNotes", "numero,nota\n1,A;B\n", std::nullopt, {"A;B"}, 0},
        DelimiterCase{"NoHeaderWarnsAtTheFirstSemicolonLine",
                      "UNO\n2;DUE\n3;TRE\n",
                      std::nullopt,
                      {"UNO", "2;DUE", "3;TRE"},
                      2},
        DelimiterCase{"NoWarningWhenACommaIsThere", "2;DUE,TRE\n", std::nullopt, {"TRE"}, 0},
        DelimiterCase{"OptionWithoutHeader", "1;UNO\nDUE\n", ';', {"UNO", "DUE"}, 0},
        DelimiterCase{"OptionOverTheHeader", "numero;nota\n1;A\n", ',', {"numero;nota", "1;A"}, 0}),
    [](const ::testing::TestParamInfo<DelimiterCase>& param) { return param.param.name; });

// An input whose form breaks off, with the line and column the reader must name; column 0 means
// that only the line is told.
struct BrokenCase {
  std::string name;
  NoteFormat format;
  std::string input;
  std::size_t line, column;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenInput : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenInput, TellsWhereTheFormBreaksOff) {
  const ImportInput input = readImportInput(GetParam().input, GetParam().format);
  // Has to be an ASSERT: the lines below read through the optional, which must not be done when it
  // is empty.
  ASSERT_TRUE(input.broken);
  EXPECT_EQ(input.broken->line, GetParam().line) << input.broken->message;
  EXPECT_EQ(input.broken->column, GetParam().column) << input.broken->message;
}

// The column is that of the first character that cannot stand there. In "AB"C it is the C, at 5;
// in ["A\qB"] it is the q after the backslash, also 5. An input that ends too early is placed one
// past its end: ["A" has four characters, so column 5. A CSV quote never closed is told by the
// line it opened on, not by the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenInput,
    ::testing::Values(BrokenCase{"CsvQuoteNeverClosed", NoteFormat::Csv, "nota\n\"APERTA\n", 2, 0},
                      BrokenCase{"CsvQuoteInsideField", NoteFormat::Csv, "nota\nAB\"C\n", 2, 3},
                      BrokenCase{"CsvTextAfterClosingQuote", NoteFormat::Csv, "\"AB\"C\n", 1, 5},
                      BrokenCase{"JsonNotAnArray", NoteFormat::Json, "{\"nota\": \"A\"}", 1, 1},
                      BrokenCase{"JsonMissingComma", NoteFormat::Json,
                                 "[\n {\"nota\": \"A\"}\n {}]", 3, 2},
                      BrokenCase{"JsonBadEscape", NoteFormat::Json, "[\"A\\qB\"]", 1, 5},
                      BrokenCase{"JsonUnclosed", NoteFormat::Json, "[\"A\"", 1, 5},
                      BrokenCase{"JsonTrailingText", NoteFormat::Json, "[] x", 1, 4}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return param.param.name; });

TEST(ImportFormats, JsonObjectsAndStrings) {
  // Takes in an escaped quote, a member that is skipped although it holds a list and an object, a
  // pair of surrogate escapes, and a string standing directly in the array.
  const ImportInput input = readImportInput(
      "[{\"numero\": 1, \"nota\": \"IL \\\"NOME\\\" C:\\\\ \\u00e8\"},\n"
      " {\"altro\": [1, {\"x\": null}], \"nota\": \"B\\ud83d\\ude00\"},\n"
      " \"STRINGA\", {\"numero\": 3}, {\"nota\": 5}]",
      NoteFormat::Json);
  EXPECT_EQ(notesOf(input),
            (std::vector<NoteAt>{
                {1, 25, "IL \"NOME\" C:\\ è"}, {2, 39, "B\xF0\x9F\x98\x80"}, {3, 3, "STRINGA"}}));
  // The object without "nota" and the one whose "nota" is a number are each a problem of their
  // own; neither makes the array broken.
  ASSERT_EQ(input.problems.size(), 2u);
  EXPECT_EQ(input.problems[0].line, 3u);
  EXPECT_FALSE(input.broken);
}

TEST(ImportFormats, JsonNestingStopsAtItsBoundInsteadOfRunningTheStackOut) {
  // The list and the object hold the member's value: two levels of the bound.
  const auto nested = [](std::size_t levels) {
    // The text before the first added bracket is seven characters long, which the expected column
    // below counts on.
    return "[{\"x\": " + std::string(levels, '[') + std::string(levels, ']') +
           ", \"nota\": \"A\"}]";
  };
  const auto memberLevels = static_cast<std::size_t>(kMostJsonNesting - 2);
  EXPECT_FALSE(readImportInput(nested(memberLevels), NoteFormat::Json).broken);
  // One level too many, and far too many: both must stop at the same bracket, since the reader
  // gives up at the first one past the bound.
  for (const std::size_t levels : {memberLevels + 1, std::size_t{1000000}}) {
    const ImportInput input = readImportInput(nested(levels), NoteFormat::Json);
    ASSERT_TRUE(input.broken) << levels;
    // Seven characters, then the brackets still allowed, then the one refused. The member "nota"
    // comes after it, so no note has been read by then.
    EXPECT_EQ(input.broken->column, 7 + memberLevels + 1) << levels;
    EXPECT_TRUE(input.notes.empty());
  }
}

struct NoteCase {
  std::string name;
  std::string line;                  // UTF-8, one text line
  std::vector<std::string> records;  // as stored, without the blank fill
  std::size_t problemColumn = 0;     // 0: no problem
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class NotePreparation : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NotePreparation, StoresAsTheInsertionOrRefusesWithTheColumn) {
  const NoteCase& c = GetParam();
  const PreparedNotes prepared =
      prepareNotes(readImportInput("PRIMA\n" + c.line + "\n", NoteFormat::Text));
  std::vector<std::string> expected{"PRIMA"};
  expected.insert(expected.end(), c.records.begin(), c.records.end());
  if (c.problemColumn == 0) {
    // The message is streamed only when the check fails, that is when there is a problem, so
    // front() is not called on an empty list.
    EXPECT_TRUE(prepared.problems.empty()) << prepared.problems.front().message;
    EXPECT_EQ(prepared.records, expected);
  } else {
    ASSERT_EQ(prepared.problems.size(), 1u);
    EXPECT_EQ(prepared.problems[0].line, 2u);
    EXPECT_EQ(prepared.problems[0].column, c.problemColumn) << prepared.problems[0].message;
    EXPECT_EQ(prepared.records, std::vector<std::string>{"PRIMA"});
  }
}

// One character short of a full record of 72, so that a case can choose what stands in the last
// place.
const std::string k71(71, 'X');

// A 72nd character @ marks a note that goes on in the next record. A note of 72 that ends in @
// would read as unfinished, so it is refused at column 72. One of 73 is split into 71 and the
// mark, then the other 2. The most is 71 + 72 = 143, and there the second record may end in @, so
// 144 is refused at its last character. Columns count characters from the start of the line: in
// 0012, tab, AB, \x01 the control character is the eighth.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotePreparation,
    ::testing::Values(
        NoteCase{"Capitals", "libro di Rossi, \"zio\": à", {"LIBRO DI ROSSI, \"ZIO\": \x85"}},
        NoteCase{"TrailingBlanksDropped", "UNO   ", {"UNO"}},
        NoteCase{"Full72", k71 + "Y", {k71 + "Y"}},
        NoteCase{"Full72EndingInMark", k71 + "@", {}, 72},
        NoteCase{"Long73InTwoRecords", k71 + "YZ", {k71 + "@", "YZ"}},
        NoteCase{"Longest143", k71 + k71 + "@", {k71 + "@", k71 + "@"}},
        NoteCase{"TooLong144", k71 + k71 + "YZ", {}, 144},
        NoteCase{"NumberedLineColumnCountsFromTheLine", "0012\tAB\x01", {}, 8},
        NoteCase{"CapitalsWithoutACodeAsTheirSmallLetter", "CITTÀ PERCHÈ", {"CITT\x85 PERCH\x8A"}},
        NoteCase{"CapitalsWithACodeKeepIt", "ÉÄÖÜÇÑÅÆ", {"\x90\x8E\x99\x9A\x80\xA5\x8F\x92"}},
        NoteCase{"NoCodeEuro", "5 €", {}, 3}, NoteCase{"NoCodeQuote", "L’ORA", {}, 2},
        NoteCase{"NoCodeEmoji", "AB\xF0\x9F\x98\x80", {}, 3}, NoteCase{"NotUtf8", "AB\xFF", {}, 3},
        NoteCase{"ControlCharacter", "A\tB", {}, 2}, NoteCase{"BlankLineSkipped", "    ", {}}),
    [](const ::testing::TestParamInfo<NoteCase>& param) { return param.param.name; });

// An entry far longer than a note is kept only as far as it could still be
// one; of the rest only its length counts. The entry around it reads on.
TEST(NotePreparation, AnEntryFarLongerThanANoteIsKeptOnlyAsFarAsItCouldBeOne) {
  const std::string million(1000000, 'X');
  std::string accents;
  // 300 characters but 600 bytes: the refusal must say 300, and its column must be counted in
  // characters too.
  for (int k = 0; k < 300; ++k) accents += "è";
  // The refused entries all point at their 144th character, the first too many. On a text line
  // that is column 144. The CSV field has a quote before it, so 145. In the JSON line the entry
  // starts at column 12, so 12 + 143 = 155. The blanks after NOTA do not count towards its length,
  // so 200000 of them refuse nothing.
  const struct {
    const char* name;
    NoteFormat format;
    std::string input;
    std::vector<std::string> records;
    std::string refusal;  // a piece of the one refusal, or empty
    std::size_t line = 0, column = 0;
  } cases[] = {
      {"text line",
       NoteFormat::Text,
       "PRIMA\n" + million + "\r\nDOPO\n",
       {"PRIMA", "DOPO"},
       "nota di 1000000 caratteri, più di 143",
       2,
       144},
      {"text line of blanks after the note",
       NoteFormat::Text,
       "PRIMA\nNOTA" + std::string(200000, ' ') + "\r\nDOPO",
       {"PRIMA", "NOTA", "DOPO"},
       ""},
      {"text line of two-byte characters",
       NoteFormat::Text,
       "PRIMA\n" + accents + "\nDOPO\n",
       {"PRIMA", "DOPO"},
       "nota di 300 caratteri",
       2,
       144},
      {"CSV field",
       NoteFormat::Csv,
       "nota\nPRIMA\n\"" + million + "\"\nDOPO\n",
       {"PRIMA", "DOPO"},
       "nota di 1000000 caratteri",
       3,
       145},
      {"JSON string",
       NoteFormat::Json,
       "[\"PRIMA\", \"" + million + "\", \"DOPO\"]",
       {"PRIMA", "DOPO"},
       "nota di 1000000 caratteri",
       1,
       155},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportInput input = readImportInput(c.input, c.format);
    // A UTF-8 character has at most four bytes, so one that starts on the last byte within the
    // bound can reach three bytes past it.
    for (const InputNote& note : input.notes) EXPECT_LE(note.text.size(), kKeptEntryBytes + 3);
    const PreparedNotes prepared = prepareNotes(input);
    // The notes before and after the long entry must both be there: its rest is passed over
    // without losing the place in the input.
    EXPECT_EQ(prepared.records, c.records);
    if (c.refusal.empty()) {
      EXPECT_TRUE(prepared.problems.empty());
    } else {
      ASSERT_EQ(prepared.problems.size(), 1u);
      EXPECT_EQ(prepared.problems[0].line, c.line);
      EXPECT_EQ(prepared.problems[0].column, c.column);
      EXPECT_NE(prepared.problems[0].message.find(c.refusal), std::string::npos)
          << prepared.problems[0].message;
    }
  }
}

// Lines longer than what one read brings, read from a file piece by piece.
TEST(ImportFormats, ALineLongerThanAReadIsReadInPieces) {
  testing::ScratchDirectory scratch;
  const std::size_t longLine = 5000000;
  const std::size_t blanks = 3000000;
  scratch.writeFile("note.txt", "PRIMA\r\n" + std::string(longLine, 'X') + "\r\nNOTA" +
                                    std::string(blanks, ' ') + "\r\nDOPO\r\n");
  const int fd = ::open((scratch.path() / "note.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Keeps its own copy of each text, so the notes can be checked once the reading is over. A
  // problem or a warning fails the test at once, as this input should give neither.
  struct Notes : ImportSink {
    std::vector<InputNote> notes;
    void note(const InputNoteText& note) override {
      notes.push_back(
          {note.line, note.column, std::string(note.text), note.charactersPast, note.number});
    }
    void problem(const InputProblem&) override { ADD_FAILURE(); }
    void warning(const InputProblem&) override { ADD_FAILURE(); }
  } sink;
  InputSource source(fd);
  // The result is empty when the input was well formed to its end; a break would make it true
  // here.
  EXPECT_FALSE(readImportInput(source, NoteFormat::Text, std::nullopt, sink));
  ::close(fd);
  ASSERT_EQ(sink.notes.size(), 4u);
  EXPECT_EQ(sink.notes[0].text, "PRIMA");
  EXPECT_EQ(sink.notes[1].text, std::string(kKeptEntryBytes, 'X'));
  // Each X is one byte, so the characters past the kept text are simply the line's length less the
  // bytes kept.
  EXPECT_EQ(sink.notes[1].charactersPast, longLine - kKeptEntryBytes);
  // The kept text is cut by bytes, blanks included: NOTA takes four of them and blanks fill the
  // rest.
  EXPECT_EQ(sink.notes[2].text, "NOTA" + std::string(kKeptEntryBytes - 4, ' '));
  EXPECT_EQ(sink.notes[2].charactersPast, 0u) << "only blanks and the line end's CR followed";
  EXPECT_EQ(sink.notes[3].line, 4u);
  EXPECT_EQ(sink.notes[3].text, "DOPO");
}

TEST(NotePreparation, CountsSkippedBlankLines) {
  const PreparedNotes prepared = prepareNotes(readImportInput("A\n\n  \nB\n", NoteFormat::Text));
  EXPECT_EQ(prepared.notes, 2);
  // Both the empty line and the line of two blanks count; neither is among the notes nor reported
  // as a problem.
  EXPECT_EQ(prepared.blankLines, 2u);
}

}  // namespace
}  // namespace morfeta
