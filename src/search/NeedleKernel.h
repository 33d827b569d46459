#pragma once
// The vector loop shared by the SSE2 and AVX2 finders; included only by the
// two files that instantiate it, each compiled for its instruction set.
#include <algorithm>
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
// mask of one instruction set; `kCount`, when not 0, the number of needles,
// so that the loop over them unrolls for the common one or two.
template <typename Vector, std::size_t kCount = 0>
std::size_t findNeedles(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const std::size_t count = kCount != 0 ? kCount : plan.count;
  const std::size_t lastStart = size - plan.length;
  typename Vector::Type probesA[kCount != 0 ? kCount : kMostNeedles];
  typename Vector::Type probesB[kCount != 0 ? kCount : kMostNeedles];
  for (std::size_t n = 0; n < count; ++n) {
    probesA[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeA]);
    probesB[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeB]);
  }
  std::size_t place = from;
  for (; place + plan.probeB + Vector::kWidth <= size; place += Vector::kWidth) {
    const auto atA = Vector::load(text + place + plan.probeA);
    const auto atB = Vector::load(text + place + plan.probeB);
    auto hits = Vector::both(Vector::equal(atA, probesA[0]), Vector::equal(atB, probesB[0]));
    for (std::size_t n = 1; n < count; ++n) {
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

// findNeedles for the plan's number of needles.
template <typename Vector>
std::size_t findNeedlesOfPlan(const Plan& plan, const char* text, std::size_t size,
                              std::size_t from) {
  switch (plan.count) {
    case 1:
      return findNeedles<Vector, 1>(plan, text, size, from);
    case 2:
      return findNeedles<Vector, 2>(plan, text, size, from);
    default:
      return findNeedles<Vector>(plan, text, size, from);
  }
}

// Where a run of group `group` starts at `anchor` or after it, in
// [from, size - length]: the term's bytes are compared outward from the
// group's first probed offset, whose byte is known to agree. Gives the
// place, or kNotFound.
inline std::size_t runAt(const Plan& plan, std::size_t group, const char* text, std::size_t size,
                         std::size_t from, std::ptrdiff_t anchor) {
  const RunGroups& runs = plan.runs;
  const auto length = static_cast<std::ptrdiff_t>(plan.length);
  const std::ptrdiff_t lowest = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(from) - anchor);
  const std::ptrdiff_t highest = std::min<std::ptrdiff_t>(
      static_cast<std::ptrdiff_t>(runs.termLength), static_cast<std::ptrdiff_t>(size) - anchor);
  auto first = static_cast<std::ptrdiff_t>(runs.probeA[group]);
  if (first < lowest || first >= highest) return kNotFound;
  while (first > lowest && text[anchor + first - 1] == runs.term[first - 1]) --first;
  std::ptrdiff_t end = static_cast<std::ptrdiff_t>(runs.probeA[group]) + 1;
  while (end - first < length && end < highest && text[anchor + end] == runs.term[end]) ++end;
  if (end - first < length) return kNotFound;
  return static_cast<std::size_t>(anchor + first);
}

// The first place in [from, size - length] where a run of the plan's term
// stands, or kNotFound: the anchors are taken in ascending order, and a run
// starts at its anchor or after it, so the first run found is the first
// only once no anchor before it is left.
template <typename Vector>
std::size_t findRuns(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const RunGroups& runs = plan.runs;
  const auto lastStart = static_cast<std::ptrdiff_t>(size - plan.length);
  const auto end = static_cast<std::ptrdiff_t>(size);
  std::ptrdiff_t lowestProbe = end;
  std::ptrdiff_t highestProbe = 0;
  typename Vector::Type bytesA[kMostRunGroups];
  typename Vector::Type bytesB[kMostRunGroups];
  for (std::size_t g = 0; g < runs.count; ++g) {
    lowestProbe = std::min(lowestProbe, static_cast<std::ptrdiff_t>(runs.probeA[g]));
    highestProbe = std::max(highestProbe, static_cast<std::ptrdiff_t>(runs.probeB[g]));
    bytesA[g] = Vector::splat(runs.term[runs.probeA[g]]);
    bytesB[g] = Vector::splat(runs.term[runs.probeB[g]]);
  }
  std::size_t best = kNotFound;
  const auto better = [&](std::ptrdiff_t anchor) {
    for (std::size_t g = 0; g < runs.count; ++g) {
      const std::ptrdiff_t a = anchor + static_cast<std::ptrdiff_t>(runs.probeA[g]);
      const std::ptrdiff_t b = anchor + static_cast<std::ptrdiff_t>(runs.probeB[g]);
      if (a < 0 || b >= end || text[a] != runs.term[runs.probeA[g]] ||
          text[b] != runs.term[runs.probeB[g]]) {
        continue;
      }
      best = std::min(best, runAt(plan, g, text, size, from, anchor));
    }
  };
  const auto passed = [&](std::ptrdiff_t anchor) {
    return best != kNotFound && anchor >= static_cast<std::ptrdiff_t>(best);
  };
  // The first anchor whose runs may start at `from` or after it.
  std::ptrdiff_t anchor =
      static_cast<std::ptrdiff_t>(from) - static_cast<std::ptrdiff_t>(runs.termLength - plan.length);
  for (; anchor + lowestProbe < 0 && anchor <= lastStart; ++anchor) {
    if (passed(anchor)) return best;
    better(anchor);
  }
  const auto width = static_cast<std::ptrdiff_t>(Vector::kWidth);
  for (; anchor + highestProbe + width <= end; anchor += width) {
    if (passed(anchor)) return best;
    const auto probed = [&](std::size_t g) {
      const auto a = static_cast<std::size_t>(anchor + static_cast<std::ptrdiff_t>(runs.probeA[g]));
      const auto b = static_cast<std::size_t>(anchor + static_cast<std::ptrdiff_t>(runs.probeB[g]));
      return Vector::both(Vector::equal(Vector::load(text + a), bytesA[g]),
                          Vector::equal(Vector::load(text + b), bytesB[g]));
    };
    auto hits = probed(0);
    for (std::size_t g = 1; g < runs.count; ++g) hits = Vector::either(hits, probed(g));
    for (unsigned mask = Vector::mask(hits); mask != 0; mask &= mask - 1) {
      const std::ptrdiff_t candidate = anchor + __builtin_ctz(mask);
      if (passed(candidate)) return best;
      better(candidate);
    }
  }
  for (; anchor <= lastStart; ++anchor) {
    if (passed(anchor)) return best;
    better(anchor);
  }
  return best;
}

}  // namespace
}  // namespace morfeta::needle_kernel
