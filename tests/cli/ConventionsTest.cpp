// What a user of other command-line tools expects of this one: the short
// forms of --help and --version, a misused command line told in one line,
// a missing archive told with how to make one, and no option taken in
// silence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandRun.h"
#include "support/ScratchDirectory.h"

namespace morfeta::testing {
namespace {

TEST(Conventions, ShortFormsAnswerAsTheLongOnes) {
  for (const auto& [shortForm, longForm] :
       std::vector<std::pair<std::string, std::string>>{{"-h", "--help"}, {"-V", "--version"}}) {
    const CommandRun shortRun = runMorfeta({shortForm});
    const CommandRun longRun = runMorfeta({longForm});
    EXPECT_EQ(shortRun.status, 0) << shortForm;
    EXPECT_EQ(shortRun.out, longRun.out) << shortForm;
    EXPECT_EQ(shortRun.err, "") << shortForm;
  }
}

// The problem on one line, then the hint; not the whole usage.
TEST(Conventions, MisuseIsOneLineAndTheHint) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-x"}, "argomento non previsto: -x"},
      {{"--frobnicate=1"}, "argomento non previsto: --frobnicate"},
      {{"--count"}, "--count vale solo con --search"},
      {{"--search"}, "manca il valore di --search"},
      {{"--export", "--format", "xml"}, "formato sconosciuto: xml (text, csv o json)"},
      {{"-h", "--check"}, "-h va da solo"},
      {{"--version", "-V"}, "--version va da solo"},
      {{"a", "b"}, "una sola directory: b"},
  };
  for (const auto& [arguments, problem] : cases) {
    const CommandRun run = runMorfeta(arguments);
    EXPECT_EQ(run.status, 2) << problem;
    EXPECT_EQ(run.out, "") << problem;
    EXPECT_EQ(run.err, "morfeta: " + problem + "\nProva 'morfeta --help'.\n");
  }
}

// Every command that reads an archive, in a directory without one: failure
// 53, and the two ways to make the archive, spelt for that directory.
TEST(Conventions, MissingArchiveSaysHowToMakeOne) {
  ScratchDirectory empty;
  const std::string directory = empty.path().string();
  const std::string elsewhere = "morfeta: " + directory +
                                ": nessun archivio (DESCRIVE.MRF); si crea con 'morfeta -C " +
                                directory + "' a tutto schermo o con 'morfeta -C " + directory +
                                " --import FILE --name NOME'\n";
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"--search", "A"}, {"--export"}, {"--check"}}) {
    std::vector<std::string> arguments{"-C", directory};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const CommandRun run = runMorfeta(arguments);
    EXPECT_EQ(run.status, 2) << command[0];
    EXPECT_EQ(run.out, "") << command[0];
    EXPECT_EQ(run.err, "morfeta: errore 53: File non trovato\n" + elsewhere) << command[0];
  }
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST(Conventions, NameForAnArchiveThatExistsIsAWarning) {
  ScratchDirectory scratch;
  copyTrialArchive(scratch.path());
  const CommandRun run =
      runMorfeta({"-C", scratch.path().string(), "--import", "-", "--name", "LIBRI"}, "UNA NOTA\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "morfeta: --name LIBRI ignorato: l'archivio esiste già e si chiama RIVISTE\n");
  EXPECT_NE(run.out.find("Note aggiunte: 1"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace morfeta::testing
