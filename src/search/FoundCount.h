#pragma once
#include <cstdint>

#include "archive/RecordFile.h"
#include "search/QueryMatcher.h"

namespace morfeta {

// How many of the notes of records 1 to `noteCount` `matcher` finds: the
// notes scanRecords would give, counted by each thread as it matches its
// blocks, with no hand-off in record order and no look at what a listing
// would draw. A failure to read is thrown, the first in record order.
std::int64_t countFoundNotes(const RecordFile& records, std::int64_t noteCount,
                             const QueryMatcher& matcher);

}  // namespace morfeta
