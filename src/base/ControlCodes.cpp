#include "base/ControlCodes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morfeta {

std::string withoutControlCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (isControlCode(text[i]) || c1) {
      out += '?';
      if (c1) ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool onlyLineEndControls(std::string_view text) {
  std::size_t at = 0;
#ifdef __SSE2__
  // Sixteen at a time: a code below 32 has none of its top three bits.
  const __m128i topBits = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i zero = _mm_setzero_si128();
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i control = _mm_cmpeq_epi8(_mm_and_si128(chunk, topBits), zero);
    const __m128i lineEnd =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, carriageReturn), _mm_cmpeq_epi8(chunk, lineFeed));
    if (_mm_movemask_epi8(control) != _mm_movemask_epi8(lineEnd)) return false;
  }
#endif
  for (; at < text.size(); ++at) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (code < 32 && code != '\r' && code != '\n') return false;
  }
  return true;
}

}  // namespace morfeta
