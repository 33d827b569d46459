#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace morfeta::bench {

// The generators write a record file in pieces of this size, as the import
// does: the cache holds a file written a little at a time in pages of 4 KiB,
// which every search on few cores reads several times slower.
inline constexpr std::size_t kWrittenPieceBytes = std::size_t{4} << 20;

// Writes a record file of `notes` generated notes (the same ones for the
// same count) at `file`, unless a file of that size is already there. About
// one note in two hundred is continued with `@`, or none without
// `continuedNotes`.
void ensureBenchArchive(const std::filesystem::path& file, std::int64_t notes,
                        bool continuedNotes = true);

}  // namespace morfeta::bench
