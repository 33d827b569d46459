/*
 * Instantiates the shared needle and run searches with 16-byte SSE2 operations, which every x86-64
 * processor has, so these kernels need no processor check.
 */
#if defined(__x86_64__)
#include <emmintrin.h>

#include "search/NeedleKernel.h"

namespace morfeta::needle_kernel {
namespace {

struct Sse2 {
  using Type = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Type splat(char byte) { return _mm_set1_epi8(byte); }
  // The unaligned load accepts any address, but all 16 bytes from it must be readable.
  static Type load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const Type*>(at)); }
  static Type equal(Type a, Type b) { return _mm_cmpeq_epi8(a, b); }
  static Type both(Type a, Type b) { return _mm_and_si128(a, b); }
  static Type either(Type a, Type b) { return _mm_or_si128(a, b); }
  // Bit i comes from byte i, so equal bytes at 0 and 3 give 9.
  static unsigned mask(Type a) { return static_cast<unsigned>(_mm_movemask_epi8(a)); }
};

}  // namespace

std::size_t findNeedlesSse2(const Plan& plan, const char* text, std::size_t size,
                            std::size_t from) {
  return findNeedlesOfPlan<Sse2>(plan, text, size, from);
}

std::size_t findRunsSse2(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  return findRunsOfPlan<Sse2>(plan, text, size, from);
}

}  // namespace morfeta::needle_kernel
#endif
