/*
 * Runs the binary with --help and builds the map from the option lines it prints, so the map
 * follows the usage text and not a list kept here.
 */
#include "cli/HelpOptions.h"

#include <sstream>
#include <vector>

#include "cli/CommandRun.h"

namespace morfeta::testing {

std::map<std::string, bool> helpOptions() {
  std::map<std::string, bool> options;
  std::istringstream lines(runMorfeta({"--help"}).out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // Without a description find gives npos, and the length still reaches the line's end.
    std::string synopsis = line.substr(2, line.find("  ", 2) - 2);
    for (char& c : synopsis) {
      if (c == ',') c = ' ';
    }
    std::vector<std::string> names;
    bool takesValue = false;
    std::istringstream words(synopsis);
    for (std::string word; words >> word;) {
      if (word.starts_with("-")) {
        names.push_back(word);
      } else {
        takesValue = true;
      }
    }
    // A value shown on any line of an option counts for it.
    for (const std::string& name : names) options[name] = options[name] || takesValue;
  }
  return options;
}

}  // namespace morfeta::testing
