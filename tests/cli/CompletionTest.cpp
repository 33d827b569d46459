// The shell completions in completion/, each run by its real shell: they
// offer every option that --help lists and no other, take a value after
// the options that want one, and complete names with blanks whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandRun.h"
#include "cli/HelpOptions.h"
#include "support/ScratchDirectory.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

fs::path completionFile(const std::string& name) {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "completion" / name;
}

bool installed(const std::string& shell) {
  return std::system(("command -v " + shell + " >/dev/null").c_str()) == 0;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// What one completion file makes of the options, as its shell reads it.
struct Offered {
  std::map<std::string, bool> options;  // each option, and whether it takes a value
  std::string file;
  std::string howToAdd;  // for the message of a missing option
};

// Bash: the words the function offers for "-", and whether it offers any
// option in place of a value after each option.
Offered bashOffers() {
  const std::string file = completionFile("morfeta.bash");
  const std::string complete =
      "source \"$1\"; compopt() { :; }; COMP_WORDS=(\"${@:2}\");"
      " COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _morfeta; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const auto offered = [&](const std::vector<std::string>& words) {
    std::vector<std::string> argv{"bash", "--norc", "--noprofile", "-c", complete, "bash", file};
    argv.insert(argv.end(), words.begin(), words.end());
    return linesOf(runProgram(argv).out);
  };
  Offered result{{},
                 "completion/morfeta.bash",
                 "add it to `options` in _morfeta, and when it takes a value a branch for it "
                 "in `case $prev`"};
  for (const std::string& option : offered({"morfeta", "-"})) {
    if (option.empty()) continue;
    const std::vector<std::string> after = offered({"morfeta", option, "-"});
    result.options[option] =
        after.empty() || !after.front().starts_with("-") || after == std::vector<std::string>{"-"};
  }
  return result;
}

// Zsh: the specifications the file gives _arguments, as zsh expands them
// ("(- *)"{-h,--help}"[...]" is two), with a stand-in _arguments that
// prints them. A value follows the description after a colon.
Offered zshOffers() {
  const std::string script = "_arguments() { printf '%s\\n' \"$@\" }; source \"$1\"";
  const CommandRun run =
      runProgram({"zsh", "-f", "-c", script, "zsh", completionFile("_morfeta").string()});
  Offered result{{},
                 "completion/_morfeta (zsh)",
                 "add a line '--option[description]' to _arguments, with ':value:' and its "
                 "completion after the ] when it takes a value"};
  for (std::string argument : linesOf(run.out)) {
    const std::size_t description = argument.find('[');
    if (description == std::string::npos) continue;  // _arguments' own flags, the directory
    if (argument.starts_with("(")) argument.erase(0, argument.find(')') + 1);
    if (argument.starts_with("*")) argument.erase(0, 1);
    const std::string name = argument.substr(0, argument.find_first_of("=["));
    result.options[name] = argument.find("]:") != std::string::npos;
  }
  return result;
}

// Fish keeps its history and settings under the home directory.
std::vector<std::string> fishHome(const fs::path& home) {
  return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
          "XDG_DATA_HOME=" + (home / ".local/share").string()};
}

// The candidates fish offers for the command line `line` typed in
// `directory`, without their descriptions.
std::set<std::string> fishCandidates(const fs::path& directory, const std::string& line) {
  const CommandRun run =
      runProgram({"fish", "--no-config", "-c", "cd $argv[1]; source $argv[2]; complete -C $argv[3]",
                  directory.string(), completionFile("morfeta.fish").string(), line},
                 "", fishHome(directory));
  std::set<std::string> candidates;
  for (const std::string& candidate : linesOf(run.out)) {
    candidates.insert(candidate.substr(0, candidate.find('\t')));
  }
  return candidates;
}

