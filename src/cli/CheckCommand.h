#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --check: reads the archive without changing it or locking it and prints
// one line for each thing wrong with it. Returns 0 when the archive is
// sound, 1 when something was found, 2 when it could not be read.
int runCheckCommand(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace morfeta
