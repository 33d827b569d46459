#pragma once
// Archives written byte by byte, as another program (or a DOS disk) would
// leave them, for tests that start from files rather than from a session.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace morfeta::testing {

// A record as stored: the text padded (or cut) to 72 characters, CR, LF.
std::string storedRecord(const std::string& text);
// One record for each text.
std::string storedRecords(const std::vector<std::string>& texts);
// The descriptor of an archive holding `count` notes, its record file under
// `path` (beside it when empty).
std::string descriptorText(std::int64_t count, const std::string& name = "PROVA",
                           const std::string& path = "");
// The archive PROVA of `notes`, one record each, in `directory`; its record
// file under `path`.
void writeArchive(const std::filesystem::path& directory, const std::vector<std::string>& notes,
                  const std::string& path = "");
inline void writeArchive(const ScratchDirectory& directory, const std::vector<std::string>& notes,
                         const std::string& path = "") {
  writeArchive(directory.path(), notes, path);
}
// `prefix` followed by 1, 2 ... `count`: notes that tell themselves apart.
std::vector<std::string> numberedNotes(std::size_t count, const std::string& prefix = "NOTA ");

}  // namespace morfeta::testing
