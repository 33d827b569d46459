#pragma once
#include <string>

#include "cli/JsonCursor.h"

namespace morfeta {

// A JSON string, its opening quote next: its text in UTF-8, the escapes
// (surrogate pairs included) resolved.
std::string readJsonString(JsonCursor& in);

}  // namespace morfeta
