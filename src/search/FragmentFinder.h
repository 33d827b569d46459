#pragma once
#include <string_view>

#include "search/TermFinder.h"

namespace morfeta {

// The approximate match: whether any run of `fragmentLength` consecutive
// characters of `term`, taken at every start, occurs in a piece; all the
// runs are looked for together, in one pass over the text. Runs of length
// 0 occur in every non-empty piece.
TermFinder fragmentFinder(std::string_view term, int fragmentLength);

}  // namespace morfeta
