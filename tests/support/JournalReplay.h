#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morfeta::testing {

// Whether the journal of the archive in `directory` tells its state: the
// journal's changes that were made (not the interrupted ones), replayed on
// the archive as it was before its first entry (`startNotes`, one record
// each), give the count and the records the files now hold. A change made
// without its entry, or an entry read as made without its change, fails.
::testing::AssertionResult journalAgrees(const std::filesystem::path& directory,
                                         const std::vector<std::string>& startNotes);

}  // namespace morfeta::testing
