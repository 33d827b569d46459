/*
 * Drives MainMenu and ReEntry with scripted keys and stub operations, then checks the order of the
 * calls, the screens shown at each wait and the MenuExit returned. The stubs append their names to
 * calls and spoil the screen, so a menu that is right afterwards must have been drawn again. The
 * exit stub takes its answers from exitAnswers and then says yes, which ends the menu. A test
 * therefore queues its keys, replaces operations if it needs to, and calls run last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/DescriptorFile.h"
#include "archive/OpenArchive.h"
#include "menu/MainMenu.h"
#include "menu/StartUp.h"
#include "support/MainScreenPicture.h"
#include "support/ScreenAfter.h"
#include "support/ScreenPicture.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::expectPicture;
using testing::kMainScreen;
using testing::kMainScreenColours;
using testing::kMainScreenLegend;
using testing::SessionFixture;

// Operations that only note that they ran, and scribble over the screen as
// a real operation would.
class MainMenuTest : public SessionFixture {
 protected:
  // Each test starts with an open archive; those that check the closing or the opening change that
  // themselves.
  MainMenuTest() {
    makeArchive({"PRIMA NOTA"});
    // Makes one stub for each name. The inner lambda keeps the pointer and not a copy of the text,
    // so the name has to outlive the menu, as a string literal does.
    const auto noting = [this](const char* name) {
      return [this, name](Session& s) {
        calls.push_back(name);
        s.screen().setColours(2, 1);
        s.screen().clear();
        s.screen().printText("scarabocchio");
      };
    };
    // The order is that of the menu's entries. The eighth place is filled just below, because the
    // exit confirmation returns a bool and the noting stubs return nothing.
    operations = {noting("insert"),  noting("search"),   noting("browse"), noting("update"),
                  noting("listing"), noting("creation"), noting("help"),   nullptr};
    operations.exitConfirmation = [this](Session&) {
      calls.push_back("exit");
      // Without this answer a test that ends with Esc would go back to the menu with no keys left.
      if (exitAnswers.empty()) return true;
      const bool answer = exitAnswers.front();
      exitAnswers.erase(exitAnswers.begin());
      return answer;
    };
  }

  MenuExit run() {
    const MenuExit exit = MainMenu(session, operations);
    // A key left over means that the menu ended too early or that a key was lost.
    EXPECT_TRUE(keys.exhausted());
    return exit;
  }

  MenuOperations operations;
  std::vector<std::string> calls;
  std::vector<bool> exitAnswers;  // what the exit confirmation answers, in turn; then true
};

TEST_F(MainMenuTest, MainScreenCellByCell) {
  keys.escape();
  run();
  ASSERT_EQ(keys.waits().size(), 1u);
  expectPicture(keys.waits().front(), kMainScreen, kMainScreenColours, kMainScreenLegend);
}

TEST_F(MainMenuTest, HelpLinesStartAtTheirColumns) {
  // Cursor down through all eight entries, then Esc.
  for (int i = 0; i < 8; ++i) keys.extended(keys::kDown);
  keys.escape();
  run();
  ASSERT_EQ(keys.waits().size(), 9u);
  // Both tables count columns from 1 and hold the first character of the text, in the order of the
  // entries.
  const int captionColumns[] = {36, 38, 38, 35, 37, 39, 39, 34};
  const int helpColumns[] = {22, 12, 18, 18, 13, 29, 34, 16};
  // \x85 is the accented letter as one code page byte. It has to be one byte, since the padding
  // below takes size() as the number of cells.
  const char* helpLines[] = {
      "Immette i nuovi records nell'archivio",
      "Estrae i records che soddisfono le condizioni di ricerca",
      "Visualizza singolarmente i records estratti",
      "Modifica o annulla un record gi\x85 memorizzato",
      "Stampa su video o su carta tutto o parte dell'archivio",
      "Crea un nuovo archivio",
      "Help in linea",
      "Esce dal programma e torna al sistema operativo",
  };
  for (int entry = 1; entry <= 8; ++entry) {
    // Cursor keys have a scan code and no character, so the prefix is a list of keys. For entry 1
    // it is empty, which gives the menu as first shown.
    const std::vector<Key> moves(static_cast<std::size_t>(entry - 1), Key::withScan(keys::kDown));
    const TextScreen& shown = screenAfter(keys, moves);
    const std::string help = helpLines[entry - 1];
    const int column = helpColumns[entry - 1];
    // The whole row is compared, so the remains of a longer help line would be noticed. For entry
    // 7 that is 33 blanks, 13 characters and 34 blanks, 80 in all.
    EXPECT_EQ(shown.rowText(22), std::string(static_cast<std::size_t>(column - 1), ' ') + help +
                                     std::string(80 - (column - 1) - help.size(), ' '))
        << "entry " << entry;
    const int row = 9 + entry;
    // A character here and a blank just before it fix the column where the caption starts. The
    // entries stand on rows 10 to 17, and column 29 is the first cell inside the menu's frame.
    EXPECT_NE(shown.cellCharacter(row, captionColumns[entry - 1]), ' ') << "entry " << entry;
    EXPECT_EQ(shown.cellCharacter(row, captionColumns[entry - 1] - 1), ' ') << "entry " << entry;
    EXPECT_EQ(shown.cellAttribute(row, 29), 0x70) << "entry " << entry;
  }
  // The ninth move wrapped back to the first entry.
  expectPicture(screenAfter(keys, std::vector<Key>(8, Key::withScan(keys::kDown))), kMainScreen,
                kMainScreenColours, kMainScreenLegend);
}

// The name also becomes part of the test's name, so it may contain only letters and digits.
struct DispatchCase {
  const char* name;
  const char* keys;
  std::vector<std::string> calls;
};
// GoogleTest finds this by its argument and prints the name in place of the raw bytes of the case.
void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.name; }

class MainMenuDispatch : public MainMenuTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(MainMenuDispatch, RunsTheChosenOperationAndComesBack) {
  keys.type(GetParam().keys);
  run();
  EXPECT_EQ(calls, GetParam().calls);
}

// Enter runs the highlighted entry and the final Esc ends the menu, which is why "exit" comes last
// in each list. In "2+\r" the 2 goes to entry 2, "+" to entry 3, and Enter runs browse. Creation
// is tested apart, because it does not come back to the menu.
INSTANTIATE_TEST_SUITE_P(
    Entries, MainMenuDispatch,
    ::testing::Values(DispatchCase{"Insertion", "I\r\x1B", {"insert", "exit"}},
                      DispatchCase{"Search", "R\r\x1B", {"search", "exit"}},
                      DispatchCase{"Browsing", "V\r\x1B", {"browse", "exit"}},
                      DispatchCase{"Update", "A\r\x1B", {"update", "exit"}},
                      DispatchCase{"Listing", "T\r\x1B", {"listing", "exit"}},
                      DispatchCase{"Help", "H\r\x1B", {"help", "exit"}},
                      DispatchCase{"Exit", "F\r", {"exit"}},
                      DispatchCase{"EscapeExits", "\x1B", {"exit"}},
                      // A letter only moves the highlight; digits and "+" move it too.
                      DispatchCase{"LetterOnlyMoves", "N\x1B", {"exit"}},
                      DispatchCase{"DigitAndPlusMove", "2+\r\x1B", {"browse", "exit"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MainMenuTest, EveryReturnRedrawsTheMenuFromScratchOnEntryOne) {
  // The first confirmation answers no and keeps the menu going; the second finds the list empty
  // and answers yes.
  exitAnswers = {false};
  keys.type("T\r");  // listing
  keys.type("F\r");  // exit confirmation, which answers "stay"
  keys.type("\x1B");
  EXPECT_EQ(run(), MenuExit::Confirmed);
  EXPECT_EQ(calls, (std::vector<std::string>{"listing", "exit", "exit"}));
  // One wait for each key: T, Enter, F, Enter, Esc.
  ASSERT_EQ(keys.waits().size(), 5u);
  expectPicture(screenAfter(keys, "T\r"), kMainScreen, kMainScreenColours, kMainScreenLegend);
  expectPicture(screenAfter(keys, "T\rF\r"), kMainScreen, kMainScreenColours, kMainScreenLegend);
  // The stub confirms without closing anything, and MainMenu leaves the files as they are.
  EXPECT_TRUE(session.archive.records.isOpen());
}

TEST_F(MainMenuTest, CreationClosesTheFilesForReEntry) {
  // No Esc follows: the creation itself ends MainMenu, and the caller has to open the archive
  // again.
  keys.type("N\r");
  EXPECT_EQ(run(), MenuExit::ReEntry);
  EXPECT_EQ(calls, (std::vector<std::string>{"creation"}));
  EXPECT_FALSE(session.archive.records.isOpen());
}

TEST_F(MainMenuTest, ColoursAreWhiteOnBlackWhenAnOperationStarts) {
  // The colours are checked inside the operation, so the list of calls must prove that it ran.
  operations.help = [this](Session& s) {
    EXPECT_EQ(s.screen().foreground(), 7);
    EXPECT_EQ(s.screen().background(), 0);
    calls.push_back("help");
  };
  keys.type("H\r\x1B");
  run();
  EXPECT_EQ(calls, (std::vector<std::string>{"help", "exit"}));
}

TEST_F(MainMenuTest, NameWithTrailingBlanksLooksTheSame) {
  session.archive.descriptor.name = "PROVA   ";
  keys.escape();
  run();
  expectPicture(keys.waits().front(), kMainScreen, kMainScreenColours, kMainScreenLegend);
}

// ReEntry reads the descriptor again after each creation: a creation that
// wrote a new archive shows its name, and many creations are a loop.
TEST_F(MainMenuTest, ReEntryReadsTheNewDescriptorAfterEachCreation) {
  // ReEntry opens the archive itself from the descriptor, so it starts with the files closed.
  closeArchive(session.archive);
  int creations = 0;
  operations.creation = [&](Session& s) {
    ++creations;
    // The names go from NUOVO1 to NUOVO9, then NUOVO0, and start again, so later creations name
    // archives that exist already. The hundredth gives 100 % 10 = 0, the name expected below.
    const std::string name = "NUOVO" + std::to_string(creations % 10);
    writeDescriptor(s.archive.directory, ArchiveDescriptor{name, 0, "", "ConfiguraPIC"});
  };
  constexpr int kCreations = 100;
  for (int i = 0; i < kCreations; ++i) keys.type("N\r");
  keys.escape();
  ReEntry(session, operations);
  EXPECT_EQ(creations, kCreations);
  EXPECT_EQ(keys.waits().back().rowText(3).substr(34, 6), "NUOVO0");
  EXPECT_EQ(session.archive.descriptor.name, "NUOVO0");
  EXPECT_TRUE(scratch.readFile("NUOVO0.MRF").empty());
}

}  // namespace
}  // namespace morfeta
