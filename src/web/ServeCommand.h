#pragma once
#include <cstdio>

#include "cli/CommandLine.h"

namespace morfeta {

// --serve: serves the archive of the line's directory to browsers until
// SIGTERM, SIGINT or SIGHUP; returns 0 then, 2 when it cannot start.
int runServeCommand(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace morfeta
