// Compiled with AVX2 enabled: called only after the processor was asked.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "search/NeedleKernel.h"

namespace morfeta::needle_kernel {
namespace {

// For each of the first few bytes of a needle, two tables tell the buckets
// whose needles hold there each low half and each high half of a byte: a
// place where, at every such byte, some bucket is told by both is a
// candidate of that bucket. The work at a place is the same however many
// needles there are.
struct BucketTables {
  __m256i low[kBucketPositions];
  __m256i high[kBucketPositions];
};

BucketTables bucketTables(const Plan& plan) {
  BucketTables tables;
  for (std::size_t k = 0; k < plan.positions; ++k) {
    tables.low[k] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.low[k])));
    tables.high[k] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.high[k])));
  }
  return tables;
}

// Whether a needle of one of `buckets` starts at `place`.
bool bucketNeedleAt(const Plan& plan, unsigned buckets, const char* place) {
  for (; buckets != 0; buckets &= buckets - 1) {
    for (auto n = static_cast<std::size_t>(__builtin_ctz(buckets)); n < plan.count; n += kBuckets) {
      if (std::memcmp(place, plan.bytes + n * plan.length, plan.length) == 0) return true;
    }
  }
  return false;
}

}  // namespace

std::size_t findNeedlesInBucketsAvx2(const Plan& plan, const char* text, std::size_t size,
                                     std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const std::size_t lastStart = size - plan.length;
  const BucketTables tables = bucketTables(plan);
  const __m256i lowHalf = _mm256_set1_epi8(0x0F);
  const __m256i none = _mm256_setzero_si256();
  std::size_t place = from;
  for (; place + plan.positions - 1 + 32 <= size; place += 32) {
    __m256i candidates = _mm256_set1_epi8(-1);
    for (std::size_t k = 0; k < plan.positions; ++k) {
      const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + place + k));
      const __m256i low = _mm256_shuffle_epi8(tables.low[k], _mm256_and_si256(chunk, lowHalf));
      const __m256i high = _mm256_shuffle_epi8(
          tables.high[k], _mm256_and_si256(_mm256_srli_epi16(chunk, 4), lowHalf));
      candidates = _mm256_and_si256(candidates, _mm256_and_si256(low, high));
    }
    auto mask = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(candidates, none)));
    if (mask == 0) continue;
    alignas(32) std::uint8_t buckets[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(buckets), candidates);
    for (; mask != 0; mask &= mask - 1) {
      const auto at = static_cast<std::size_t>(__builtin_ctz(mask));
      if (place + at > lastStart) return kNotFound;
      if (bucketNeedleAt(plan, buckets[at], text + place + at)) return place + at;
    }
  }
  for (; place <= lastStart; ++place) {
    if (needleAt(plan, text + place)) return place;
  }
  return kNotFound;
}

}  // namespace morfeta::needle_kernel
#endif
