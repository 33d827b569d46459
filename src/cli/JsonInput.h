#pragma once
#include <string_view>

#include "cli/ImportFormats.h"

namespace morfeta {

// The notes of a JSON input: one array of objects with a string member
// "nota" (other members are passed over), or of strings.
ImportInput readJsonInput(std::string_view bytes);

}  // namespace morfeta
