#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screens/InsertNotes.h"
#include "support/FailureOf.h"
#include "support/ScreenAfter.h"
#include "support/ScreenPicture.h"
#include "support/ScreenText.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::columns;
using testing::expectPicture;
using testing::kDialogueColours;
using testing::screenAfter;
using testing::storedRecord;

std::string descriptorBytes(std::int64_t count) {
  return "PROVA\r\n " + std::to_string(count) + " \r\n\r\nConfiguraPIC\r\n";
}

// A note's field after its number: from column 6 to 79, 72 wide.
const std::string kFieldRow = "nnnnn" + std::string(74, 'e') + "n";
const std::string kTypedRow = "nnnnn" + std::string(74, 'b') + "n";
const std::string kEmptyField = "►▬" + std::string(71, ' ') + "◄";

std::string blankRow() { return std::string(80, ' '); }

class InsertNotesTest : public testing::SessionFixture {
 protected:
  // The number field of every fresh note field, in the order offered.
  std::vector<std::string> offeredNumbers() const {
    std::vector<std::string> numbers;
    for (const TextScreen& wait : keys.waits()) {
      const bool freshField = wait.column() == 7 && wait.cellCharacter(wait.row(), 6) == 16;
      if (freshField) numbers.push_back(columns(wait, wait.row(), 1, 5));
    }
    return numbers;
  }

  std::string descriptorFile() const { return scratch.readFile("DESCRIVE.MRF"); }
};

