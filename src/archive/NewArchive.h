#pragma once
#include <filesystem>

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

// Creates the archive `descriptor` describes for the descriptor directory
// `directory`: checks the name (Failure 64), creates the record file empty
// if it does not exist (an existing one keeps its contents), and only then
// replaces the descriptor file. A creation that fails on the way leaves the
// previous archive as it was.
void createArchive(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor);

}  // namespace morfeta
