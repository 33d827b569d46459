#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "search/Query.h"

namespace morfeta {

// For an expression (code page 437) that holds more than one operator
// keyword, the line that tells how it is read: the operator whose terms
// stand and those terms, and that every note is found when the flags'
// rules say so. Nothing for an expression of one operator or none.
std::optional<std::string> operatorWarning(std::string_view expression, const Query& query);

}  // namespace morfeta
