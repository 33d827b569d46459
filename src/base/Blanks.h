#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morfeta {

// A blank is the character 32 alone: a tab or another control typed into a
// note is part of its text. A note stands blank-filled to its full width,
// so the blanks are looked at sixteen at a time from the end: a listing of
// millions of notes trims every one.
inline std::size_t lengthWithoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
#ifdef __SSE2__
  const __m128i blank = _mm_set1_epi8(' ');
  for (; end >= 16; end -= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end - 16));
    const auto others =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, blank))) & 0xFFFFu;
    // The highest bit set is the last byte that is not a blank.
    if (others != 0) return end + 16 - static_cast<std::size_t>(__builtin_clz(others));
  }
#endif
  while (end > 0 && text[end - 1] == ' ') --end;
  return end;
}

inline std::string_view viewWithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, lengthWithoutTrailingBlanks(text));
}

inline std::string withoutTrailingBlanks(std::string_view text) {
  return std::string(viewWithoutTrailingBlanks(text));
}

inline std::string withoutSurroundingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : withoutTrailingBlanks(text.substr(first));
}

}  // namespace morfeta
