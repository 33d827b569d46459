// Compiled with AVX2 enabled: called only after the processor was asked.
// It includes no header with code of its own, so that nothing built here
// stands in, at link time, for code the other files share.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "search/PlainRecords.h"

namespace morfeta::plain_records {
namespace {

constexpr std::size_t kWidth = 32;
// The places of the line ends repeat every sixteen records, which are
// thirty-seven times thirty-two bytes.
constexpr std::size_t kPeriodRecords = 16;
constexpr std::size_t kPeriodVectors = kPeriodRecords * kRecordBytes / kWidth;
static_assert(kPeriodVectors * kWidth == kPeriodRecords * kRecordBytes);

// Where a byte of a record is its CR or its LF, and which it must be.
struct LineEnds {
  alignas(kWidth) std::uint8_t places[kPeriodVectors][kWidth] = {};
  alignas(kWidth) std::uint8_t bytes[kPeriodVectors][kWidth] = {};
};

LineEnds lineEnds() {
  LineEnds ends;
  for (std::size_t vector = 0; vector < kPeriodVectors; ++vector) {
    for (std::size_t byte = 0; byte < kWidth; ++byte) {
      const std::size_t place = (vector * kWidth + byte) % kRecordBytes;
      if (place < kRecordBytes - 2) continue;
      ends.places[vector][byte] = 0xFF;
      ends.bytes[vector][byte] = place == kRecordBytes - 2 ? '\r' : '\n';
    }
  }
  return ends;
}

// Where the 32 bytes at `at`, the `vector`-th of their sixteen records, are
// wrong: a control code at no line end's place, or at such a place a byte
// that is not that line end's.
__m256i wrongBytes(const LineEnds& ends, const char* at, std::size_t vector) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  // A code below 32 is its own minimum with 31.
  const __m256i control =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(chunk, _mm256_set1_epi8(31)), chunk),
                      _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(127)));
  const __m256i places = _mm256_load_si256(reinterpret_cast<const __m256i*>(ends.places[vector]));
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(ends.bytes[vector]));
  return _mm256_or_si256(_mm256_xor_si256(places, control),
                         _mm256_and_si256(_mm256_xor_si256(chunk, bytes), places));
}

}  // namespace

bool avx2(const char* records, std::size_t size) {
  if (size % kRecordBytes != 0) return false;
  static const LineEnds ends = lineEnds();
  constexpr std::size_t kPeriodBytes = kPeriodVectors * kWidth;
  // Sixteen records a step, in two sums, so that the vectors of a step do
  // not wait for one another.
  __m256i wrong = _mm256_setzero_si256();
  __m256i wrongToo = wrong;
  std::size_t at = 0;
  for (; at + kPeriodBytes <= size; at += kPeriodBytes) {
    std::size_t vector = 0;
    for (; vector + 2 <= kPeriodVectors; vector += 2) {
      wrong = _mm256_or_si256(wrong, wrongBytes(ends, records + at + vector * kWidth, vector));
      wrongToo = _mm256_or_si256(
          wrongToo, wrongBytes(ends, records + at + (vector + 1) * kWidth, vector + 1));
    }
    wrong = _mm256_or_si256(wrong, wrongBytes(ends, records + at + vector * kWidth, vector));
  }
  for (std::size_t vector = 0; at + kWidth <= size; at += kWidth, ++vector)
    wrong = _mm256_or_si256(wrong, wrongBytes(ends, records + at, vector));
  wrong = _mm256_or_si256(wrong, wrongToo);
  return _mm256_testz_si256(wrong, wrong) != 0 && plainFrom(records, at, size);
}

}  // namespace morfeta::plain_records
#endif
