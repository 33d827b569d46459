#pragma once
// The vector loop shared by the SSE2 and AVX2 finders; included only by the
// two files that instantiate it, each compiled for its instruction set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    if (place[plan.probeA] != needle[plan.probeA] || place[plan.probeB] != needle[plan.probeB] ||
        (plan.threeProbes && place[plan.probeC] != needle[plan.probeC])) {
      continue;
    }
    if (plan.probesAreWhole || std::memcmp(place, needle, plan.length) == 0) return true;
  }
  return false;
}

// The first place p in [from, size - length] where some needle stands, or
// kNotFound. `Vector` gives the width and the load, compare, and, or and
// mask of one instruction set; `kCount`, when not 0, the number of needles,
// so that the loop over them unrolls for the common one or two; `kThree`
// whether the plan's third probe is compared too.
template <typename Vector, std::size_t kCount = 0, bool kThree = false>
std::size_t findNeedles(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const std::size_t count = kCount != 0 ? kCount : plan.count;
  const std::size_t lastStart = size - plan.length;
  // The farthest offset a vector is loaded at.
  const std::size_t reach = kThree ? std::max(plan.probeB, plan.probeC) : plan.probeB;
  typename Vector::Type probesA[kCount != 0 ? kCount : kMostNeedles];
  typename Vector::Type probesB[kCount != 0 ? kCount : kMostNeedles];
  typename Vector::Type probesC[kCount != 0 ? kCount : kMostNeedles];
  for (std::size_t n = 0; n < count; ++n) {
    probesA[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeA]);
    probesB[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeB]);
    probesC[n] = Vector::splat(plan.bytes[n * plan.length + plan.probeC]);
  }
  const auto hitsAt = [&](std::size_t at) {
    const auto atA = Vector::load(text + at + plan.probeA);
    const auto atB = Vector::load(text + at + plan.probeB);
    const auto atC = kThree ? Vector::load(text + at + plan.probeC) : atA;
    const auto needleHits = [&](std::size_t n) {
      const auto two = Vector::both(Vector::equal(atA, probesA[n]), Vector::equal(atB, probesB[n]));
      return kThree ? Vector::both(two, Vector::equal(atC, probesC[n])) : two;
    };
    auto hits = needleHits(0);
    for (std::size_t n = 1; n < count; ++n) hits = Vector::either(hits, needleHits(n));
    return std::uint64_t{Vector::mask(hits)};
  };
  // The candidates of `mask`, places from `at` on: the first where a needle
  // stands, kNotFound past the last start, or kNoneAmong.
  constexpr std::size_t kNoneAmong = kNotFound - 1;
  const auto firstOf = [&](std::uint64_t mask, std::size_t at) {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (candidate > lastStart) return kNotFound;
      if (plan.probesAreWhole || needleAt(plan, text + candidate)) return candidate;
    }
    return kNoneAmong;
  };
  std::size_t place = from;
  // Two vectors a step where the text is long enough, so that the loop's own
  // work is shared by twice the places.
  for (; place + reach + 2 * Vector::kWidth <= size; place += 2 * Vector::kWidth) {
    const std::uint64_t mask = hitsAt(place) | hitsAt(place + Vector::kWidth) << Vector::kWidth;
    if (mask == 0) continue;
    if (const std::size_t found = firstOf(mask, place); found != kNoneAmong) return found;
  }
  for (; place + reach + Vector::kWidth <= size; place += Vector::kWidth) {
    const std::uint64_t mask = hitsAt(place);
    if (mask == 0) continue;
    if (const std::size_t found = firstOf(mask, place); found != kNoneAmong) return found;
  }
  for (; place <= lastStart; ++place) {
    if (needleAt(plan, text + place)) return place;
  }
  return kNotFound;
}

