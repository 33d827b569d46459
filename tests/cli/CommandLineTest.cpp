// The arguments: what they ask for, what they refuse, and the help text
// that lists them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/CommandRun.h"
#include "cli/HelpOptions.h"

namespace morfeta {
namespace {

// One CommandLine is assigned anew from each parse, so no option carries over from one case to the
// next. The words given are the arguments alone, without the program's name.
TEST(CommandLine, ReadsEachCommandWithItsOptions) {
  CommandLine line = parseCommandLine({});
  EXPECT_EQ(line.action, Action::FullScreen);
  EXPECT_EQ(line.directory, ".");

  // A value may be the next word or follow an equals sign. Repeated searches add up in the order
  // given, here "A" and then "#B".
  line = parseCommandLine({"-C", "dir", "--search", "A", "--search=#B", "--count"});
  EXPECT_EQ(line.action, Action::Search);
  EXPECT_EQ(line.directory, "dir");
  EXPECT_EQ(line.searches, (std::vector<std::string>{"A", "#B"}));
  EXPECT_TRUE(line.countOnly);

  line = parseCommandLine({"--export", "dir", "--format=json", "--all"});
  EXPECT_EQ(line.action, Action::Export);
  EXPECT_EQ(line.format, NoteFormat::Json);
  EXPECT_TRUE(line.all);

  // A lone "-" is a value here, kept as the import source, not refused as an unknown option.
  line = parseCommandLine({"--import", "-", "--format", "csv", "--name", "LIBRI", "--skip-bad"});
  EXPECT_EQ(line.action, Action::Import);
  EXPECT_EQ(line.importSource, "-");
  EXPECT_EQ(line.name, "LIBRI");
  EXPECT_TRUE(line.skipBad);

  // The option takes two words, 12 and the text, and then parsing goes on as usual: -C and -q
  // after them still count as options.
  line = parseCommandLine({"--append", "12", "--nuovo testo", "-C", "dir", "-q"});
  EXPECT_EQ(line.action, Action::Append);
  EXPECT_EQ(line.noteNumber, 12);
  EXPECT_EQ(line.noteText, "--nuovo testo") << "the text is taken whatever it looks like";
  EXPECT_TRUE(line.quiet);

  // The delimiter is kept as a single character, and it goes with the csv format: the same import
  // without --format=csv is among the refusals below.
  line = parseCommandLine({"--import", "-", "--restore", "--format=csv", "--delimiter", ";"});
  EXPECT_TRUE(line.restore);
  EXPECT_EQ(line.delimiter, ';');

  // The note's number after --history is optional: a word of digits only.
  line = parseCommandLine({"--history", "12", "--format", "json"});
  EXPECT_EQ(line.action, Action::History);
  EXPECT_EQ(line.noteNumber, 12);
  line = parseCommandLine({"--history", "dir"});
  // "dir" is not a number, so it is left to be the directory and noteNumber stays 0. That 0 can
  // only mean that no note was named, since "--history 0" is refused.
  EXPECT_EQ(line.noteNumber, 0);
  EXPECT_EQ(line.directory, "dir");
  EXPECT_EQ(parseCommandLine({"--history", "--forget-before", "2026-01-01"}).forgetBefore,
            "2026-01-01");
  EXPECT_EQ(parseCommandLine({"--undo", "dir"}).action, Action::Undo);

  // After "--" a word is no longer read as an option, so a directory may begin with dashes.
  EXPECT_EQ(parseCommandLine({"--", "--strano"}).directory, "--strano");
  EXPECT_EQ(parseCommandLine({"--check"}).action, Action::Check);
  EXPECT_EQ(parseCommandLine({"--help"}).action, Action::Help);
}

TEST(CommandLine, RefusesWhatMakesNoSense) {
  // Each row is one whole command line with a single reason to be refused: a value that is missing
  // or unfit, an option without the command it belongs to, two commands at once, or a repeated
  // one. The twenty nines are about 1e20, beyond even an unsigned 64-bit number (about 1.8e19), so
  // they test overflow.
  const std::vector<std::vector<std::string>> refused = {
      {"--search"},
      {"--count"},
      {"--all"},
      {"--format", "csv"},
      {"--export", "--all=1"},
      {"--export", "--format", "xml"},
      {"--export", "--check"},
      {"--search", "A", "--import", "-"},
      {"--import", "a", "--import", "b"},
      {"--name", "X"},
      {"--export", "--skip-bad"},
      {"a", "b"},
      {"-C"},
      {"--help", "--check"},
      {"-x"},
      {"--show"},
      {"--show", "-1"},
      {"--show", "1", "--show", "2"},
      {"--blank", "1", "--set", "1", "X"},
      {"--set", "1"},
      {"--show", "99999999999999999999"},
      {"--export", "--restore"},
      {"--import", "-", "--restore", "--skip-bad"},
      {"--import", "-", "--delimiter", ";"},
      {"--import", "-", "--format", "csv", "--delimiter", "|"},
      {"--export", "-q"},
      {"--check", "--format", "csv"},
      {"--history", "0"},
      {"--history", "--format", "csv"},
      {"--history", "1", "--history"},
      {"--forget-before", "2026-01-01"},
      {"--history", "3", "--forget-before", "2026-01-01"},
      {"--undo", "--history"},
      {"--undo=1"},
  };
  for (const auto& arguments : refused) {
    std::string joined;
    for (const std::string& argument : arguments) joined += argument + " ";
    // Another type of exception fails the check as well as none at all. The loop then goes on, and
    // the joined words tell which row failed.
    EXPECT_THROW(parseCommandLine(arguments), UsageError) << joined;
  }
}

TEST(CommandLine, HelpListsEveryOption) {
  const testing::CommandRun help = testing::runMorfeta({"--help"});
  EXPECT_EQ(help.status, 0);
  // These are plain substring searches in the printed help, so they show that an option is
  // mentioned, not that it has a line of its own.
  for (const char* option :
       {"-C DIR", "--search", "--count", "--export", "--all", "--import", "--name", "--skip-bad",
        "--format", "--check", "--help", "--version", "--show", "--blank", "--append", "--set",
        "--restore", "--delimiter", "--quiet"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// The options the parser compares its arguments with, read from its
// source, are those the usage text lists, so none is taken without being
// told (and the shell completions, checked against the usage text, offer
// every one).
TEST(CommandLine, HelpListsEveryOptionTheParserTakes) {
  // Three steps up from tests/cli/CommandLineTest.cpp is the root of the source tree, so the
  // sources must still be where they were compiled.
  std::ifstream source(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                       "src" / "cli" / "CommandLine.cpp");
  const std::string text((std::istreambuf_iterator<char>(source)), {});
  std::set<std::string> parsed;
  // Each `argument == "-..."`; a plain search, as <regex> does not build
  // warning-free under the sanitizers.
  const std::string compared = "argument == \"";
  // For a comparison with "--check", the 13 characters of the searched text are skipped and the
  // name runs up to the closing quote. Only this exact spelling is found: an option compared in
  // another way would be reported below as listed but not taken.
  for (std::size_t at = text.find(compared); at != std::string::npos;
       at = text.find(compared, at + 1)) {
    const std::size_t start = at + compared.size();
    const std::string option = text.substr(start, text.find('"', start) - start);
    // "-" and "--" are compared too but are not options, so they stay out. The set keeps an option
    // compared twice only once.
    if (option.size() > 1 && option.starts_with("-") && option != "--") parsed.insert(option);
  }
  // An unreadable source gives an empty text and so an empty set, with which the first loop below
  // would pass without checking anything. This stops the test there.
  ASSERT_GE(parsed.size(), 10u);
  std::set<std::string> listed;
  for (const auto& [option, takesValue] : testing::helpOptions()) listed.insert(option);
  for (const std::string& option : parsed) {
    EXPECT_TRUE(listed.contains(option))
        << "src/cli/CommandLine.cpp takes " << option
        << ", which --help does not list: add its line to kUsageText";
  }
  // The other direction: a line of the help left behind after its option was dropped or renamed in
  // the parser.
  for (const std::string& option : listed) {
    EXPECT_TRUE(parsed.contains(option)) << "--help lists " << option << ", which the parser "
                                         << "does not take";
  }
}

}  // namespace
}  // namespace morfeta
