#pragma once
#include <cstdio>
#include <optional>

#include "cli/CommandLine.h"

namespace morfeta {

// How each of Morfeta's programs starts: a write past a file-size limit
// then fails with EFBIG, which is reported as a full disk and undone like
// one, instead of killing the program in the middle of a write; and the
// command line is read, or its fault told on `err` with the usage hint.
std::optional<CommandLine> startProgram(int argc, char** argv, std::FILE* err);

}  // namespace morfeta
