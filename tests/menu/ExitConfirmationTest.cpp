#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menu/ExitConfirmation.h"
#include "menu/MainMenu.h"
#include "support/MainScreenPicture.h"
#include "support/ScreenAfter.h"
#include "support/ScreenPicture.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::expectPicture;
using testing::kMainScreen;
using testing::kMainScreenColours;
using testing::kMainScreenLegend;
using testing::screenAfter;

using testing::SessionFixture;

// g grey screen (15 on 7), f the menu's frame (15 on 4), e its entries
// (7 on 4), h a highlight and a help line (0 on 7), s shadow (7 on 0), F the
// box's frame (15 on 5), E its entries (7 on 5).
std::map<char, int> boxLegend() {
  std::map<char, int> legend = kMainScreenLegend;
  legend.insert({{'F', 0x5F}, {'E', 0x57}});
  return legend;
}

const std::string kMenuEntry = "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsg";
const std::string kBoxEntry = "FEEEEEEEEEEEEEEEEEEEEFsg";
const std::string kBoxHighlight = "FhhhhhhhhhhhhhhhhhhhhFsg";

// The box over the main screen, "Resta" highlighted, as the menu's last
// entry leaves it.
std::vector<std::string> boxOverTheMenu() {
  std::vector<std::string> rows = kMainScreen;
  rows[16] = "                           ║     Fine Programma  ╔════════════════════╗";
  rows[17] = "                           ╚═════════════════════║       Resta        ║";
  rows[18] = "                             ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄║      Confermo      ║";
  rows[19] = "                                                 ╚════════════════════╝";
  rows[20] = "                                                   ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄";
  rows[21] = "               Esce dal programma e torna al sistema operativo";
  rows[23] = "                Ritorna al Menu SENZA abbandonare il programma";
  return rows;
}

std::vector<std::string> boxOverTheMenuColours() {
  std::vector<std::string> colours = kMainScreenColours;
  colours[9] = kMenuEntry;
  colours[16] = "gggggggggggggggggggggggggggfhhhhhhhhhhhhhhhhhhhhhFFFFFFFFFFFFFFFFFFFFFFg";
  colours[17] = "gggggggggggggggggggggggggggffffffffffffffffffffffF" + kBoxHighlight.substr(1);
  colours[18] = "gggggggggggggggggggggggggggggssssssssssssssssssss" + kBoxEntry;
  colours[19] = "gggggggggggggggggggggggggggggggggggggggggggggggggFFFFFFFFFFFFFFFFFFFFFFsg";
  colours[20] = "gggggggggggggggggggggggggggggggggggggggggggggggggggsssssssssssssssssssssg";
  colours[23] = "h";
  return colours;
}

class ExitConfirmationTest : public SessionFixture {
 protected:
  ExitConfirmationTest() { makeArchive({"UNA NOTA"}); }
};

TEST_F(ExitConfirmationTest, SmallBoxOverTheMainScreen) {
  keys.type("F\r");  // from the menu's last entry
  keys.type("\r");   // "Resta"
  keys.escape();     // back in the menu: Esc opens the box again
  keys.escape();     // Esc in the box is "Resta" too
  keys.escape();     // and once more
  keys.type("C\r");  // "Confermo"
  EXPECT_EQ(MainMenu(session), MenuExit::Confirmed);
  EXPECT_TRUE(keys.exhausted());

  // The main menu stays visible around the box, with its last help line.
  expectPicture(screenAfter(keys, "F\r"), boxOverTheMenu(), boxOverTheMenuColours(), boxLegend());

  // "C" moves the highlight to "Confermo"; its help line replaces the other.
  // The box opened last from a fresh menu, its first entry highlighted.
  std::vector<std::string> rows = boxOverTheMenu();
  rows[21] = kMainScreen[21];
  rows[23] = "            E' confermata l'intenzione di abbandonare il programma";
  std::vector<std::string> colours = boxOverTheMenuColours();
  colours[9] = kMainScreenColours[9];
  colours[16] = "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeFFFFFFFFFFFFFFFFFFFFFFg";
  colours[17] = "gggggggggggggggggggggggggggffffffffffffffffffffffF" + kBoxEntry.substr(1);
  colours[18] = "gggggggggggggggggggggggggggggssssssssssssssssssss" + kBoxHighlight;
  expectPicture(keys.waits().back(), rows, colours, boxLegend());
}

TEST_F(ExitConfirmationTest, RestaAndEscReturnToAFreshMenu) {
  keys.escape().type("R\r");
  keys.escape().escape();
  keys.escape().type("2\r");
  EXPECT_EQ(MainMenu(session), MenuExit::Confirmed);
  // Menu, Esc | box, R, Enter | menu, Esc | box, Esc | menu, Esc | box, 2, Enter
  ASSERT_EQ(keys.waits().size(), 8u);
  const TextScreen& menu = keys.waits().front();
  const TextScreen& box = screenAfter(keys, "\x1B");
  EXPECT_EQ(screenAfter(keys, "\x1BR\r"), menu);
  EXPECT_EQ(screenAfter(keys, "\x1BR\r\x1B"), box);
  EXPECT_EQ(screenAfter(keys, "\x1BR\r\x1B\x1B"), menu);
  EXPECT_EQ(screenAfter(keys, "\x1BR\r\x1B\x1B\x1B"), box);
}

TEST_F(ExitConfirmationTest, ConfermoLeavesTheGoodbyeAloneOnBlack) {
  keys.escape().type("C\r");
  EXPECT_EQ(MainMenu(session), MenuExit::Confirmed);
  EXPECT_FALSE(session.archive.records.isOpen());
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    const std::string expected =
        row == 7 ? std::string(14, ' ') + "Grazie ed arrivederci" + std::string(45, ' ')
                 : std::string(80, ' ');
    EXPECT_EQ(screen.rowText(row), expected) << "row " << row;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(screen.cellAttribute(row, column), 0x07) << row << "," << column;
    }
  }
  // The goodbye line and one empty line after it.
  EXPECT_EQ(screen.row(), 9);
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace morfeta
