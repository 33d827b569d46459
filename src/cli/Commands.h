#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// Runs a command of the command line that works without the screen
// (everything but the full screen, --help and --version); returns the
// exit status.
int runCommand(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace morfeta
