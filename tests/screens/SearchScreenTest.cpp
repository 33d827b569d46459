/*
 * Runs the search screen on scripted keys and compares the screens recorded at its waits. An
 * expression typed at the prompt lists the notes found and their count below it, then a new prompt
 * appears; an empty answer leaves the screen. The result stays in the session after leaving, which
 * the last test checks with a second visit. Expected rows are spelled out to all 80 columns where
 * stray characters would matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/SearchScreen.h"
#include "support/ScreenAfter.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using morfeta::testing::storedRecord;

class SearchScreenTest : public morfeta::testing::SessionFixture {
 protected:
  // Rows and columns count from 1 as on the screen, hence the 1 taken off for the string position.
  std::string cells(const TextScreen& shown, int row, int column, int count) const {
    return shown.rowText(row).substr(static_cast<std::size_t>(column - 1),
                                     static_cast<std::size_t>(count));
  }
  static std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }
};

TEST_F(SearchScreenTest, SearchListsFoundNotesAndCountBelowTheExpression) {
  makeArchive({"PC OLIVETTI M24", "IBM AT", "OLIVETTI 80386"});
  // The search polls the keyboard while it scans, and would swallow the last Enter if it were not
  // held back until the next prompt waits.
  keys.type("olivetti").enter().idleUntilWait().enter();
  SearchScreen(session);

  ASSERT_EQ(keys.waits().size(), 10u);  // 8 letters, Enter, Enter
  const TextScreen& first = keys.waits().front();
  EXPECT_EQ(first.rowText(1), blanks(80));
  EXPECT_EQ(first.rowText(2), blanks(32) + "RICERCA" + blanks(41));
  EXPECT_EQ(first.rowText(3), blanks(80));
  EXPECT_EQ(first.rowText(4),
            blanks(14) + "-AND-     -OR-     NOT-     ALM-     #      @" + blanks(21));
  EXPECT_EQ(first.rowText(5), blanks(80));
  EXPECT_EQ(cells(first, 6, 1, 4), "? ? ");
  // The two marks stand just outside the 72 cells of the field, columns 6 to 77.
  EXPECT_EQ(first.cellCharacter(6, 5), 16);  // the field of width 72
  EXPECT_EQ(first.cellCharacter(6, 78), 17);
  EXPECT_EQ(first.cellAttribute(2, 33), 7);

  const TextScreen& second = keys.waits().back();
  // Once the answer is given the marks are gone and the typed text stays where it was, from column
  // 6.
  EXPECT_EQ(cells(second, 6, 1, 14), "? ?  olivetti ");
  EXPECT_EQ(second.rowText(7), blanks(80));
  EXPECT_EQ(second.rowText(8), "0001 " + storedRecord("PC OLIVETTI M24").substr(0, 72) + blanks(3));
  EXPECT_EQ(second.cellAttribute(8, 1), 7);
  EXPECT_EQ(second.cellAttribute(8, 5), 7);
  EXPECT_EQ(second.cellAttribute(8, 6), 15);
  EXPECT_EQ(second.cellAttribute(8, 77), 15);
  EXPECT_EQ(second.rowText(9), blanks(80));
  EXPECT_EQ(cells(second, 10, 1, 20), "0003 OLIVETTI 80386 ");
  EXPECT_EQ(second.rowText(12), blanks(24) + "Records trovati n. 2 " + blanks(35));
  EXPECT_EQ(second.cellAttribute(12, 30), 7);
  EXPECT_EQ(second.rowText(13), blanks(80));
  EXPECT_EQ(second.rowText(14), blanks(80));
  EXPECT_EQ(cells(second, 15, 1, 4), "? ? ");
  EXPECT_EQ(second.cellCharacter(15, 5), 16);

  // The empty answer leaves the screen with the result still published.
  EXPECT_EQ(session.results.browsingCount(), 2);
}

TEST_F(SearchScreenTest, LongListingScrollsAndTheNextPromptStandsOnTheLastRow) {
  std::vector<std::string> notes;
  for (int number = 1; number <= 40; ++number) notes.push_back("NOTA " + std::to_string(number));
  makeArchive(notes);
  // The blank finds all 40 notes. "#NOTA 4" then searches that result and finds two, since "NOTA
  // 40" contains the text as well.
  keys.type(" ").enter().idleUntilWait().type("#NOTA 4").enter().idleUntilWait().enter();
  SearchScreen(session);

  const TextScreen& afterAll = screenAfter(keys, " \r");
  // At two rows a note the 40 notes cannot fit. The listing scrolls until the last note, the count
  // and the blank rows leave the prompt on row 24.
  EXPECT_EQ(cells(afterAll, 19, 1, 13), "0040 NOTA 40 ");
  EXPECT_EQ(afterAll.rowText(20), blanks(80));
  EXPECT_EQ(afterAll.rowText(21), blanks(24) + "Records trovati n. 40 " + blanks(34));
  EXPECT_EQ(afterAll.rowText(22), blanks(80));
  EXPECT_EQ(afterAll.rowText(23), blanks(80));
  EXPECT_EQ(cells(afterAll, 24, 1, 4), "? ? ");

  // Within the previous result each entry is too long to follow its new
  // number, which stands alone on its row.
  const TextScreen& afterWithin = keys.waits().back();
  // An entry of the first result is 5 + 72 = 77 characters, and with 5 more for the new number it
  // would need 82 columns. Each found note therefore takes three rows: number, entry and blank, 15
  // to 17 and 18 to 20.
  EXPECT_EQ(afterWithin.rowText(15), "0004" + blanks(76));
  EXPECT_EQ(cells(afterWithin, 16, 1, 13), "0004 NOTA 4  ");
  EXPECT_EQ(afterWithin.rowText(17), blanks(80));
  EXPECT_EQ(afterWithin.rowText(18), "0040" + blanks(76));
  EXPECT_EQ(cells(afterWithin, 19, 1, 13), "0040 NOTA 40 ");
  EXPECT_EQ(afterWithin.rowText(21), blanks(24) + "Records trovati n. 2 " + blanks(35));
  EXPECT_EQ(session.results.browsingCount(), 2);
}

TEST_F(SearchScreenTest, EmptyAnswerAtOnceKeepsTheLastResult) {
  makeArchive({"ALFA", "BETA"});
  keys.type("ALFA").enter().idleUntilWait().enter();
  SearchScreen(session);
  // The second visit gets only an Enter, so no search runs and nothing replaces the result of the
  // first.
  keys.enter();
  SearchScreen(session);
  EXPECT_EQ(session.results.browsingCount(), 1);
  EXPECT_EQ(session.results.entryAt(1), "0001 " + storedRecord("ALFA"));
}

}  // namespace
}  // namespace morfeta
