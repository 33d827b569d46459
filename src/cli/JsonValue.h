#pragma once
#include "cli/JsonCursor.h"

namespace morfeta {

// The deepest nesting of arrays and objects a value may have: the reading
// recurses, and a deeper input is refused rather than let run the stack out.
inline constexpr int kMostJsonNesting = 512;

// Reads over one JSON value of any kind, its first byte next, checking its
// form; `depth` is how many arrays and objects already hold it.
void skipJsonValue(JsonCursor& in, int depth);

}  // namespace morfeta
