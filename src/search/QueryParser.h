#pragma once
#include <string_view>

#include "search/Query.h"

namespace morfeta {

// The search expression as typed (blank-filled to the field width, or not)
// turned into a Query.
Query parseQuery(std::string_view answer);

// Length x 0.6 in single precision, rounded to the nearest whole number.
int fragmentLengthFor(int termLength);

}  // namespace morfeta
