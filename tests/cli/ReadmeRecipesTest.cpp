// The README's recipes beside other tools, run as written: each line of
// its section "With other tools" that starts with a "$ " prompt is run by
// the shell, in a home directory that holds a copy of the trial archive in
// ~/riviste, and what it prints must be the lines that follow it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandRun.h"
#include "support/ScratchDirectory.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

struct Recipe {
  std::string command;
  std::string output;  // the lines after the command, each with its line end
};

// The prompted lines of the section's indented blocks, with their output.
std::vector<Recipe> readmeRecipes() {
  std::ifstream readme(fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
  std::vector<Recipe> recipes;
  bool inSection = false;
  bool afterCommand = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("#")) {
      inSection = line == "### With other tools";
      continue;
    }
    if (!inSection) continue;
    if (!line.starts_with("    ")) {
      afterCommand = false;
    } else if (line.starts_with("    $ ")) {
      recipes.push_back({line.substr(6), ""});
      afterCommand = true;
    } else if (afterCommand) {
      recipes.back().output += line.substr(4) + "\n";
    }
  }
  return recipes;
}

TEST(ReadmeRecipes, PrintWhatTheReadmeShows) {
  for (const char* tool : {"fzf", "jq", "sqlite3", "rg"}) {
    if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
    }
  }
  const std::vector<Recipe> recipes = readmeRecipes();
  ASSERT_GE(recipes.size(), 5u) << "README.md: no section \"### With other tools\"";

  ScratchDirectory home;
  fs::create_directory(home.path() / "riviste");
  copyTrialArchive(home.path() / "riviste");
  const std::string binaryDirectory = fs::path(std::getenv("MORFETA_BINARY")).parent_path();
  const std::vector<std::string> environment = {"HOME=" + home.path().string(),
                                                "PATH=" + binaryDirectory + ":/usr/bin:/bin",
                                                "LC_ALL=C.UTF-8"};
  for (const Recipe& recipe : recipes) {
    const CommandRun run =
        runProgram({"sh", "-c", "cd && { " + recipe.command + "\n} 2>&1"}, "", environment);
    EXPECT_EQ(run.out, recipe.output) << "$ " << recipe.command;
  }
}

}  // namespace
}  // namespace morfeta::testing