// Fish: the completions the file defines, as fish lists them back; a value
// is what an exclusive, file or required-parameter completion takes.
Offered fishOffers(const fs::path& home) {
  const CommandRun run =
      runProgram({"fish", "--no-config", "-c", "source $argv[1]; complete -c morfeta",
                  completionFile("morfeta.fish").string()},
                 "", fishHome(home));
  Offered result{{},
                 "completion/morfeta.fish",
                 "add 'complete -c morfeta -l option -d description', with -x (and -a VALUES) "
                 "when it takes a value"};
  for (const std::string& line : linesOf(run.out)) {
    const std::vector<std::string> words = wordsOf(line);
    const bool takesValue = line.find("--exclusive") != std::string::npos ||
                            line.find("--require-parameter") != std::string::npos ||
                            line.find("--force-files") != std::string::npos;
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
      if (words[k] == "-l") result.options["--" + words[k + 1]] = takesValue;
      if (words[k] == "-s") result.options["-" + words[k + 1]] = takesValue;
    }
  }
  return result;
}

void expectInStepWithHelp(const Offered& offered) {
  const std::map<std::string, bool> help = helpOptions();
  ASSERT_FALSE(help.empty());
  for (const auto& [option, takesValue] : help) {
    const auto found = offered.options.find(option);
    if (found == offered.options.end()) {
      ADD_FAILURE() << "morfeta --help lists " << option << ", which " << offered.file
                    << " does not complete: " << offered.howToAdd;
    } else if (found->second != takesValue) {
      ADD_FAILURE() << offered.file << ": " << option
                    << (takesValue ? " takes a value (--help shows one), but the completion "
                                     "offers options after it"
                                   : " takes no value, but the completion waits for one");
    }
  }
  for (const auto& [option, takesValue] : offered.options) {
    if (!help.contains(option)) {
      ADD_FAILURE() << offered.file << " completes " << option
                    << ", which morfeta --help does not list";
    }
  }
}

TEST(Completion, BashOffersTheOptionsOfHelp) { expectInStepWithHelp(bashOffers()); }

TEST(Completion, ZshOffersTheOptionsOfHelp) {
  if (!installed("zsh")) GTEST_SKIP() << "zsh is not installed (scripts/install-deps)";
  expectInStepWithHelp(zshOffers());
}

TEST(Completion, FishOffersTheOptionsOfHelp) {
  if (!installed("fish")) GTEST_SKIP() << "fish is not installed (scripts/install-deps)";
  ScratchDirectory home;
  expectInStepWithHelp(fishOffers(home.path()));
}

// A directory with names that a shell splits: "my notes.txt" beside the
// directory "dir one" and the file "dir file.txt", which -C must pass over.
void writeNamesWithBlanks(const fs::path& directory) {
  fs::create_directory(directory / "dir one");
  for (const char* name : {"my notes.txt", "dir file.txt"}) {
    std::ofstream(directory / name).flush();
  }
}

struct Typed {
  std::string typed;
  std::string completed;  // the line after Tab
};

const std::vector<Typed> kTypedCases = {
    {"morfeta --import my\\ ", "morfeta --import my\\ notes.txt "},
    {"morfeta --import \"my n", "morfeta --import \"my notes.txt\" "},
    {"morfeta --import dir\\ f", "morfeta --import dir\\ file.txt "},
    {"morfeta -C dir\\ ", "morfeta -C dir\\ one/"},
    {"morfeta dir\\ ", "morfeta dir\\ one/"},
    {"morfeta --format=c", "morfeta --format=csv "},
    {"morfeta --format j", "morfeta --format json "},
    {"morfeta --che", "morfeta --check "},
};

