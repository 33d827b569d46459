/*
 * Runs the program in a terminal against a five-record archive and checks, row by row, what the
 * search shows. One session carries three searches in a row, so each step depends on the screen
 * and the result left by the one before. Text is typed only after a wait has seen the expected
 * screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The first row whose text begins with `start`; 0 if none.
int rowStarting(const Tmux& term, const std::string& start) {
  for (int row = 1; row <= 25; ++row) {
    if (term.row(row).starts_with(start)) return row;
  }
  return 0;
}

TEST(SearchEndToEnd, SearchesTheArchiveThenWithinTheResultAndBackToTheMenu) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 5 \r\n\r\nConfiguraPIC");
  // Padding to 71 characters puts the "@" in the 72nd, which joins this record to the next:
  // records 4 and 5 count as one note.
  std::string continued = "PORTATILE CON SCHERMO A CRISTALLI LIQUIDI";
  continued.resize(71, ' ');
  continued += "@";
  scratch.writeFile("PROVA.MRF", storedRecord("OLIVETTI M24 PORTATILE") +
                                     storedRecord("IBM PC AT 80386") +
                                     storedRecord("OLIVETTI M380 80386") + storedRecord(continued) +
                                     storedRecord("TOSHIBA T1000 CITT\x85"));
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("Ricerca")) << term.dump();
  term.press("Down");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("RICERCA")) << term.dump();
  // Expected rows are padded to all 80 columns (32 + 7 + 41 here), so stray text beside the title
  // fails too.
  EXPECT_EQ(term.row(2), blanks(32) + "RICERCA" + blanks(41));
  EXPECT_EQ(term.row(4), blanks(14) + "-AND-     -OR-     NOT-     ALM-     #      @" + blanks(21));
  EXPECT_TRUE(term.row(6).starts_with("? ? \u25BA")) << term.dump();

  term.type("portatil");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Records trovati n. 2")) << term.dump();
  EXPECT_EQ(term.row(6).substr(0, 14), "? ?  portatil ");
  EXPECT_EQ(term.row(8), "0001 OLIVETTI M24 PORTATILE" + blanks(53)) << term.dump();
  // The continued note: its number alone, then both records.
  EXPECT_EQ(term.row(10), "0005" + blanks(76)) << term.dump();
  EXPECT_TRUE(term.row(11).starts_with("PORTATILE CON SCHERMO")) << term.dump();
  EXPECT_EQ(term.row(11).substr(71, 1), "@");
  EXPECT_TRUE(term.row(13).starts_with("TOSHIBA T1000 CITT\u00E0")) << term.dump();
  EXPECT_EQ(term.row(15), blanks(24) + "Records trovati n. 2 " + blanks(35)) << term.dump();
  // The vector counts from 0, so this is screen row 18, where the next question opens below the
  // count.
  ASSERT_TRUE(term.waitUntil([](const std::vector<std::string>& rows) {
    return rows[17].starts_with("? ? \u25BA");
  })) << term.dump();

  // Only record 5 holds this word, yet the note is shown from its first record.
  term.type("#citt\u00E0");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Records trovati n. 1")) << term.dump();
  const int found = rowStarting(term, "0002");
  ASSERT_GT(found, 0) << term.dump();
  EXPECT_TRUE(term.row(found + 1).starts_with("0005 PORTATILE CON SCHERMO")) << term.dump();

  // Record 1 lacks 80386 and record 2 lacks OLIVETTI, leaving record 3, which the first search had
  // not found.
  term.type("olivetti-and-80386");
  term.press("Enter");
  // Awaited before the count, because the previous search also reported 1.
  ASSERT_TRUE(term.waitFor("0003 OLIVETTI M380 80386")) << term.dump();
  ASSERT_TRUE(term.waitFor("Records trovati n. 1")) << term.dump();

  // The empty answer goes back to the main menu.
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Inserimento")) << term.dump();
}

}  // namespace
}  // namespace morfeta::testing
