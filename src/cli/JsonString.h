#pragma once

#include "cli/JsonCursor.h"

namespace morfeta {

// A JSON string, its opening quote next: its text in UTF-8, the escapes
// (surrogate pairs included) resolved, kept as far as an entry's text is.
EntryText readJsonString(JsonCursor& in);

}  // namespace morfeta