std::string trimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Types each case at the shell's prompt "$ ", presses Tab, reads the line
// back, and clears it for the next.
void expectTypedCasesComplete(Tmux& term) {
  const auto promptLine = [&](const std::string& text) {
    return term.waitUntil([&](const std::vector<std::string>& rows) {
      const std::string expected = trimmedRight("$ " + text);
      for (const std::string& row : rows) {
        if (trimmedRight(row) == expected) return true;
      }
      return false;
    });
  };
  ASSERT_TRUE(promptLine("")) << term.dump();
  for (const Typed& typed : kTypedCases) {
    term.type(typed.typed);
    term.press("Tab");
    EXPECT_TRUE(promptLine(typed.completed)) << typed.typed << "\n" << term.dump();
    term.press("C-u");
    term.type("clear");
    term.press("Enter");
    ASSERT_TRUE(term.waitUntil([](const std::vector<std::string>& rows) {
      return trimmedRight(rows[0]) == "$" && trimmedRight(rows[1]).empty();
    })) << term.dump();
  }
}

Tmux::Options shellAt(const fs::path& home, const std::string& shell,
                      std::vector<std::string> arguments) {
  Tmux::Options options;
  options.program = shell;
  options.arguments = std::move(arguments);
  options.environment = {
      {"HOME", home.string()}, {"INPUTRC", "/dev/null"}, {"EDITOR", ""}, {"VISUAL", ""}};
  return options;
}

TEST(Completion, BashCompletesNamesWithBlanksWhole) {
  ScratchDirectory scratch;
  writeNamesWithBlanks(scratch.path());
  Tmux term(scratch.path(), shellAt(scratch.path(), "bash", {"--norc", "--noprofile", "-i"}));
  term.type("PS1='$ '; source '" + completionFile("morfeta.bash").string() + "'; clear");
  term.press("Enter");
  expectTypedCasesComplete(term);
}

TEST(Completion, ZshCompletesNamesWithBlanksWhole) {
  if (!installed("zsh")) GTEST_SKIP() << "zsh is not installed (scripts/install-deps)";
  ScratchDirectory scratch;
  writeNamesWithBlanks(scratch.path());
  Tmux term(scratch.path(), shellAt(scratch.path(), "zsh", {"-f"}));
  term.type("PS1='$ '; bindkey -e; fpath=('" + completionFile("").string() +
            "' $fpath); autoload -Uz compinit; compinit -u -D; clear");
  term.press("Enter");
  expectTypedCasesComplete(term);
}

// Fish inserts a candidate with its own quoting; what matters is that each
// name is one candidate.
TEST(Completion, FishOffersNamesWithBlanksWhole) {
  if (!installed("fish")) GTEST_SKIP() << "fish is not installed (scripts/install-deps)";
  ScratchDirectory scratch;
  writeNamesWithBlanks(scratch.path());
  const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
      {"morfeta --import my", {"my notes.txt"}},
      {"morfeta --import dir", {"dir file.txt", "dir one/"}},
      {"morfeta -C dir", {"dir one/"}},
      {"morfeta dir", {"dir one/"}},
      {"morfeta --format=c", {"--format=csv"}},
      {"morfeta --format j", {"json"}},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(fishCandidates(scratch.path(), line), expected) << line;
  }
}

// After --append N and --set N comes a note's text: nothing to complete,
// not the directories of the directory argument.
TEST(Completion, NothingForTheTextOfANote) {
  ScratchDirectory scratch;
  writeNamesWithBlanks(scratch.path());
  for (const char* option : {"--append", "--set"}) {
    const std::string bash =
        "cd \"$1\" && source \"$2\"; compopt() { echo \"compopt $*\"; };"
        " COMP_WORDS=(morfeta \"$3\" 3 dir); COMP_CWORD=3; _morfeta; printf '%s\\n' "
        "\"${COMPREPLY[@]}\"";
    EXPECT_EQ(runProgram({"bash", "--norc", "--noprofile", "-c", bash, "bash",
                          scratch.path().string(), completionFile("morfeta.bash").string(), option})
                  .out,
              "\n")
        << option;
    if (!installed("fish")) continue;
    EXPECT_TRUE(fishCandidates(scratch.path(), std::string("morfeta ") + option + " 3 dir").empty())
        << option;
  }
}

}  // namespace
}  // namespace morfeta::testing
