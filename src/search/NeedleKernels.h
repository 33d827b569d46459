#pragma once
#include <cstddef>
#include <cstdint>

namespace morfeta::needle_kernel {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
inline constexpr std::size_t kMostNeedles = 32;

// Many needles are shared out among this many buckets by their place in
// the plan, and told apart at a place by the halves of their first
// kBucketPositions bytes.
inline constexpr std::size_t kBuckets = 8;
inline constexpr std::size_t kBucketPositions = 3;

// The runs of one term (its pieces of one length, taken at every start)
// can be looked for by where the term itself would start: a run that
// starts at offset i of the term and at place p of the text puts the
// term's start, its anchor, at p - i. The runs are shared out in groups
// of neighbours, and every run of a group holds two or three offsets of
// the term; where the text holds the term's bytes of those offsets at some
// anchor, the term's bytes around them are compared to see whether a whole
// run stands there. The work at an anchor grows with the groups, which are
// one or two for a term of five letters or more, not with the runs.
inline constexpr std::size_t kMostRunGroups = 4;
inline constexpr std::size_t kMostRunProbes = 3;

struct RunGroups {
  const char* term = nullptr;
  std::size_t termLength = 0;
  std::size_t count = 0;   // none: the runs are looked for as needles
  std::size_t probes = 0;  // offsets compared in each group, ascending
  std::size_t offsets[kMostRunGroups][kMostRunProbes] = {};
};

// Needles of one length, one after the other in `bytes`, and two offsets
// within a needle whose bytes are compared first, at every place at once.
struct Plan {
  const char* bytes = nullptr;
  std::size_t count = 0;
  std::size_t length = 0;
  std::size_t probeA = 0;
  std::size_t probeB = 0;
  // Where the bytes of the two offsets stand together often, a third is
  // compared with them, at every place: a candidate that is not a needle
  // costs far more than a compare.
  bool threeProbes = false;
  std::size_t probeC = 0;
  // Whether the probed bytes are the whole needle, so that where they agree
  // the needle stands and nothing is left to compare.
  bool probesAreWhole = false;
  // For the buckets: the first `positions` bytes of the needles (at most
  // kBucketPositions), and for each the buckets whose needles hold there
  // each low half (`low[k][byte & 15]`) and each high half of a byte.
  std::size_t positions = 0;
  alignas(16) std::uint8_t low[kBucketPositions][16] = {};
  alignas(16) std::uint8_t high[kBucketPositions][16] = {};
  // When the needles are the runs of one term, of `length` bytes, and are
  // looked for by their anchors.
  RunGroups runs;
};

// The first place p in [from, size - length] where a needle of the plan
// starts, or kNotFound.
using FindFunction = std::size_t (*)(const Plan& plan, const char* text, std::size_t size,
                                     std::size_t from);

std::size_t findNeedlesPortable(const Plan& plan, const char* text, std::size_t size,
                                std::size_t from);
#if defined(__x86_64__)
std::size_t findNeedlesSse2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
std::size_t findNeedlesAvx2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
// The same for many needles, at a cost that does not grow with their number.
std::size_t findNeedlesInBucketsAvx2(const Plan& plan, const char* text, std::size_t size,
                                     std::size_t from);
// The runs of `plan.runs`, by their anchors.
std::size_t findRunsSse2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
std::size_t findRunsAvx2(const Plan& plan, const char* text, std::size_t size, std::size_t from);
#endif
// From this many needles on, the buckets take less work than the probes.
inline constexpr std::size_t kBucketsFromNeedles = 3;

}  // namespace morfeta::needle_kernel
