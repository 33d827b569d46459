#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ArchiveFiles.h"

namespace morfeta::testing {

// One run of the real binary ($MORFETA_BINARY) outside any terminal, as a
// script would run it: its arguments, its standard input from `input`, its
// two outputs captured.
struct CommandRun {
  int status = -1;  // the exit status, or -1 when a signal ended it
  std::string out;
  std::string err;
};

// `environment`'s entries ("NAME=value") are added to the test's own, in
// place of those of the same name.
CommandRun runMorfeta(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::vector<std::string>& environment = {});
// The same for any program: argv[0], found on the PATH, and its arguments.
CommandRun runProgram(const std::vector<std::string>& argv, const std::string& input = "",
                      const std::vector<std::string>& environment = {});

// The same with no input and the standard output going to `output` (a
// full device, say) instead of being captured.
CommandRun runMorfetaWritingTo(const std::filesystem::path& output,
                               const std::vector<std::string>& arguments);

// Starts the binary with its standard input read from `inputFile` and its
// outputs thrown away; returns its process id.
pid_t startMorfeta(const std::vector<std::string>& arguments,
                   const std::filesystem::path& inputFile);

// The directory of the trial archive shipped with the program.
std::filesystem::path trialArchiveDirectory();
// Copies the trial archive into `directory`.
void copyTrialArchive(const std::filesystem::path& directory);

}  // namespace morfeta::testing
