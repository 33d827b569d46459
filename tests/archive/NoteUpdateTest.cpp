// The rules of blanking and extending a note by its number, on archives
// written byte by byte: which records a change rewrites, the texts it
// writes, and each refusal with its column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/NoteUpdate.h"
#include "support/ArchiveFiles.h"

namespace morfeta {
namespace {

using testing::storedRecord;

// Drops the CR LF of the stored form: an update carries the 72 columns of each record without its
// line end, so expected texts are compared at that length.
std::string padded(const std::string& text) { return storedRecord(text).substr(0, 72); }

// A note of 71 characters and the continuation mark, then its second record.
const std::string kFirstHalf = std::string(71, 'A') + "@";
const std::string kNearlyFull = std::string(70, 'B');  // last character in column 70

// Gives each test its own directory and an archive object on it. The archive is not open until
// make has written the files, so a test calls make before it plans a change.
class NoteUpdateTest : public ::testing::Test {
 protected:
  void make(const std::vector<std::string>& notes) {
    testing::writeArchive(scratch, notes);
    openArchive(archive);
  }
  // Takes the update out of an outcome. A refusal is recorded as a failure with its message and an
  // empty update is returned, so the test goes on to its own comparisons instead of ending in the
  // exception std::get would throw.
  NoteUpdate planned(const PlannedUpdate& outcome) {
    if (const auto* refusal = std::get_if<UpdateRefusal>(&outcome)) {
      ADD_FAILURE() << "refused: " << refusal->message;
      return {};
    }
    return std::get<NoteUpdate>(outcome);
  }

  // Declared before the archive because the archive's initializer needs its path. Members are
  // destroyed in reverse order, so the archive goes first and the directory after it.
  testing::ScratchDirectory scratch;
  OpenArchive archive{scratch.path()};
};

TEST_F(NoteUpdateTest, NoteHoldingPairsMarkedRecordsFromTheStartOfTheirChain) {
  // Records 2, 3 and 4 end with the mark: 2 and 3 are one note, 4 and 5
  // another; the last record's mark dangles and joins nothing.
  make({"UNO", kFirstHalf, kFirstHalf, kFirstHalf, "CINQUE", "SEI", kFirstHalf});
  // The pair for record n is at index n - 1. Record 3 ends with the mark too, but it is already
  // the second half of the note begun at 2, so 4 starts a new note. Looking only at the record
  // before 4 would wrongly join them.
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
      {1, 1}, {2, 3}, {2, 3}, {4, 5}, {4, 5}, {6, 6}, {7, 7}};
  for (std::int64_t number = 1; number <= 7; ++number) {
    const NoteRecordSpan span = noteHolding(archive.records, 7, number);
    EXPECT_EQ(std::make_pair(span.first, span.last), expected[static_cast<std::size_t>(number - 1)])
        << "record " << number;
  }
}

TEST_F(NoteUpdateTest, BlankingEmptiesEveryRecordOfTheNote) {
  make({"UNO", kFirstHalf, "SECONDA META", "QUATTRO"});
  // Either record of a continued note names the whole note: asking for 2 or for 3 gives the same
  // update, which starts at 2 and holds both records.
  for (const std::int64_t number : {2, 3}) {
    const NoteUpdate update = planned(blankedNote(archive, number));
    EXPECT_EQ(update.first, 2);
    EXPECT_EQ(update.before, (std::vector<std::string>{kFirstHalf, padded("SECONDA META")}));
    EXPECT_EQ(update.after, std::vector<std::string>(2, std::string(72, ' ')));
  }
  EXPECT_EQ(planned(blankedNote(archive, 4)).after, std::vector<std::string>{std::string(72, ' ')});
}

// A case gives the note's number and the record expected to be rewritten separately, because they
// differ when a continued note is extended: number 1 with two records is extended in record 2.
struct AppendCase {
  const char* name;
  std::vector<std::string> notes;
  std::int64_t number;
  std::string words;
  std::int64_t record;  // the record rewritten
  std::string after;
};
void PrintTo(const AppendCase& row, std::ostream* out) { *out << row.name; }

class Appending : public NoteUpdateTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(Appending, WritesThePrefixAndTheWordsInCapitals) {
  const AppendCase& row = GetParam();
  make(row.notes);
  const NoteUpdate update = planned(extendedNote(archive, row.number, row.words));
  EXPECT_EQ(update.first, row.record);
  // The list holds one text, so extending a continued note must leave its first record out of the
  // update.
  EXPECT_EQ(update.after, std::vector<std::string>{padded(row.after)});
}

// One blank is put between the old text and the words, even when the note is blank, hence "
// NUOVA". With 70 columns taken, the blank goes to column 71 and a single character to column 72,
// the last one. Letters become capitals, but the accented one keeps its lower-case code 8A.
INSTANTIATE_TEST_SUITE_P(
    Cases, Appending,
    ::testing::Values(
        AppendCase{"AfterOneBlank",
                   {"UNO", "ITALO CALVINO"},
                   2,
                   "le citta' invisibili  ",
                   2,
                   "ITALO CALVINO LE CITTA' INVISIBILI"},
        AppendCase{"AccentsStay", {"CAFFE"}, 1, "è buono", 1, "CAFFE \x8A BUONO"},
        AppendCase{"ToABlankNote", {""}, 1, "nuova", 1, " NUOVA"},
        AppendCase{"OneCharacterAfterColumn70", {kNearlyFull}, 1, "x", 1, kNearlyFull + " X"},
        AppendCase{"ContinuedNoteInItsSecondRecord",
                   {kFirstHalf, "FINE"},
                   1,
                   "e oltre",
                   2,
                   "FINE E OLTRE"},
        AppendCase{"MarkInsideTheTextIsText", {"A"}, 1, "@ B", 1, "A @ B"}),
    [](const ::testing::TestParamInfo<AppendCase>& param) { return param.param.name; });

// The column counts characters of the words from 1 and points at the first one that cannot be
// taken. It is 0 when the refusal concerns the note or the lack of words and no single character
// is to blame.
struct RefusalCase {
  const char* name;
  std::vector<std::string> notes;
  std::int64_t number;
  std::string words;
  std::size_t column;
  std::string message;
};
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class AppendRefusal : public NoteUpdateTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AppendRefusal, NamesTheColumnAndChangesNothing) {
  const RefusalCase& row = GetParam();
  make(row.notes);
  const PlannedUpdate outcome = extendedNote(archive, row.number, row.words);
  // The pointer leads into outcome, so outcome has to be a named variable that outlives it. The
  // assertion after it ends the test before a null pointer would be read.
  const auto* refusal = std::get_if<UpdateRefusal>(&outcome);
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->column, row.column);
  EXPECT_EQ(refusal->message, row.message);
}

