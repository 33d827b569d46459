#pragma once
#include <optional>

#include "cli/ImportFormats.h"

namespace morfeta {

// The notes of a JSON input: one array of objects with a string member
// "nota" (other members are passed over), or of strings.
// Hands each to `sink`; returns where the form breaks off.
std::optional<InputProblem> readJsonInput(InputSource& source, ImportSink& sink);

}  // namespace morfeta