// findNeedles for the plan's number of needles.
template <typename Vector, bool kThree>
std::size_t findNeedlesOfCount(const Plan& plan, const char* text, std::size_t size,
                               std::size_t from) {
  if (plan.count == 1) return findNeedles<Vector, 1, kThree>(plan, text, size, from);
  if (plan.count == 2) return findNeedles<Vector, 2, kThree>(plan, text, size, from);
  return findNeedles<Vector, 0, kThree>(plan, text, size, from);
}

// The same for its probes.
template <typename Vector>
std::size_t findNeedlesOfPlan(const Plan& plan, const char* text, std::size_t size,
                              std::size_t from) {
  if (plan.threeProbes) return findNeedlesOfCount<Vector, true>(plan, text, size, from);
  return findNeedlesOfCount<Vector, false>(plan, text, size, from);
}

// Where a run of group `group` starts at `anchor` or after it, in
// [from, size - length]: the term's bytes are compared outward from the
// group's first probed offset, whose byte is known to agree. Gives the
// place, or kNotFound.
inline std::size_t runAt(const Plan& plan, std::size_t group, const char* text, std::size_t size,
                         std::size_t from, std::ptrdiff_t anchor) {
  const RunGroups& runs = plan.runs;
  const auto length = static_cast<std::ptrdiff_t>(plan.length);
  const std::ptrdiff_t lowest =
      std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(from) - anchor);
  const std::ptrdiff_t highest = std::min<std::ptrdiff_t>(
      static_cast<std::ptrdiff_t>(runs.termLength), static_cast<std::ptrdiff_t>(size) - anchor);
  auto first = static_cast<std::ptrdiff_t>(runs.offsets[group][0]);
  if (first < lowest || first >= highest) return kNotFound;
  while (first > lowest && text[anchor + first - 1] == runs.term[first - 1]) --first;
  std::ptrdiff_t end = static_cast<std::ptrdiff_t>(runs.offsets[group][0]) + 1;
  while (end - first < length && end < highest && text[anchor + end] == runs.term[end]) ++end;
  if (end - first < length) return kNotFound;
  return static_cast<std::size_t>(anchor + first);
}

