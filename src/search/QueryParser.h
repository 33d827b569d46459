#pragma once
#include <string_view>

#include "search/Query.h"

namespace morfeta {

// The search expression as typed (blank-filled to the field width, or not)
// turned into a Query.
Query parseQuery(std::string_view answer);

// How many times the operator keywords stand in the expression, repeats
// included. An expression holds one operator: past the first, a keyword
// either adds its flag to the rules or is plain text of a term, and the
// expression then finds other notes than it seems to say.
int operatorKeywordCount(std::string_view answer);

// Length x 0.6 in single precision, rounded to the nearest whole number.
int fragmentLengthFor(int termLength);

}  // namespace morfeta
