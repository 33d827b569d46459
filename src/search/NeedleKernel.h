#pragma once
// The vector loop shared by the SSE2 and AVX2 finders; included only by the
// two files that instantiate it, each compiled for its instruction set.
#include <cstddef>
#include <cstring>

#include "search/NeedleKernels.h"

namespace morfeta::needle_kernel {
// Internal to each file that includes it, so that no code built for AVX2
// stands in for the SSE2 code at link time.
namespace {

// Where the probed bytes agree for one needle they mostly do not for the
// others: each needle's own probe bytes are looked at before the rest.
inline bool needleAt(const Plan& plan, const char* place) {
  for (std::size_t n = 0; n < plan.count; ++n) {
    const char* needle = plan.bytes + n * plan.length;
    if (place[plan.probeA] != needle[plan.probeA] || place[plan.probeB] != needle[plan.probeB]) {
      continue;
    }
    if (std::memcmp(place, needle, plan.length) == 0) return true;
  }
  return false;
}

// The first place p in [from, size - length] where some needle stands, or
// kNotFound. `Vector` gives the width and the load, compare, and, or and
// mask of one instruction set.
template <typename Vector>
std::size_t findNeedles(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const std::size_t lastStart = size - plan.length;
  typename Vector::Type probesA[kMostNeedles];
  typename Vector::Type probesB[kMostNeedles];
  for (std::size_t n = 0; n < plan.count; ++n) {
    probesA[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeA]);
    probesB[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeB]);
  }
  std::size_t place = from;
  for (; place + plan.probeB + Vector::kWidth <= size; place += Vector::kWidth) {
    const auto atA = Vector::load(text + place + plan.probeA);
    const auto atB = Vector::load(text + place + plan.probeB);
    auto hits = Vector::both(Vector::equal(atA, probesA[0]), Vector::equal(atB, probesB[0]));
    for (std::size_t n = 1; n < plan.count; ++n) {
      hits = Vector::either(
          hits, Vector::both(Vector::equal(atA, probesA[n]), Vector::equal(atB, probesB[n])));
    }
    for (unsigned mask = Vector::mask(hits); mask != 0; mask &= mask - 1) {
      const std::size_t candidate = place + static_cast<std::size_t>(__builtin_ctz(mask));
      if (candidate > lastStart) return kNotFound;
      if (plan.probesAreWhole || needleAt(plan, text + candidate)) return candidate;
    }
  }
  for (; place <= lastStart; ++place) {
    if (needleAt(plan, text + place)) return place;
  }
  return kNotFound;
}

}  // namespace
}  // namespace morfeta::needle_kernel