TEST_F(InsertNotesTest, ShowsTheLastNoteAndAppendsAConfirmedNote) {
  const std::vector<std::string> notes = testing::numberedNotes(12);
  makeArchive(notes);
  keys.type("libro di prova").enter().type("s").enter();

  InsertNotes(session);

  std::vector<std::string> rows = {"", "", "                                INSERIMENTO",
                                   "", "", "0012  NOTA 12",
                                   "", "", "",
                                   "", "", "0013 " + kEmptyField};
  std::vector<std::string> colours(11, "n");
  colours.push_back(kFieldRow);
  colours.push_back("n");
  expectPicture(keys.waits().front(), rows, colours, kDialogueColours);

  // At "Confermi ? " the note still stands as typed, under the last note.
  rows.back() = "0013  libro di prova";
  rows.insert(rows.end(), {"", "                            Confermi ? "});
  colours[11] = kTypedRow;
  const TextScreen& confirming = screenAfter(keys, "libro di prova\r");
  expectPicture(confirming, rows, colours, kDialogueColours);
  EXPECT_EQ(confirming.column(), 40);

  rows.back() += "Si";
  rows.insert(rows.end(), {"", "", "", "0014 " + kEmptyField});
  colours.insert(colours.end(), {std::string(39, 'n') + "bbn", "n", "n", "n", kFieldRow, "n"});
  expectPicture(screenAfter(keys, "libro di prova\rs"), rows, colours, kDialogueColours);

  EXPECT_EQ(recordBytes(), testing::storedRecords(notes) + storedRecord("LIBRO DI PROVA"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(13));
  EXPECT_EQ(session.archive.descriptor.noteCount, 13);
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
}

TEST_F(InsertNotesTest, EmptyArchiveStartsAtRowSevenAndEmptyAnswerStillWritesTheDescriptor) {
  makeArchive({});
  // The name as a creation writes it, padded; the one in memory has none.
  scratch.writeFile("DESCRIVE.MRF", "PROVA   \r\n 0 \r\n\r\nConfiguraPIC");
  keys.enter();

  InsertNotes(session);

  const TextScreen& first = keys.waits().front();
  EXPECT_EQ(columns(first, 3, 33, 43), "INSERIMENTO");
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(first.rowText(row), blankRow()) << row;
  EXPECT_EQ(columns(first, 7, 1, 5), "0001 ");
  EXPECT_EQ(first.cellCharacter(7, 6), 16);
  EXPECT_EQ(descriptorFile(), descriptorBytes(0));
  EXPECT_EQ(recordBytes(), "");
  EXPECT_EQ(columns(screen, 7, 6, 79), std::string(72, ' ') + "= ");
}

TEST_F(InsertNotesTest, RefusedNotesWriteNothingAndTheSameNumberIsOfferedAgain) {
  makeArchive({});
  keys.type("uno").enter().type("s");
  keys.type("due").enter().type("n");
  keys.type("tre").enter().escape();
  keys.type("quattro").enter().type("S");
  keys.type("cinque").enter().type("s");
  keys.enter();

  InsertNotes(session);

  EXPECT_EQ(offeredNumbers(),
            (std::vector<std::string>{"0001 ", "0002 ", "0002 ", "0002 ", "0003 ", "0004 "}));
  EXPECT_EQ(recordBytes(), storedRecord("UNO") + storedRecord("QUATTRO") + storedRecord("CINQUE"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(3));
}

TEST_F(InsertNotesTest, APastedListFillsTheFieldWithItsFirstLineAndAnswersNothing) {
  makeArchive({});
  // The S of "Secondo" and the n of "nuovo" must not answer "Confermi ?".
  keys.paste("Primo\rSecondo\rTerzo nuovo\r");
  keys.type("n").type("altro").enter().type("s").enter();

  InsertNotes(session);

  const TextScreen& question = screenAfter(keys, "Primo\r");
  EXPECT_EQ(columns(question, 7, 6, 80), " Primo" + std::string(67, ' ') + "  ");
  EXPECT_EQ(columns(question, 9, 29, 42), "Confermi ?    ");
  EXPECT_EQ(columns(question, 13, 1, 5), std::string(5, ' '));
  EXPECT_EQ(offeredNumbers(), (std::vector<std::string>{"0001 ", "0001 ", "0002 "}));
  EXPECT_EQ(recordBytes(), storedRecord("ALTRO"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(1));
}

// The archive opens and reads as always beside a journal no change may be
// written to; the confirmed note is refused with failure 75, unwritten.
TEST_F(InsertNotesTest, AConfirmedNoteBesideAJournalThatIsALinkIsFailure75AndUnwritten) {
  makeArchive({"UNO"});
  std::filesystem::create_symlink("/dev/null", scratch.path() / "GIORNALE.MRG");
  keys.type("due").enter().type("s").enter();

  EXPECT_EQ(testing::failureOf([&] { InsertNotes(session); }), failures::kPathFileAccessError);
  EXPECT_EQ(recordBytes(), storedRecord("UNO"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(1));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path() / "GIORNALE.MRG"));
}

// As `truncate -s 100` leaves two notes: the second cut short, without its
// CR LF. The confirmed note follows it completed, never a run of NULs.
TEST_F(InsertNotesTest, AConfirmedNoteAfterAShortLastRecordCompletesIt) {
  makeArchive({"UNO", "DUE PARZIALE DA COMPLETARE OGGI"});
  std::filesystem::resize_file(scratch.path() / "PROVA.MRF", 100);
  keys.type("tre").enter().type("s").enter();

  InsertNotes(session);

  EXPECT_EQ(recordBytes(), testing::storedRecords({"UNO", "DUE PARZIALE DA COMPLETARE", "TRE"}));
  EXPECT_EQ(descriptorFile(), descriptorBytes(3));
}

TEST_F(InsertNotesTest, EscapeAtTheConfirmationEchoesNo) {
  makeArchive({});
  keys.type("x").enter().escape().enter();

  InsertNotes(session);

  const TextScreen& afterEscape = keys.waits().back();
  EXPECT_EQ(columns(afterEscape, 9, 29, 42), "Confermi ? No ");
  EXPECT_EQ(afterEscape.cellAttribute(9, 40), 15);
  EXPECT_EQ(columns(afterEscape, 13, 1, 5), "0001 ");
  EXPECT_EQ(recordBytes(), "");
}

TEST_F(InsertNotesTest, NotesAreStoredAsTypedApartFromCapitals) {
  makeArchive({});
  const std::string continued = std::string(71, 'a') + "@";
  struct Case {
    std::string typed;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"citt\x85 di mare", "CITT\x85 DI MARE"},  // accented letters stay as typed
      {"   ", std::string(72, ' ')},             // blanks are not an empty answer
      {continued, std::string(71, 'A') + "@"},   // "@" kept in byte 72
      {"Mixed 123 \x8A\x97!", "MIXED 123 \x8A\x97!"},
  };
  for (const auto& c : cases) keys.type(c.typed).enter().type("s");
  keys.enter();

  InsertNotes(session);

  std::string expected;
  for (const auto& c : cases) expected += storedRecord(c.stored);
  EXPECT_EQ(recordBytes(), expected);
  EXPECT_EQ(descriptorFile(), descriptorBytes(static_cast<std::int64_t>(cases.size())));

  // The next insertion shows the last note in capitals.
  keys.enter();
  InsertNotes(session);
  EXPECT_EQ(screen.rowText(6), "0004  " + storedRecord("MIXED 123 \x8A\x97!").substr(0, 72) + "  ");
  EXPECT_EQ(columns(screen, 12, 1, 5), "0005 ");
}

TEST_F(InsertNotesTest, EveryConfirmedNoteIsCountedOnDiskBeforeTheNextQuestion) {
  makeArchive({"PRIMA"});
  std::vector<std::string> descriptorAtEachWait;
  keys.onWait = [&](const TextScreen&) { descriptorAtEachWait.push_back(descriptorFile()); };
  keys.type("a").enter().type("s");
  keys.type("b").enter().type("n");
  keys.type("c").enter().type("s");
  // The run stops in the middle of the next note, as if the program were
  // killed: nothing of the leaving is done.
  keys.type("d");

  EXPECT_THROW(InsertNotes(session), ScriptExhausted);

  EXPECT_EQ(recordBytes(), storedRecord("PRIMA") + storedRecord("A") + storedRecord("C"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(3));
  // Waits: a, Enter, s | b, Enter, n | c, Enter, s | d, (stop).
  ASSERT_EQ(descriptorAtEachWait.size(), 11u);
  EXPECT_EQ(descriptorAtEachWait[2], descriptorBytes(1));  // at "Confermi ? " for a
  EXPECT_EQ(descriptorAtEachWait[3], descriptorBytes(2));  // right after its Yes
  EXPECT_EQ(descriptorAtEachWait[6], descriptorBytes(2));  // after the refused b
  EXPECT_EQ(descriptorAtEachWait[9], descriptorBytes(3));
}

TEST_F(InsertNotesTest, PassesScrollAtTheBottomSixRowsEach) {
  makeArchive({"ULTIMA"});
  for (const char* note : {"n2", "n3", "n4"}) keys.type(note).enter().type("s");
  keys.enter();

  InsertNotes(session);

  EXPECT_EQ(offeredNumbers(), (std::vector<std::string>{"0002 ", "0003 ", "0004 ", "0005 "}));
  // Entry rows 12, 18 and 24; from then on every line end scrolls, three
  // rows during the third pass and three more before the fourth field.
  const TextScreen& last = keys.waits().back();
  EXPECT_EQ(columns(last, 6, 1, 9), "0002  n2 ");
  EXPECT_EQ(columns(last, 12, 1, 9), "0003  n3 ");
  EXPECT_EQ(columns(last, 18, 1, 9), "0004  n4 ");
  EXPECT_EQ(last.rowText(19), blankRow());
  EXPECT_EQ(columns(last, 20, 1, 41), std::string(28, ' ') + "Confermi ? Si");
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(last.rowText(row), blankRow()) << row;
  EXPECT_EQ(columns(last, 24, 1, 6), std::string("0005 \x10"));
  EXPECT_EQ(last.rowText(25), blankRow());
}

TEST_F(InsertNotesTest, NoteTenThousandShowsItsNumberAsFourZeros) {
  makeArchive({});
  session.archive.records.write(9999, "NOVEMILA");  // the file grows to 9999 records
  session.archive.descriptor.noteCount = 9999;
  keys.type("diecimila").enter().type("s").enter();

  InsertNotes(session);

  const TextScreen& first = keys.waits().front();
  EXPECT_EQ(columns(first, 6, 1, 14), "9999  NOVEMILA");
  EXPECT_EQ(columns(first, 12, 1, 5), "0000 ");
  EXPECT_EQ(columns(keys.waits().back(), 18, 1, 5), "0001 ");
  const std::string bytes = recordBytes();
  ASSERT_EQ(bytes.size(), 10000u * 74u);
  EXPECT_EQ(bytes.substr(9998u * 74u), storedRecord("NOVEMILA") + storedRecord("DIECIMILA"));
  EXPECT_EQ(descriptorFile(), descriptorBytes(10000));
}

}  // namespace
}  // namespace morfeta
