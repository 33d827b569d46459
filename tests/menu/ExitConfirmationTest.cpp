#include <gtest/gtest.h>

#include "menu/ExitConfirmation.h"
#include "menu/MainMenu.h"
#include "support/ScreenAfter.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::SessionFixture;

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

  const TextScreen& box = screenAfter(keys, "F\r");
  EXPECT_EQ(box.rowText(17).substr(49, 22), "\xC9" + std::string(20, '\xCD') + "\xBB");
  EXPECT_EQ(box.rowText(18).substr(49, 23), "\xBA       Resta        \xBA ");
  EXPECT_EQ(box.rowText(19).substr(49, 23), "\xBA      Confermo      \xBA ");
  EXPECT_EQ(box.rowText(20).substr(49, 23), "\xC8" + std::string(20, '\xCD') + "\xBC ");
  EXPECT_EQ(box.rowText(21).substr(51, 21), std::string(21, '\xDC'));
  EXPECT_EQ(box.cellAttribute(17, 50), 0x5F);  // frame 15 on 5
  EXPECT_EQ(box.cellAttribute(18, 51), 0x70);  // highlighted "Resta"
  EXPECT_EQ(box.cellAttribute(19, 70), 0x57);  // "Confermo", 7 on 5
  EXPECT_EQ(box.cellAttribute(18, 72), 0x07);  // shadow
  EXPECT_EQ(box.cellAttribute(21, 72), 0x07);
  EXPECT_EQ(box.rowText(24), std::string(16, ' ') +
                                 "Ritorna al Menu SENZA abbandonare il programma" +
                                 std::string(18, ' '));
  // The main menu stays visible around the box, with its last help line.
  EXPECT_EQ(box.rowText(17).substr(27, 22), "\xBA     Fine Programma  ");
  EXPECT_EQ(box.cellAttribute(17, 40), 0x70);
  EXPECT_EQ(box.rowText(22).substr(15, 47), "Esce dal programma e torna al sistema operativo");
  EXPECT_EQ(box.rowText(3).substr(34, 5), "PROVA");

  // "C" moves the highlight to "Confermo"; its help line replaces the other.
  const TextScreen& confirm = keys.waits().back();
  EXPECT_EQ(confirm.cellAttribute(19, 57), 0x70);
  EXPECT_EQ(confirm.cellAttribute(18, 58), 0x57);
  EXPECT_EQ(confirm.rowText(24), std::string(12, ' ') +
                                     "E' confermata l'intenzione di abbandonare il programma" +
                                     std::string(14, ' '));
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
