#pragma once

namespace morfeta::testing {

// Built with a sanitizer, the program too: its runtime's own memory, file
// handles and time dwarf the program's, so bounds on those are not the
// program's to meet there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace morfeta::testing
