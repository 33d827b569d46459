#pragma once
#include <functional>
#include <string>

#include "base/Failure.h"

namespace morfeta::testing {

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

}  // namespace morfeta::testing
