// Faults of a running archive: its record file removed under it, and the
// leftovers of a killed run; and a paste of ten thousand keys into a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

bool anyRowStarts(const std::vector<std::string>& rows, const std::string& start) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.starts_with(start); });
}

// The record file's directory removed while the program runs: the open
// record file is then a deleted file, and a note written to it is gone
// although its confirmation was shown and the count raised. The write must
// fail with 76 instead, the count staying at the notes really stored.
TEST(FaultOpenEndToEnd, ARecordDirectoryRemovedWhileRunningIsFailure76) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path() / "DATI");
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 1 \r\nDATI/\r\nConfiguraPIC\r\n");
  scratch.writeFile("DATI/PROVA.MRF", storedRecord("ALFA"));
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x\r");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  term.type("uno\rs");
  ASSERT_TRUE(term.waitUntil([](const std::vector<std::string>& rows) {
    return anyRowStarts(rows, "0003 \u25BA");
  })) << term.dump();

  fs::remove_all(scratch.path() / "DATI");
  term.type("due\rs");
  const auto status = term.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the note went to a deleted file" << term.dump();
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(term.waitFor("Percorso di ricerca non trovato nel modulo MORFETA")) << term.dump();
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA\r\n 2 \r\nDATI/\r\nConfiguraPIC\r\n");
}

// Ten thousand keys pasted into the search prompt reach the line editor
// whole and in order: a single lost or moved Backspace would change the
// expression. Keys that arrive while a scan runs belong to the scan (it
// takes them and looks only for Esc), so the paste ends with the Enter.
TEST(FaultOpenEndToEnd, TenThousandPastedKeysAllReachTheSearchInOrder) {
  ScratchDirectory scratch;
  constexpr std::size_t kNotes = 1000;
  std::string records;
  for (std::size_t n = 1; n <= kNotes; ++n) {
    records += storedRecord("K" + fourDigitNumber(n) + " NOTA DI PROVA");
  }
  scratch.writeFile("DESCRIVE.MRF",
                    "PROVA\r\n " + std::to_string(kNotes) + " \r\n\r\nConfiguraPIC\r\n");
  scratch.writeFile("PROVA.MRF", records);
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x");
  ASSERT_TRUE(term.waitFor("Immette i nuovi")) << term.dump();
  term.type("r\r");
  ASSERT_TRUE(term.waitFor("RICERCA")) << term.dump();

  std::string paste;
  for (std::size_t i = 0; paste.size() < 9990; ++i) {
    paste += static_cast<char>('a' + i % 26);
    paste += '\b';
  }
  paste += "k0737\r";
  term.paste(paste);
  const std::string answer = "0737 K0737 NOTA DI PROVA";
  EXPECT_TRUE(term.waitUntil(
      [&](const std::vector<std::string>& rows) {
        for (std::size_t r = 0; r + 2 < rows.size(); ++r) {
          if (rows[r].starts_with(answer) &&
              rows[r + 2].starts_with(blanks(24) + "Records trovati n. 1 ")) {
            return true;
          }
        }
        return false;
      },
      milliseconds(10000)))
      << term.dump();
  term.type("\r");
  EXPECT_TRUE(term.waitFor("Immette i nuovi"))
      << "the program answers after the paste" << term.dump();
}

// A run killed while it replaces the descriptor leaves its temporary file
// (DESCRIVE.MRF.new-<process>-<attempt>) beside the archive; about one kill
// in four during an insertion does. Nothing ever removes them, so they pile
// up. The next run, which holds the archive's lock, can tell they are
// stale and remove them.
TEST(FaultOpenEndToEnd, ADescriptorTemporaryLeftByAKilledRunIsRemoved) {
  ScratchDirectory scratch;
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 1 \r\n\r\nConfiguraPIC\r\n");
  scratch.writeFile("PROVA.MRF", storedRecord("ALFA"));
  // As a killed run leaves it: the new descriptor written, not yet renamed.
  scratch.writeFile("DESCRIVE.MRF.new-99999-0", "PROVA\r\n 2 \r\n\r\nConfiguraPIC\r\n");
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x\r");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  term.type("uno\rs");
  ASSERT_TRUE(term.waitUntil([](const std::vector<std::string>& rows) {
    return anyRowStarts(rows, "0003 \u25BA");
  })) << term.dump();
  term.type("\r");
  ASSERT_TRUE(term.waitFor("Immette i nuovi")) << term.dump();
  EXPECT_FALSE(fs::exists(scratch.path() / "DESCRIVE.MRF.new-99999-0"));
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), "PROVA\r\n 2 \r\n\r\nConfiguraPIC\r\n");
}

}  // namespace
}  // namespace morfeta::testing
