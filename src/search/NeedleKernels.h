#pragma once
#include <cstddef>

namespace morfeta::needle_kernel {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
inline constexpr std::size_t kMostNeedles = 32;

// Needles of one length, one after the other in `bytes`, and two offsets
// within a needle whose bytes are compared first, at every place at once.
struct Plan {
  const char* bytes = nullptr;
  std::size_t count = 0;
  std::size_t length = 0;
  std::size_t probeA = 0;
  std::size_t probeB = 0;
};

#if defined(__x86_64__)
std::size_t findNeedlesSse2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
std::size_t findNeedlesAvx2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
// The same for many needles, at a cost that does not grow with their number.
std::size_t findNeedlesInBucketsAvx2(const Plan& plan, const char* text, std::size_t size,
                                     std::size_t from);
// From this many needles on, the buckets take less work than the probes.
inline constexpr std::size_t kBucketsFromNeedles = 3;
#endif

}  // namespace morfeta::needle_kernel
