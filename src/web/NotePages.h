#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/OpenArchive.h"
#include "search/FoundCount.h"
#include "search/Query.h"

namespace morfeta {

// Found notes and listed records go to a page 100 at a time.
inline constexpr std::int64_t kNotesPerPage = 100;

// A note as a page shows it: its number and its text in UTF-8, every byte
// as its glyph, continued notes joined.
struct ShownNote {
  std::int64_t number = 0;
  std::string text;
};

// The notes of page `page` (from 1) of what a chain of queries finds, and
// how many it finds in all. Only the page's notes are kept.
struct FoundPage {
  std::int64_t count = 0;
  std::vector<ShownNote> notes;
};
FoundPage searchPage(const OpenArchive& archive, const std::vector<Query>& queries,
                     std::int64_t page);

// Whether what a chain of queries finds is a search of the archive itself:
// its last query does not search within the result before it. Such a
// result is paged from its tally.
bool searchesTheArchive(const std::vector<Query>& queries);
// Page `page` of what `query` finds in the archive, from the tally of it.
FoundPage tallyPage(const OpenArchive& archive, const FoundTally& tally, const Query& query,
                    std::int64_t page);

// The note that holds record `record` (1 to the count), found under the
// number of its last record as a search finds it; nothing past the count.
std::optional<ShownNote> noteOfRecord(const OpenArchive& archive, std::int64_t record);

// Records `first` to `last` as the listing gives them, one by one, each
// with its own number.
std::vector<ShownNote> listedRecords(const OpenArchive& archive, std::int64_t first,
                                     std::int64_t last);

}  // namespace morfeta
