/*
 * Drives the real program in a terminal, sending keys and waiting for screen text before each next
 * step. One test starts in an empty directory and creates an archive; the other starts two runs on
 * a prepared archive and expects the second to fail. Both compare the files on disk byte for byte
 * and end by leaving a running program normally.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Returns void because ASSERT_TRUE needs it; a failed wait leaves only this helper, so both tests
// call it last.
void leaveThroughConfermo(Tmux& term) {
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.type("C");
  ASSERT_TRUE(term.waitFor("E' confermata l'intenzione di abbandonare il programma"))
      << term.dump();
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
}

TEST(ArchiveEndToEnd, FromAnEmptyDirectoryThroughRecoveryAndCreationToTheMainScreen) {
  ScratchDirectory scratch;
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.press("Space");

  ASSERT_TRUE(term.waitFor("Manca l'archivio !")) << term.dump();
  // The blanks fix the column and the full 80-character row: 28 + 18 + 34.
  EXPECT_EQ(term.row(1), blanks(28) + "Manca l'archivio !" + blanks(34)) << term.dump();
  ASSERT_TRUE(term.waitFor("Creo un nuovo archivio ? ")) << term.dump();
  EXPECT_EQ(term.row(2), blanks(28) + "Creo un nuovo archivio ? " + blanks(27)) << term.dump();

  // A retry while the archive is still missing comes back to the question.
  term.type("n");
  ASSERT_TRUE(term.waitFor("Manca l'archivio !")) << term.dump();
  ASSERT_TRUE(term.waitFor("Creo un nuovo archivio ? ")) << term.dump();

  term.type("s");
  ASSERT_TRUE(term.waitFor("FORMAZIONE ARCHIVIO")) << term.dump();
  EXPECT_EQ(term.row(2), blanks(29) + "FORMAZIONE ARCHIVIO" + blanks(32)) << term.dump();
  term.type("Libri");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Path  es. A:\\     : ? ")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Devo procedere ? ")) << term.dump();
  EXPECT_EQ(term.row(9).substr(0, 12), "    ATTENTO:") << term.dump();
  term.type("s");

  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  EXPECT_EQ(term.row(3), blanks(34) + "Libri" + blanks(41)) << term.dump();
  // The name is padded to eight characters, the count is 0, and the path line is empty because
  // only Enter answered that question.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "Libri   \r\n 0 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "Libri.MRF"));
  EXPECT_EQ(scratch.readFile("Libri.MRF"), "");

  leaveThroughConfermo(term);
}

TEST(ArchiveEndToEnd, ASecondRunOnTheSameArchiveIsRefused) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "PROVA   \r\n 1 \r\n\r\nConfiguraPIC\r\n");
  scratch.writeFile("PROVA.MRF", storedRecord("UNA NOTA"));
  Tmux first(scratch.path());
  ASSERT_TRUE(first.waitFor("Ortavi")) << first.dump();
  first.press("Space");
  // The first run must have reached its main screen before the second starts, or either could be
  // the one refused.
  ASSERT_TRUE(first.waitFor("by Ortavi")) << first.dump();

  Tmux second(scratch.path());
  ASSERT_TRUE(second.waitFor("Ortavi")) << second.dump();
  second.press("Space");
  const auto status = second.waitForExit();
  ASSERT_TRUE(status.has_value()) << second.dump();
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(second.waitFor(" 70 ")) << second.dump();
  EXPECT_TRUE(second.waitFor("Permesso negato")) << second.dump();

  // Compared while the first run is still open, so neither run may have altered the files by then.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA   \r\n 1 \r\n\r\nConfiguraPIC\r\n");
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), storedRecord("UNA NOTA"));
  leaveThroughConfermo(first);
}

}  // namespace
}  // namespace morfeta::testing
