/*
 * Drives the dialogue that changes a note chosen by its number, with scripted keys, and checks the
 * screen, the record bytes and the descriptor it leaves. A test first writes the notes, then
 * queues the whole run of keys, and only then calls UpdateByNumber, which takes its answers from
 * that queue. Each script closes with Enter on an empty number, the answer that ends the dialogue.
 * Screen rows and columns count from 1, and the rows named in the checks follow from how many
 * questions were asked before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/UpdateByNumber.h"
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

std::string blankRow() { return std::string(80, ' '); }
// The text of a note filled with blanks to the 72 columns it takes on the screen, without what
// follows it in the stored record.
std::string padded(const std::string& text) { return storedRecord(text).substr(0, 72); }

// 28 blanks and 16 characters of question fill columns 1 to 44, so the number's field starts at
// 45.
const std::string kQuestion = std::string(28, ' ') + "Numero record ? ";

// The colours of a row that shows a whole note, and of a row with a
// question whose answer is echoed at column 40, or in a field at 45.
const std::string kNoteRow = std::string(72, 'b') + "n";
const std::string kAnswerRow = std::string(39, 'n') + "bbn";
const std::string kNumberRow = std::string(44, 'n') + "bbbbbbn";

class UpdateByNumberTest : public testing::SessionFixture {
 protected:
  // Call it before the dialogue runs: the descriptor bytes kept here are what
  // expectDescriptorUntouched compares with later.
  void makeNotes(const std::vector<std::string>& notes) {
    makeArchive(notes);
    descriptorBefore = scratch.readFile("DESCRIVE.MRF");
  }

  // Records follow one another with nothing between them, so comparing the whole string also shows
  // that the neighbours of a changed note kept their bytes and places. An empty note stands for a
  // blanked record.
  std::string archiveOf(const std::vector<std::string>& notes) const {
    std::string bytes;
    for (const auto& note : notes) bytes += storedRecord(note);
    return bytes;
  }

  // The update never touches the count or the descriptor.
  void expectDescriptorUntouched(std::int64_t count) {
    // The file and the count held in the session are checked apart, since either could change
    // without the other.
    EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorBefore);
    EXPECT_EQ(session.archive.descriptor.noteCount, count);
  }

  std::string descriptorBefore;
};

TEST_F(UpdateByNumberTest, BlanksANoteInPlace) {
  makeNotes({"UNO", "DUE", "TRE", "QUATTRO", "CINQUE"});
  // Record 3, "s" to blank it, "s" to confirm, then the empty number that ends the dialogue.
  keys.type("3").enter().type("s").type("s").enter();

  UpdateByNumber(session);

  expectPicture(keys.waits().front(),
                {
                    "",
                    "                              AGGIORNAMENTO DATI",
                    "",
                    "                            Numero record ? ►▬   ◄",
                },
                {"n", "n", "n", std::string(44, 'n') + "eeeeeen", "n"}, kDialogueColours);
  expectPicture(screen,
                {
                    "",
                    "                              AGGIORNAMENTO DATI",
                    "",
                    "                            Numero record ?     3",
                    "",
                    "TRE",
                    "",
                    "                            Annullo  ? Si",
                    "",  // the new text: all blanks
                    "",
                    "                            Confermi ? Si",
                    "",
                    "                            Numero record ?     =",
                },
                {"n", "n", "n", kNumberRow, "n", kNoteRow, "n", kAnswerRow, kNoteRow, "n",
                 kAnswerRow, "n", kNumberRow, "n"},
                kDialogueColours);

  EXPECT_EQ(recordBytes(), archiveOf({"UNO", "DUE", "", "QUATTRO", "CINQUE"}));
  expectDescriptorUntouched(5);
}

TEST_F(UpdateByNumberTest, AppendsWordsInCapitalsAfterTheLastWord) {
  makeNotes({"CANE", "GATTO NERO"});
  // "n" declines blanking, which brings up the append question; "s" accepts that one, and the
  // second "s" confirms the new text.
  keys.type("2").enter().type("n").type("s").type("e bianco").enter().type("s").enter();

  UpdateByNumber(session);

  // The wait for the first appended key: the prefix and the field, 71 - 10
  // places wide.
  const std::vector<std::string> asked = {
      "",
      "                              AGGIORNAMENTO DATI",
      "",
      "                            Numero record ?     2",
      "",
      "GATTO NERO",
      "",
      "                            Annullo  ? No",
      "                            Aggiungo ? Si",
      "",
  };
  const std::vector<std::string> askedColours = {"n",      "n", "n",        kNumberRow, "n",
                                                 kNoteRow, "n", kAnswerRow, kAnswerRow, "n"};
  std::vector<std::string> rows = asked;
  std::vector<std::string> colours = askedColours;
  // The ten letters and the joining blank fill columns 1 to 11. The field's 61 places stand
  // between two markers, which makes the 63 coloured columns: the cursor mark takes the first
  // place and 60 blanks the rest.
  rows.push_back("GATTO NERO ►▬" + std::string(60, ' ') + "◄");
  colours.push_back(std::string(11, 'a') + std::string(63, 'e') + "n");
  expectPicture(screenAfter(keys, "2\rns"), rows, colours, kDialogueColours);

  rows = asked;
  colours = askedColours;
  // The typed row keeps small letters and shows two blanks, the joining one and the place of the
  // left marker. The row below is the record to be stored, with one blank and capitals.
  rows.insert(rows.end(), {"GATTO NERO  e bianco", "GATTO NERO E BIANCO", "",
                           "                            Confermi ? Si", "",
                           "                            Numero record ?     ="});
  colours.insert(colours.end(), {std::string(11, 'a') + std::string(63, 'b') + "n", kNoteRow, "n",
                                 kAnswerRow, "n", kNumberRow, "n"});
  expectPicture(screen, rows, colours, kDialogueColours);

  EXPECT_EQ(recordBytes(), archiveOf({"CANE", "GATTO NERO E BIANCO"}));
  expectDescriptorUntouched(2);
}

TEST_F(UpdateByNumberTest, AppendingDependsOnTheRoomLeft) {
  // Room is 71 less the length up to the last word's end: 1 place after 70 characters, none after
  // 71 or 72. One column always goes to the joining blank.
  const std::string upTo70 = std::string(69, 'A') + "B";
  const std::string upTo71 = std::string(70, 'A') + "C";
  const std::string upTo72 = std::string(71, 'A') + "@";
  makeNotes({"", upTo70, upTo71, upTo72, "TAZZA"});
  // With no room the dialogue asks for the next number at once.
  keys.type("1").enter().type("n").type("s").type("abc").enter().type("s");
  // Only one place is left, so of "xy" just the X is stored: 70 + 1 + 1 = 72 characters.
  keys.type("2").enter().type("n").type("s").type("xy").enter().type("s");
  keys.type("3").enter().type("n").type("s");
  keys.type("4").enter().type("n").type("s");
  // The code 8A is stored as typed, while the plain letters before it become capitals.
  keys.type("5").enter().type("n").type("s").type("caff\x8A").enter().type("s");
  keys.enter();

  UpdateByNumber(session);

  EXPECT_EQ(recordBytes(), archiveOf({" ABC", upTo70 + " X", upTo71, upTo72, "TAZZA CAFF\x8A"}));
  expectDescriptorUntouched(5);
}

TEST_F(UpdateByNumberTest, NoRoomGoesBackToTheNumberQuestionWithoutAMessage) {
  makeNotes({std::string(70, 'A') + "C"});
  keys.type("1").enter().type("n").type("s").enter();

  UpdateByNumber(session);

  EXPECT_EQ(columns(screen, 9, 29, 41), "Aggiungo ? Si");
  EXPECT_EQ(screen.rowText(10), blankRow());
  EXPECT_EQ(screen.rowText(11), blankRow());
  // The question returns on row 12, one row lower than after a declined append, where it stands on
  // row 11.
  EXPECT_EQ(columns(screen, 12, 1, 44), kQuestion);
}

TEST_F(UpdateByNumberTest, RefusalsLeaveTheRecordUnchanged) {
  const std::vector<std::string> notes = {"UNO", "DUE"};
  makeNotes(notes);
  keys.type("1").enter().escape().escape();                               // Esc, Esc: no change
  // No answer to a confirmation is scripted after the empty field: the next key typed is already a
  // record number.
  keys.type("1").enter().escape().type("s").enter();                      // empty appended words
  keys.type("1").enter().type("s").type("n");                             // blanking refused
  keys.type("2").enter().type("n").type("s").type("x").enter().escape();  // append refused
  keys.enter();

  UpdateByNumber(session);

  // Esc at "Annullo  ? " leads to "Aggiungo ? ", both echo "No".
  const TextScreen& afterFirstEscape = screenAfter(keys, "1\r\x1B");
  EXPECT_EQ(columns(afterFirstEscape, 8, 29, 41), "Annullo  ? No");
  // The echoed answer has attribute 15, the question text 7.
  EXPECT_EQ(afterFirstEscape.cellAttribute(8, 40), 15);
  EXPECT_EQ(afterFirstEscape.cellAttribute(9, 29), 7);
  EXPECT_EQ(columns(afterFirstEscape, 9, 29, 39), "Aggiungo ? ");
  const TextScreen& afterSecondEscape = screenAfter(keys, "1\r\x1B\x1B");
  EXPECT_EQ(columns(afterSecondEscape, 9, 29, 41), "Aggiungo ? No");
  EXPECT_EQ(columns(afterSecondEscape, 11, 1, 44), kQuestion);

  EXPECT_EQ(recordBytes(), archiveOf(notes));
  expectDescriptorUntouched(2);
}

TEST_F(UpdateByNumberTest, OnlyValuesFromOneToTheCountSelectARecord) {
  makeNotes({"NOTA 1", "NOTA 2", "NOTA 3", "NOTA 4", "NOTA 5"});
  struct Case {
    const char* typed;
    int selected;  // 0: refused
  };
  // Halves round to the even number: 2.5 gives 2 and 3.5 gives 4. The limits apply to the value as
  // typed, before rounding, so 0.6 and 5.4 are refused although they would round to 1 and 5. &H3
  // is read as hexadecimal.
  const Case cases[] = {
      {"1", 1}, {"5", 5},   {"2.6", 3}, {"2.5", 2}, {"3.5", 4}, {"1.4", 1}, {"0", 0},
      {"6", 0}, {"5.4", 0}, {"0.6", 0}, {"-1", 0},  {"abc", 0}, {"&H3", 3}, {"9999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.type(c.typed).enter();
    // A selected record asks two questions, and Esc declines each without a change. A refused
    // number asks none, so extra keys here would go to the number question instead.
    if (c.selected > 0) keys.escape().escape();
    keys.enter();

    UpdateByNumber(session);

    if (c.selected > 0) {
      EXPECT_EQ(columns(screen, 6, 1, 72), padded("NOTA " + std::to_string(c.selected)));
      EXPECT_EQ(columns(screen, 11, 1, 44), kQuestion);
    } else {
      EXPECT_EQ(screen.rowText(5), blankRow());
      // A refused number brings the question back two rows lower, from row 4 to row 6, with no
      // note shown.
      EXPECT_EQ(columns(screen, 6, 1, 44), kQuestion);
    }
  }
  // Keys left over would mean that some call ended early and the cases after it read the wrong
  // answers.
  EXPECT_TRUE(keys.exhausted());
  expectDescriptorUntouched(5);
}

TEST_F(UpdateByNumberTest, EmptyArchiveRefusesEveryNumber) {
  makeNotes({});
  // With a count of 0 even 1 is above the limit. Three refusals move the question from row 4 to 6,
  // 8 and 10.
  keys.type("1").enter().type("0").enter().type("0.5").enter().enter();

  UpdateByNumber(session);

  EXPECT_EQ(columns(screen, 4, 1, 44), kQuestion);
  EXPECT_EQ(columns(screen, 6, 1, 44), kQuestion);
  EXPECT_EQ(columns(screen, 8, 1, 44), kQuestion);
  EXPECT_EQ(columns(screen, 10, 1, 44), kQuestion);
  // The empty answer that ends the dialogue is echoed as "=" in the fifth of the field's six
  // columns, where a one-digit number would stand.
  EXPECT_EQ(columns(screen, 10, 45, 50), "    = ");
  EXPECT_EQ(recordBytes(), "");
  expectDescriptorUntouched(0);
}

}  // namespace
}  // namespace morfeta
