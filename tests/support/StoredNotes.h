#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace morfeta::testing {

// The notes of the archive PROVA in `directory` as its descriptor's count
// delimits them, trailing blanks dropped; every record is checked whole
// (CR LF in place, no half-written record). The record file lies under
// `path`, as the descriptor names it.
std::vector<std::string> storedNotes(const std::filesystem::path& directory,
                                     const std::string& path = "");

}  // namespace morfeta::testing
