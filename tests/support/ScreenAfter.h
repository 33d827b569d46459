#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/HeadlessBackend.h"

namespace morfeta::testing {

// The screen the user saw when the program next waited for a key after
// `keys` were read: the screen that answers them. `occurrence` counts from 1
// when the same keys are read more than once. The keys read before the
// first waiting read are matched too, so screenAfter(backend, {}) is the
// first screen.
inline const TextScreen& screenAfter(const HeadlessBackend& backend, const std::vector<Key>& keys,
                                     int occurrence = 1) {
  const std::vector<Key>& taken = backend.taken();
  const auto same = [](const Key& a, const Key& b) { return a.code == b.code && a.scan == b.scan; };
  for (std::size_t wait = 0; wait < backend.waits().size(); ++wait) {
    const std::size_t end = backend.takenBeforeWaits()[wait];
    if (end < keys.size()) continue;
    if (std::equal(keys.begin(), keys.end(), taken.begin() + static_cast<long>(end - keys.size()),
                   same) &&
        --occurrence == 0) {
      return backend.waits()[wait];
    }
  }
  ADD_FAILURE() << "no waiting read followed those " << keys.size() << " keys";
  static const TextScreen kNone;
  return kNone;
}

// The same for ordinary keys, one per byte ("ab\r": a, b and Enter).
inline const TextScreen& screenAfter(const HeadlessBackend& backend, std::string_view typed,
                                     int occurrence = 1) {
  std::vector<Key> keys;
  for (char c : typed) keys.push_back(Key::ordinary(static_cast<std::uint8_t>(c)));
  return screenAfter(backend, keys, occurrence);
}

}  // namespace morfeta::testing
