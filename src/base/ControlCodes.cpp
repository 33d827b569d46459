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

#ifdef __SSE2__
namespace {

// 0xFF where the byte of `chunk` is a control code: a code below 32 is its
// own minimum with 31.
__m128i controlBytes(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(31)), chunk),
                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(127)));
}

std::size_t byteSum(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
}

}  // namespace
#endif

std::size_t controlCodeCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t at = 0;
#ifdef __SSE2__
  // Sixty-four bytes a step in four sums, each byte of a sum counting its
  // own place, added up before any can pass 255.
  while (at + 64 <= text.size()) {
    __m128i first = _mm_setzero_si128();
    __m128i second = first;
    __m128i third = first;
    __m128i fourth = first;
    for (int step = 0; step < 255 && at + 64 <= text.size(); ++step, at += 64) {
      first = _mm_sub_epi8(first, controlBytes(text.data() + at));
      second = _mm_sub_epi8(second, controlBytes(text.data() + at + 16));
      third = _mm_sub_epi8(third, controlBytes(text.data() + at + 32));
      fourth = _mm_sub_epi8(fourth, controlBytes(text.data() + at + 48));
    }
    count += byteSum(first) + byteSum(second) + byteSum(third) + byteSum(fourth);
  }
  for (; at + 16 <= text.size(); at += 16)
    count += byteSum(_mm_sub_epi8(_mm_setzero_si128(), controlBytes(text.data() + at)));
#endif
  for (; at < text.size(); ++at) count += isControlCode(text[at]) ? 1 : 0;
  return count;
}

std::size_t printableAsciiPrefix(std::string_view text) {
  std::size_t at = 0;
#ifdef __SSE2__
  // Sixteen at a time: taken as signed, a printable byte is above 31, and
  // only DEL among those above 31 is not printable.
  const __m128i lowest = _mm_set1_epi8(31);
  const __m128i deleteCode = _mm_set1_epi8(127);
  const auto printableMask = [&](std::size_t from) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i printable =
        _mm_andnot_si128(_mm_cmpeq_epi8(chunk, deleteCode), _mm_cmpgt_epi8(chunk, lowest));
    return static_cast<unsigned>(_mm_movemask_epi8(printable));
  };
  for (; at + 16 <= text.size(); at += 16) {
    const unsigned mask = printableMask(at);
    if (mask != 0xFFFF) return at + static_cast<std::size_t>(__builtin_ctz(~mask));
  }
  // The last bytes of a text of sixteen or more, in the sixteen that end
  // it: those before `at` among them are printable, so the first that is
  // not stands at `at` or after.
  if (at < text.size() && text.size() >= 16) {
    const std::size_t from = text.size() - 16;
    const unsigned mask = printableMask(from);
    return mask == 0xFFFF ? text.size() : from + static_cast<std::size_t>(__builtin_ctz(~mask));
  }
#endif
  while (at < text.size() && text[at] >= 32 && text[at] < 127) ++at;
  return at;
}

}  // namespace morfeta