// The room is 72 columns less the text and one blank. A text of 70 leaves 1, so "XY" is refused at
// its character 2, and a text of 71 leaves none. With 69 columns taken, "E@" would fit exactly,
// but its @ would land in column 72 and act as the continuation mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendRefusal,
    ::testing::Values(
        RefusalCase{"NumberZero", {"UNO"}, 0, "X", 0, "nota 0 inesistente: l'archivio ne ha 1"},
        RefusalCase{"PastTheCount", {"UNO"}, 2, "X", 0, "nota 2 inesistente: l'archivio ne ha 1"},
        RefusalCase{"NoRoomAfterColumn71",
                    {std::string(71, 'C')},
                    1,
                    "X",
                    0,
                    "nota 1 senza spazio: arriva alla colonna 71"},
        RefusalCase{"MarkedRecordOfTheLastNote",
                    {kFirstHalf},
                    1,
                    "X",
                    0,
                    "nota 1 senza spazio: arriva alla colonna 72"},
        RefusalCase{"TooLong", {kNearlyFull}, 1, "XY", 2, "testo di 2 caratteri, ne entrano 1"},
        RefusalCase{"ControlCode", {"UNO"}, 1, "AB\tC", 3, "carattere di controllo"},
        RefusalCase{"NoCode",
                    {"UNO"},
                    1,
                    "5 \xE2\x82\xAC",
                    3,
                    "carattere senza codice nella code page 437"},
        RefusalCase{"NotUtf8", {"UNO"}, 1, "A\xFF", 2, "testo non UTF-8"},
        RefusalCase{"Empty", {"UNO"}, 1, "   ", 0, "nessun testo da aggiungere"},
        RefusalCase{"MarkInColumn72JoinsTheNext",
                    {std::string(69, 'D'), "SEGUENTE"},
                    1,
                    "E@",
                    2,
                    "la nota finirebbe con @ in colonna 72 e si unirebbe alla seguente"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST_F(NoteUpdateTest, ReplacingBlanksTheNoteThenAppendsToTheNamedRecord) {
  make({"UNO", kFirstHalf, "SECONDA META"});
  // Record 3 is the second half of the note that begins at 2. The update covers both records: the
  // first becomes blank and the text goes to the record that was named, behind the blank that
  // appending puts in.
  NoteUpdate update = planned(replacedNote(archive, 3, "nuovo testo"));
  EXPECT_EQ(update.first, 2);
  EXPECT_EQ(update.after, (std::vector<std::string>{padded(""), padded(" NUOVO TESTO")}));
  update = planned(replacedNote(archive, 1, ""));
  EXPECT_EQ(update.after, std::vector<std::string>{padded("")}) << "no text only blanks";
  // A blanked record still loses column 1 to the joining blank, which leaves 71 columns. The 72nd
  // X is the first that does not fit.
  const PlannedUpdate tooLong = replacedNote(archive, 1, std::string(72, 'X'));
  ASSERT_TRUE(std::holds_alternative<UpdateRefusal>(tooLong));
  EXPECT_EQ(std::get<UpdateRefusal>(tooLong).column, 72u);
}

TEST_F(NoteUpdateTest, ApplyingWritesTheRecordsInPlace) {
  make({"UNO", kFirstHalf, "SECONDA META", "QUATTRO"});
  // Naming record 2 puts the text there and leaves 3 blank. The neighbours 1 and 4 must stay byte
  // for byte as they were.
  applyUpdate(archive, planned(replacedNote(archive, 2, "altro")));
  closeArchive(archive);
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("UNO") + storedRecord(" ALTRO") +
                                               storedRecord("") + storedRecord("QUATTRO"));
  // Notes are rewritten in place, so no record is added or removed and the descriptor still counts
  // 4.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), testing::descriptorText(4));
}

}  // namespace
}  // namespace morfeta
