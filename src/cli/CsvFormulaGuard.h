#pragma once
#include <string_view>

namespace morfeta {

// A spreadsheet runs a field that begins with = + - or @ as a formula, and
// hides a leading '. The export puts one ' before a note that begins with
// any of the five, and the import takes one ' off a field whose rest begins
// with one of them: a note goes out and comes back byte for byte, and no
// note runs as a formula.
inline bool startsGuarded(std::string_view text) {
  return !text.empty() && std::string_view("=+-@'").find(text.front()) != std::string_view::npos;
}

// Whether `field` holds a guard the export put there.
inline bool hasFormulaGuard(std::string_view field) {
  return field.size() >= 2 && field.front() == '\'' && startsGuarded(field.substr(1));
}

}  // namespace morfeta
