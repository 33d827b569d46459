#pragma once
#include <cstdint>
#include <filesystem>

namespace morfeta::bench {

// Writes a record file of `notes` generated notes (the same ones for the
// same count) at `file`, unless a file of that size is already there.
void ensureBenchArchive(const std::filesystem::path& file, std::int64_t notes);

}  // namespace morfeta::bench
