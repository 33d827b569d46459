#pragma once
#include <string_view>

namespace morfeta {

// The number a text begins with, read as numeric literals are read: blanks
// skipped anywhere, sign, digits with a decimal point, exponent with E or D,
// &H hexadecimal and &O octal whole numbers. 0 when there is no number.
// Defined for every input: a huge exponent gives infinity, never a crash.
double readNumericLiteral(std::string_view text);

}  // namespace morfeta
