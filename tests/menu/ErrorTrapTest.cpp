/*
 * Runs small bodies, and twice the real StartUp, inside ErrorTrap and checks the ProgramEnd it
 * returns together with what is left on the fixture's screen. A Failure or std::bad_alloc thrown
 * by the body becomes a non-zero status and two report lines, ProgramInterrupted becomes a status
 * without a report, and a run that returns gives status 0 and the goodbye. The keys are a script,
 * so they have to be queued before ErrorTrap is called.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <string>

#include "archive/OpenArchive.h"
#include "base/Failure.h"
#include "console/TerminalBackend.h"
#include "menu/ErrorTrap.h"
#include "menu/StartUp.h"
#include "support/ScreenAfter.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::SessionFixture;

class ErrorTrapTest : public SessionFixture {};

TEST_F(ErrorTrapTest, FailureIsReportedAtTheCursorAndEndsTheProgram) {
  const Failure failure(failures::kDeviceTimeout, "listing printer");
  const ProgramEnd end = ErrorTrap(session, [&](Session& s) {
    s.screen().setColours(7, 0);
    s.screen().clear();
    s.screen().locate(10, 1);
    throw failure;
  });

  EXPECT_NE(end.status, 0);
  EXPECT_TRUE(end.goodbye.empty());
  // The number and its two blanks are padded to 14 characters before " 0 ": " 24 " takes 4 and 10
  // blanks follow, while the one-digit " 7 " of the next test takes 3 and 11 follow.
  const std::string first = " 24 " + std::string(10, ' ') + " 0 ";
  const std::string second =
      "Timeout di periferica nel modulo MORFETA  all'indirizzo " + failure.codeLocation();
  ASSERT_EQ(end.report, (std::vector<std::string>{first, second}));
  EXPECT_EQ(screen.rowText(10), first + std::string(80 - first.size(), ' '));
  EXPECT_EQ(screen.rowText(11), second + std::string(80 - second.size(), ' '));
  EXPECT_EQ(screen.cellAttribute(11, 1), 0x07);
  // The report began on row 10, where the body had left the cursor, and each of its two lines ends
  // with a line end.
  EXPECT_EQ(screen.row(), 12);
}

TEST_F(ErrorTrapTest, ReportLinesForEveryFailure) {
  struct Case {
    int number;
    std::string start;
  };
  const Case cases[] = {
      {7, " 7 " + std::string(11, ' ') + " 0 "},
      {68, " 68 " + std::string(10, ' ') + " 0 "},
      {75, " 75 " + std::string(10, ' ') + " 0 "},
  };
  for (const Case& c : cases) {
    const Failure failure(c.number, "site");
    // One session serves all the cases, so the trap must be able to report again after an earlier
    // failure.
    const ProgramEnd end = ErrorTrap(session, [&](Session&) { throw failure; });
    ASSERT_EQ(end.report.size(), 2u);
    EXPECT_EQ(end.report[0], c.start);
    EXPECT_EQ(end.report[1], std::string(failureText(c.number)) +
                                 " nel modulo MORFETA  all'indirizzo " + failure.codeLocation());
  }
}

// The screen shows only the two report lines; the detail follows them on
// the standard error, where nothing of a file name or of a spooler's
// message may act on the terminal.
TEST_F(ErrorTrapTest, TheDetailLineNamesTheFileWithItsControlsMadeHarmless) {
  struct Case {
    const char* name;
    std::string detail;
    std::string line;
  };
  // Each control becomes one '?', counted by character and not by byte: C2 9B is a single UTF-8
  // control and gives one '?', while C3 A0, the accented letter, is kept. That literal is split
  // after \x9B because the digits 31 would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"no detail", "", ""},
      {"file and reason", "DATI/PROVA.MRF: No such file or directory",
       "morfeta: DATI/PROVA.MRF: No such file or directory"},
      {"accents stay", "citt\u00E0.MRF: archivio in uso",
       "morfeta: citt\u00E0.MRF: archivio in uso"},
      {"escape, line end and delete", "A\x1B[2J\nB\x7F: x", "morfeta: A?[2J?B?: x"},
      {"a control of the upper half",
       "A\xC2\x9B"
       "31mB: x",
       "morfeta: A?31mB: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramEnd end = ErrorTrap(
        session, [&](Session&) { throw Failure(failures::kPathNotFound, "site", c.detail); });
    EXPECT_EQ(end.reportDetail, c.line);
    // The detail never adds a third line to the report itself.
    EXPECT_EQ(end.report.size(), 2u);
  }
}

TEST_F(ErrorTrapTest, LongReportWrapsOnTheScreen) {
  const Failure failure(failures::kPathFileAccessError, "record file");
  const ProgramEnd end = ErrorTrap(session, [&](Session& s) {
    s.screen().clear();
    throw failure;
  });
  const std::string& text = end.report[1];
  // Must stop the test when it fails: with a shorter text, substr(80) below would throw and size()
  // - 80 would wrap round. A text of 95 characters, for example, fills row 2 and leaves 15 for row
  // 3.
  ASSERT_GT(text.size(), 80u);
  EXPECT_EQ(screen.rowText(2), text.substr(0, 80));
  EXPECT_EQ(screen.rowText(3).substr(0, text.size() - 80), text.substr(80));
}

TEST_F(ErrorTrapTest, OutOfMemoryIsFailureSeven) {
  const ProgramEnd end = ErrorTrap(session, [](Session&) { throw std::bad_alloc(); });
  EXPECT_NE(end.status, 0);
  ASSERT_EQ(end.report.size(), 2u);
  EXPECT_EQ(end.report[0].substr(0, 3), " 7 ");
  // Compared by its beginning, since the location at the end of the line is not known here.
  EXPECT_EQ(end.report[1].substr(0, 21), "Memoria esaurita nel ");
}

TEST_F(ErrorTrapTest, InterruptedProgramEndsQuietly) {
  // The status is 128 plus the signal number, as shells report it: SIGTERM is 15, so 143. The 0
  // below has no signal of its own and takes SIGHUP's, 129.
  const ProgramEnd term = ErrorTrap(session, [](Session&) { throw ProgramInterrupted(SIGTERM); });
  EXPECT_EQ(term.status, 128 + SIGTERM);
  EXPECT_TRUE(term.report.empty());
  EXPECT_TRUE(term.goodbye.empty());
  // A terminal that went away counts as a hang-up.
  const ProgramEnd gone = ErrorTrap(session, [](Session&) { throw ProgramInterrupted(0); });
  EXPECT_EQ(gone.status, 128 + SIGHUP);
}

TEST_F(ErrorTrapTest, WholeRunFromCreditsToGoodbye) {
  makeArchive({"UNA NOTA"});
  closeArchive(session.archive);
  keys.idle(3).type("2");  // ends the credits in their fourth pause; must not reach the menu
  keys.escape();           // main menu: exit confirmation
  keys.type("2\r");        // "Confermo"

  const ProgramEnd end = ErrorTrap(session, StartUp);

  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.goodbye, (std::vector<std::string>{"Grazie ed arrivederci"}));
  EXPECT_TRUE(end.report.empty());
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(clock.sleeps(), 3);
  // One wait for Esc in the menu and two in the box, for "2" and Enter. The credits look for a key
  // between pauses instead of waiting, so front() is the menu.
  ASSERT_EQ(keys.waits().size(), 3u);
  // Had the "2" of the credits reached the menu, the highlight would be on entry 2 and row 10
  // would not be 0x70. The prefix given to screenAfter still counts that "2", since it covers the
  // typed keys from the start.
  const TextScreen& menu = keys.waits().front();
  EXPECT_EQ(menu.rowText(3).substr(34, 5), "PROVA");
  EXPECT_EQ(menu.cellAttribute(10, 29), 0x70);  // entry 1 highlighted
  EXPECT_EQ(screenAfter(keys, "2\x1B").rowText(18).substr(57, 5), "Resta");
  EXPECT_EQ(screen.rowText(7).substr(14, 21), "Grazie ed arrivederci");
}

TEST_F(ErrorTrapTest, FailureDuringTheRunIsReported) {
  // A descriptor that ends before its four items.
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 0 \r\n");
  keys.enter();  // skips the credits
  const ProgramEnd end = ErrorTrap(session, StartUp);
  EXPECT_NE(end.status, 0);
  ASSERT_EQ(end.report.size(), 2u);
  EXPECT_EQ(end.report[0].substr(0, 4), " 62 ");
  EXPECT_EQ(end.report[1].substr(0, 28), "Input oltre la fine del file");
}

}  // namespace
}  // namespace morfeta
