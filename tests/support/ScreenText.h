#pragma once
#include <string>

#include "console/TextScreen.h"

namespace morfeta::testing {

// Columns `first` to `last` of `row` (all counted from 1).
inline std::string columns(const TextScreen& screen, int row, int first, int last) {
  return screen.rowText(row).substr(static_cast<std::size_t>(first - 1),
                                    static_cast<std::size_t>(last - first + 1));
}

}  // namespace morfeta::testing
