#pragma once
#include <string>

#include "console/TextScreen.h"

namespace morfeta::testing {

// `length` characters of `row` from `column` (both counted from 1).
inline std::string textAt(const TextScreen& screen, int row, int column, int length) {
  return screen.rowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
}

// Columns `first` to `last` of `row` (all counted from 1).
inline std::string columns(const TextScreen& screen, int row, int first, int last) {
  return screen.rowText(row).substr(static_cast<std::size_t>(first - 1),
                                    static_cast<std::size_t>(last - first + 1));
}

}  // namespace morfeta::testing
