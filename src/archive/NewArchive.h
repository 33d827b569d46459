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
// Takes back an archive that createArchive made for a run that then failed
// before storing anything, with the archive's lock still held: its
// descriptor file is removed, and its record file when `recordFileMade`
// (one that was there before keeps its bytes).
void removeNewArchive(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor,
                      bool recordFileMade);

}  // namespace morfeta
