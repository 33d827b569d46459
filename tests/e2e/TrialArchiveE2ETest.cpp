// The first session a new user has: the real binary on a copy of the trial
// archive, the help page's example searches typed as the help page gives
// them, a browse of the result, and the way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ArchiveFiles.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

const std::filesystem::path kTrialDirectory =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";

TEST(TrialArchiveEndToEnd, HelpPageSearchesThenBrowsingThenGoodbye) {
  ScratchDirectory scratch;
  for (const char* name : {"DESCRIVE.MRF", "RIVISTE.MRF"}) {
    std::filesystem::copy_file(kTrialDirectory / name, scratch.path() / name);
  }
  Tmux term(scratch.path());
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  EXPECT_EQ(term.row(3).substr(34, 7), "RIVISTE");

  term.type("r");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("RICERCA")) << term.dump();
  term.type("OLIVETTI-AND-80386");
  term.press("Enter");
  EXPECT_TRUE(term.waitFor("Records trovati n. 7 ")) << term.dump();
  term.type("PORTATIL-OR-TRASPORTABIL");
  term.press("Enter");
  EXPECT_TRUE(term.waitFor("Records trovati n. 14 ")) << term.dump();
  term.type("#NOT-OLIVETTI");
  term.press("Enter");
  EXPECT_TRUE(term.waitFor("Records trovati n. 10 ")) << term.dump();
  term.type("programmazione assistita");
  term.press("Enter");
  EXPECT_TRUE(term.waitFor("Records trovati n. 4 ")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Inserimento")) << term.dump();

  term.type("v");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("VISIONE")) << term.dump();
  EXPECT_TRUE(term.waitFor("0008 PROGRAMMAZIONE ASSISTITA DAL CALCOLATORE")) << term.dump();
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Inserimento")) << term.dump();

  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.press("Down");
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
  // A session that only searched leaves the archive as it was.
  EXPECT_EQ(scratch.readFile("RIVISTE.MRF").size(), 300u * 74u);
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"),
            std::string("RIVISTE\r\n 300 \r\n\r\nConfiguraPIC\r\n"));
}

}  // namespace
}  // namespace morfeta::testing
