#pragma once
#include <functional>
#include <string>

#include "base/Failure.h"
#include "console/TextScreen.h"

namespace morfeta::testing {

// `length` characters of `row` from `column` (both counted from 1).
inline std::string textAt(const TextScreen& screen, int row, int column, int length) {
  return screen.rowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
}

// The failure number `action` ends with, 0 when it ends normally.
inline int failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

// The detail of the failure `action` ends with, empty when it has none or
// ends normally.
inline std::string failureDetailOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.detail();
  }
  return {};
}

inline constexpr const char* kFreshMarker = "ConfiguraPIC";

}  // namespace morfeta::testing
