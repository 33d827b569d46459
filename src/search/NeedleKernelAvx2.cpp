// Compiled with AVX2 enabled: called only after the processor was asked.
#if defined(__x86_64__)
#include <immintrin.h>

#include "search/NeedleKernel.h"

namespace morfeta::needle_kernel {
namespace {

struct Avx2 {
  using Type = __m256i;
  static constexpr std::size_t kWidth = 32;
  static Type splat(char byte) { return _mm256_set1_epi8(byte); }
  // Unaligned, as the loops load at any place plus a probe's offset; their bounds keep all 32
  // bytes inside the text.
  static Type load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const Type*>(at)); }
  static Type equal(Type a, Type b) { return _mm256_cmpeq_epi8(a, b); }
  static Type both(Type a, Type b) { return _mm256_and_si256(a, b); }
  static Type either(Type a, Type b) { return _mm256_or_si256(a, b); }
  // Bit i tells of byte i. Unsigned, so that a hit at byte 31 widens to 64 bits without filling
  // the upper half, where the second vector's hits go.
  static unsigned mask(Type a) { return static_cast<unsigned>(_mm256_movemask_epi8(a)); }
};

}  // namespace

std::size_t findNeedlesAvx2(const Plan& plan, const char* text, std::size_t size,
                            std::size_t from) {
  return findNeedlesOfPlan<Avx2>(plan, text, size, from);
}

// Works from the plan's run groups and length, not from its needle bytes.
std::size_t findRunsAvx2(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  return findRunsOfPlan<Avx2>(plan, text, size, from);
}

}  // namespace morfeta::needle_kernel
#endif
