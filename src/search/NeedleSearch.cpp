#include "search/NeedleSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "search/NeedleKernels.h"

namespace morfeta {
namespace {

// How often a byte stands in a note, roughly, in thousandths: blanks and
// vowels often, letters like Q and most other bytes seldom.
constexpr std::array<unsigned short, 256> byteFrequencies() {
  std::array<unsigned short, 256> table{};
  for (auto& frequency : table) frequency = 1;
  const std::pair<char, unsigned short> common[] = {
      {' ', 250}, {'E', 80}, {'A', 80}, {'I', 75}, {'O', 70}, {'N', 45}, {'R', 45},  {'T', 45},
      {'L', 45},  {'S', 40}, {'C', 35}, {'D', 30}, {'U', 25}, {'P', 25}, {'M', 25},  {'V', 15},
      {'G', 15},  {'B', 10}, {'F', 10}, {'Z', 8},  {'H', 6},  {'Q', 3},  {'\r', 13}, {'\n', 13}};
  for (const auto& [byte, frequency] : common) {
    table[static_cast<unsigned char>(byte)] = frequency;
  }
  for (char digit = '0'; digit <= '9'; ++digit) table[static_cast<unsigned char>(digit)] = 10;
  return table;
}

constexpr std::array<unsigned short, 256> kByteFrequency = byteFrequencies();

NeedleSearch::Kernel detectFastest() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return NeedleSearch::Kernel::kAvx2;
  return NeedleSearch::Kernel::kSse2;
#else
  return NeedleSearch::Kernel::kPortable;
#endif
}

// The buckets whose needles hold each half of each of the first bytes.
void fillBucketTables(needle_kernel::Plan& plan) {
  plan.positions = std::min(needle_kernel::kBucketPositions, plan.length);
  for (std::size_t n = 0; n < plan.count; ++n) {
    const auto bucket = static_cast<std::uint8_t>(1u << (n % needle_kernel::kBuckets));
    for (std::size_t k = 0; k < plan.positions; ++k) {
      const auto byte = static_cast<std::uint8_t>(plan.bytes[n * plan.length + k]);
      plan.low[k][byte & 0xF] |= bucket;
      plan.high[k][byte >> 4] |= bucket;
    }
  }
}

// Of the offsets [first, last) weighed by `frequencies`, `count` (or as
// many as there are) whose bytes are seldom in notes, in ascending order:
// each the most seldom of those left, and of offsets as seldom the one
// farthest from those taken, since neighbouring letters go together in
// words far more often.
std::vector<std::size_t> rarestOffsets(const std::vector<unsigned>& frequencies, std::size_t first,
                                       std::size_t last, std::size_t count) {
  std::vector<std::size_t> taken;
  const auto distance = [&](std::size_t offset) {
    std::size_t nearest = last - first;
    for (const std::size_t other : taken) {
      nearest = std::min(nearest, offset > other ? offset - other : other - offset);
    }
    return nearest;
  };
  while (taken.size() < std::min(count, last - first)) {
    std::size_t best = last;
    for (std::size_t offset = first; offset < last; ++offset) {
      if (std::find(taken.begin(), taken.end(), offset) != taken.end()) continue;
      if (best == last || frequencies[offset] < frequencies[best] ||
          (frequencies[offset] == frequencies[best] && distance(offset) > distance(best))) {
        best = offset;
      }
    }
    taken.push_back(best);
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

// Where the bytes of the two probes stand together at one place in 10,000
// or more (by the table, summed over the needles), a third probe is
// compared with them. Letters of words, and digits of numbers, go together
// more often than the table tells: PORTATIL's two probes, P and L seven
// bytes on, stand together at 2.0 M places of 10 M realistic notes, where
// the term stands at 270,000, and with a third at under 500,000; 80386's,
// 8 and 6, at 1.2 M, where the term stands at 615,000. On 2 cores its count
// took 77 ms, now 51; 80386's 63, now 51. Where the pair is seldom, as Q
// and Q, a third probe is work for nothing.
constexpr unsigned kThirdProbeFromPairs = 100;  // thousandths times thousandths

// The third probe of needles of `length` bytes one after the other in
// `needles`, whose first two are `probes`, when it pays.
std::optional<std::size_t> thirdProbe(std::string_view needles, std::size_t length,
                                      const std::vector<unsigned>& frequencies,
                                      const std::vector<std::size_t>& probes) {
  if (length < 3) return std::nullopt;
  unsigned pairs = 0;
  for (std::size_t at = 0; at < needles.size(); at += length) {
    pairs += kByteFrequency[static_cast<unsigned char>(needles[at + probes.front()])] *
             kByteFrequency[static_cast<unsigned char>(needles[at + probes.back()])];
  }
  if (pairs < kThirdProbeFromPairs) return std::nullopt;
  // The offsets are taken one at a time, so the three rarest hold the two.
  for (const std::size_t offset : rarestOffsets(frequencies, 0, length, 3)) {
    if (offset != probes.front() && offset != probes.back()) return offset;
  }
  return std::nullopt;
}

// The work of a finder at 32 places, counted in vector operations, with a
// candidate that the probes let through counted as kCandidateWork.
constexpr double kCandidateWork = 40;
constexpr double kBucketWork = 26;

// The runs of `length` bytes of a term, at every start, in neighbouring
// groups that share `probes` offsets of the term: a group of runs starting
// at offsets i .. j all hold the offsets [j, i + length), as many as
// `probes` when j - i <= length - probes.
needle_kernel::RunGroups runGroupsOf(std::string_view term, std::size_t length, std::size_t probes,
                                     const std::vector<unsigned>& frequencies) {
  needle_kernel::RunGroups groups;
  if (length < probes) return groups;
  const std::size_t runs = term.size() - length + 1;
  const std::size_t perGroup = length - probes + 1;
  groups.count = (runs + perGroup - 1) / perGroup;
  if (groups.count > needle_kernel::kMostRunGroups) {
    groups.count = 0;
    return groups;
  }
  groups.term = term.data();
  groups.termLength = term.size();
  groups.probes = probes;
  for (std::size_t g = 0; g < groups.count; ++g) {
    const std::size_t firstRun = g * perGroup;
    const std::size_t lastRun = std::min(runs, firstRun + perGroup) - 1;
    const std::vector<std::size_t> offsets =
        rarestOffsets(frequencies, lastRun, firstRun + length, probes);
    std::copy(offsets.begin(), offsets.end(), groups.offsets[g]);
  }
  return groups;
}

// The work of looking for runs by their anchors: the compares of every
// group, and the candidates let through by how often notes hold the probed
// bytes together (neighbouring ones, going together in words, taken three
// times as often as apart).
double anchorWork(const needle_kernel::RunGroups& groups,
                  const std::vector<unsigned>& frequencies) {
  double work = 4 + static_cast<double>(groups.count * (2 * groups.probes + 1));
  for (std::size_t g = 0; g < groups.count; ++g) {
    double together = 1;
    for (std::size_t k = 0; k < groups.probes; ++k) {
      together *= frequencies[groups.offsets[g][k]] / 1000.0;
      if (k > 0 && groups.offsets[g][k] == groups.offsets[g][k - 1] + 1) together *= 3;
    }
    work += 32 * together * kCandidateWork;
  }
  return work;
}

// The runs of a term by their anchors, when that takes less work than the
// needle kernels on the `differentRuns`: groups fewer than the different
// runs (which two needles' probes compare for less), and less work than
// the buckets. None otherwise.
needle_kernel::RunGroups runGroups(std::string_view term, std::size_t length,
                                   std::size_t differentRuns) {
  needle_kernel::RunGroups chosen;
  if (length < 2 || length > term.size()) return chosen;
  std::vector<unsigned> frequencies(term.size());
  for (std::size_t offset = 0; offset < term.size(); ++offset) {
    frequencies[offset] = kByteFrequency[static_cast<unsigned char>(term[offset])];
  }
  double least = differentRuns >= needle_kernel::kBucketsFromNeedles
                     ? kBucketWork
                     : std::numeric_limits<double>::max();
  for (std::size_t probes = 2; probes <= needle_kernel::kMostRunProbes; ++probes) {
    const needle_kernel::RunGroups groups = runGroupsOf(term, length, probes, frequencies);
    if (groups.count == 0 || groups.count >= differentRuns) continue;
    if (const double work = anchorWork(groups, frequencies); work < least) {
      least = work;
      chosen = groups;
    }
  }
  return chosen;
}

}  // namespace

NeedleSearch::NeedleSearch(const std::vector<std::string_view>& needles)
    : NeedleSearch(needles, std::string_view(), 0) {}

NeedleSearch NeedleSearch::ofRuns(std::string_view term, std::size_t length) {
  std::vector<std::string_view> runs;
  for (std::size_t start = 0; start + length <= term.size(); ++start) {
    runs.push_back(term.substr(start, length));
  }
  return NeedleSearch(runs, term, length);
}

NeedleSearch::NeedleSearch(const std::vector<std::string_view>& needles, std::string_view term,
                           std::size_t runLength)
    : kernel_(fastest()) {
  if (needles.empty() || needles.front().empty()) throw std::invalid_argument("no needle");
  length_ = needles.front().size();
  auto stored = std::make_shared<Stored>();
  stored->term = term;
  std::size_t count = 0;
  for (const std::string_view needle : needles) {
    if (needle.size() != length_) throw std::invalid_argument("needles of different lengths");
    bool known = false;
    for (std::size_t n = 0; n < count && !known; ++n) {
      known = std::string_view(stored->needles).substr(n * length_, length_) == needle;
    }
    if (known) continue;
    stored->needles += needle;
    ++count;
  }
  stored_ = stored;
  const std::string& bytes = stored_->needles;
  std::vector<unsigned> frequencies(length_, 0);
  for (std::size_t offset = 0; offset < length_; ++offset) {
    for (std::size_t n = 0; n < count; ++n) {
      frequencies[offset] +=
          kByteFrequency[static_cast<unsigned char>(bytes[n * length_ + offset])];
    }
  }
  // Two probes, or one twice for a needle of one byte.
  const std::vector<std::size_t> probes = rarestOffsets(frequencies, 0, length_, 2);
  const std::size_t probeA = probes.front();
  const std::size_t probeB = probes.back();
  const std::optional<std::size_t> probeC = thirdProbe(bytes, length_, frequencies, probes);
  const needle_kernel::RunGroups runs = runGroups(stored_->term, runLength, count);
  // The vector kernels hold the probes of at most kMostNeedles needles; a
  // longer set (the runs of a long approximate term) is looked for in
  // groups, unless it is looked for by its anchors.
  const std::size_t perPlan = runs.count > 0 ? count : needle_kernel::kMostNeedles;
  for (std::size_t first = 0; first < count; first += perPlan) {
    Group group{};
    group.plan.bytes = bytes.data() + first * length_;
    group.plan.count = std::min(perPlan, count - first);
    group.plan.length = length_;
    group.plan.probeA = probeA;
    group.plan.probeB = probeB;
    group.plan.threeProbes = probeC.has_value();
    group.plan.probeC = probeC.value_or(0);
    group.plan.probesAreWhole = length_ <= 2;
    group.plan.runs = runs;
    fillBucketTables(group.plan);
    group.find = findFunction(kernel_, group.plan);
    groups_.push_back(group);
  }
}

bool NeedleSearch::supported(Kernel kernel) {
  switch (kernel) {
    case Kernel::kPortable:
      return true;
    case Kernel::kSse2:
      return fastest() != Kernel::kPortable;
    case Kernel::kAvx2:
      return fastest() == Kernel::kAvx2;
  }
  return false;
}

NeedleSearch::Kernel NeedleSearch::fastest() {
  static const Kernel kernel = detectFastest();
  return kernel;
}

std::size_t NeedleSearch::findWith(Kernel kernel, std::string_view text, std::size_t from) const {
  std::size_t found = needle_kernel::kNotFound;
  for (const Group& group : groups_) {
    found = std::min(found,
                     findFunction(kernel, group.plan)(group.plan, text.data(), text.size(), from));
  }
  return found;
}

std::size_t NeedleSearch::findInGroups(std::string_view text, std::size_t from) const {
  std::size_t found = needle_kernel::kNotFound;
  for (const Group& group : groups_) {
    found = std::min(found, group.find(group.plan, text.data(), text.size(), from));
  }
  return found;
}

needle_kernel::FindFunction NeedleSearch::findFunction(Kernel kernel,
                                                       const needle_kernel::Plan& plan) {
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kAvx2:
      if (plan.runs.count > 0) return needle_kernel::findRunsAvx2;
      if (plan.count >= needle_kernel::kBucketsFromNeedles) {
        return needle_kernel::findNeedlesInBucketsAvx2;
      }
      return needle_kernel::findNeedlesAvx2;
    case Kernel::kSse2:
      if (plan.runs.count > 0) return needle_kernel::findRunsSse2;
      return needle_kernel::findNeedlesSse2;
#endif
    default:
      return needle_kernel::findNeedlesPortable;
  }
}

namespace needle_kernel {

std::size_t findNeedlesPortable(const Plan& plan, const char* text, std::size_t size,
                                std::size_t from) {
  std::size_t found = kNotFound;
  if (from > size) return found;
  for (std::size_t n = 0; n < plan.count; ++n) {
    const void* at = ::memmem(text + from, size - from, plan.bytes + n * plan.length, plan.length);
    if (at == nullptr) continue;
    found = std::min(found, static_cast<std::size_t>(static_cast<const char*>(at) - text));
  }
  return found;
}

}  // namespace needle_kernel
}  // namespace morfeta
