#pragma once
#include <cstdint>
#include <filesystem>

namespace morfeta::bench {

// Writes a record file of `notes` generated notes (the same ones for the
// same count) at `file`, unless a file of that size is already there. About
// one note in two hundred is continued with `@`, or none without
// `continuedNotes`.
void ensureBenchArchive(const std::filesystem::path& file, std::int64_t notes,
                        bool continuedNotes = true);

}  // namespace morfeta::bench
