#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "archive/RecordFile.h"
#include "search/BlockLister.h"
#include "search/QueryMatcher.h"

namespace morfeta {

// Lists the notes of records 1 to `noteCount` that `matcher` finds: each
// thread of the scan reads, matches and lists the blocks it takes, and
// whichever thread finishes the block next in record order writes out
// every listed block that is ready from there, so no thread waits to hand
// its block to another. `write(text)` receives the listed texts in record
// order, never two at once, but not always on the calling thread. A
// failure to read, or of `write`, is thrown after the blocks before it are
// written. Gives the number of notes found.
std::int64_t listFoundNotes(const RecordFile& records, std::int64_t noteCount,
                            const QueryMatcher& matcher, const BlockLister& lister,
                            const std::function<void(std::string_view)>& write);

}  // namespace morfeta