// The first place in [from, size - length] where a run of the plan's term
// stands, or kNotFound: the anchors are taken in ascending order, and a run
// starts at its anchor or after it, so the first run found is the first
// only once no anchor before it is left. `kGroups` and `kProbes`, when not
// 0, the numbers of groups and of offsets in each, so that the loops over
// them unroll.
template <typename Vector, std::size_t kGroups = 0, std::size_t kProbes = 0>
std::size_t findRuns(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  if (size < plan.length || from > size - plan.length) return kNotFound;
  const RunGroups& runs = plan.runs;
  const std::size_t groups = kGroups != 0 ? kGroups : runs.count;
  const std::size_t probes = kProbes != 0 ? kProbes : runs.probes;
  const auto lastStart = static_cast<std::ptrdiff_t>(size - plan.length);
  const auto end = static_cast<std::ptrdiff_t>(size);
  std::ptrdiff_t lowestProbe = end;
  std::ptrdiff_t highestProbe = 0;
  constexpr std::size_t kGroupsHeld = kGroups != 0 ? kGroups : kMostRunGroups;
  constexpr std::size_t kProbesHeld = kProbes != 0 ? kProbes : kMostRunProbes;
  std::ptrdiff_t offsets[kGroupsHeld][kProbesHeld] = {};
  typename Vector::Type bytes[kGroupsHeld][kProbesHeld];
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t k = 0; k < probes; ++k) {
      offsets[g][k] = static_cast<std::ptrdiff_t>(runs.offsets[g][k]);
      bytes[g][k] = Vector::splat(runs.term[offsets[g][k]]);
    }
    lowestProbe = std::min(lowestProbe, offsets[g][0]);
    highestProbe = std::max(highestProbe, offsets[g][probes - 1]);
  }
  std::size_t best = kNotFound;
  // Whether the anchor is at or past the best place found: no run of it or
  // of a later anchor can start before that place.
  const auto passed = [&](std::ptrdiff_t anchor) {
    return best != kNotFound && anchor >= static_cast<std::ptrdiff_t>(best);
  };
  const auto tryAnchor = [&](std::ptrdiff_t anchor) {
    for (std::size_t g = 0; g < groups; ++g) {
      bool agree = true;
      for (std::size_t k = 0; k < probes && agree; ++k) {
        const std::ptrdiff_t at = anchor + offsets[g][k];
        agree = at >= 0 && at < end && text[at] == runs.term[offsets[g][k]];
      }
      if (agree) best = std::min(best, runAt(plan, g, text, size, from, anchor));
    }
  };
  // The first anchor whose runs may start at `from` or after it.
  std::ptrdiff_t anchor = static_cast<std::ptrdiff_t>(from) -
                          static_cast<std::ptrdiff_t>(runs.termLength - plan.length);
  for (; anchor + lowestProbe < 0 && anchor <= lastStart; ++anchor) {
    if (passed(anchor)) return best;
    tryAnchor(anchor);
  }
  if (passed(anchor)) return best;
  const auto hitsAt = [&](std::ptrdiff_t first) {
    const auto probed = [&](std::size_t g) {
      const auto at = [&](std::size_t k) {
        return Vector::equal(Vector::load(text + static_cast<std::size_t>(first + offsets[g][k])),
                             bytes[g][k]);
      };
      auto agree = at(0);
      for (std::size_t k = 1; k < probes; ++k) agree = Vector::both(agree, at(k));
      return agree;
    };
    auto hits = probed(0);
    for (std::size_t g = 1; g < groups; ++g) hits = Vector::either(hits, probed(g));
    return std::uint64_t{Vector::mask(hits)};
  };
  // The candidates of `mask`, anchors from `first` on, tried in order: true
  // once a run is found that no later anchor can better.
  const auto triedAll = [&](std::uint64_t mask, std::ptrdiff_t first) {
    for (; mask != 0; mask &= mask - 1) {
      const std::ptrdiff_t candidate = first + __builtin_ctzll(mask);
      if (passed(candidate)) return true;
      tryAnchor(candidate);
    }
    return false;
  };
  const auto width = static_cast<std::ptrdiff_t>(Vector::kWidth);
  // Two vectors a step where the text is long enough, so that the loop's own
  // work is shared by twice the anchors.
  for (; anchor + highestProbe + 2 * width <= end; anchor += 2 * width) {
    const std::uint64_t mask = hitsAt(anchor) | hitsAt(anchor + width) << Vector::kWidth;
    if (mask == 0) continue;
    if (triedAll(mask, anchor) || passed(anchor + 2 * width)) return best;
  }
  for (; anchor + highestProbe + width <= end; anchor += width) {
    const std::uint64_t mask = hitsAt(anchor);
    if (mask == 0) continue;
    if (triedAll(mask, anchor) || passed(anchor + width)) return best;
  }
  for (; anchor <= lastStart; ++anchor) {
    if (passed(anchor)) return best;
    tryAnchor(anchor);
  }
  return best;
}

// findRuns for the plan's numbers of groups and offsets.
template <typename Vector>
std::size_t findRunsOfPlan(const Plan& plan, const char* text, std::size_t size, std::size_t from) {
  const RunGroups& runs = plan.runs;
  if (runs.count == 1 && runs.probes == 2) return findRuns<Vector, 1, 2>(plan, text, size, from);
  if (runs.count == 1 && runs.probes == 3) return findRuns<Vector, 1, 3>(plan, text, size, from);
  if (runs.count == 2 && runs.probes == 2) return findRuns<Vector, 2, 2>(plan, text, size, from);
  if (runs.count == 2 && runs.probes == 3) return findRuns<Vector, 2, 3>(plan, text, size, from);
  return findRuns<Vector>(plan, text, size, from);
}

}  // namespace
}  // namespace morfeta::needle_kernel
