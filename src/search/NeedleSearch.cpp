#include "search/NeedleSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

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

}  // namespace

NeedleSearch::NeedleSearch(const std::vector<std::string_view>& needles) : kernel_(fastest()) {
  if (needles.empty() || needles.front().empty()) throw std::invalid_argument("no needle");
  length_ = needles.front().size();
  std::string bytes;
  std::size_t count = 0;
  for (const std::string_view needle : needles) {
    if (needle.size() != length_) throw std::invalid_argument("needles of different lengths");
    bool known = false;
    for (std::size_t n = 0; n < count && !known; ++n) {
      known = std::string_view(bytes).substr(n * length_, length_) == needle;
    }
    if (known) continue;
    bytes += needle;
    ++count;
  }
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
  // The two offsets whose bytes, over all the needles, are seldom in notes;
  // of the second, among offsets as seldom, the one farthest from the
  // first, since neighbouring letters go together in words far more often.
  std::vector<unsigned> frequencies(length_, 0);
  for (std::size_t offset = 0; offset < length_; ++offset) {
    for (std::size_t n = 0; n < count; ++n) {
      frequencies[offset] +=
          kByteFrequency[static_cast<unsigned char>((*bytes_)[n * length_ + offset])];
    }
  }
  const auto rarest = [&](auto better) {
    std::size_t best = length_;
    for (std::size_t offset = 0; offset < length_; ++offset) {
      if (best == length_ || better(offset, best)) best = offset;
    }
    return best;
  };
  std::size_t probeA =
      rarest([&](std::size_t a, std::size_t b) { return frequencies[a] < frequencies[b]; });
  const auto distance = [&](std::size_t offset) {
    return offset > probeA ? offset - probeA : probeA - offset;
  };
  std::size_t probeB = length_ == 1 ? probeA : rarest([&](std::size_t a, std::size_t b) {
    if (a == probeA) return false;
    if (b == probeA) return true;
    return frequencies[a] != frequencies[b] ? frequencies[a] < frequencies[b]
                                            : distance(a) > distance(b);
  });
  if (probeA > probeB) std::swap(probeA, probeB);
  // The vector kernels hold the probes of at most kMostNeedles needles; a
  // longer set (the runs of a long approximate term) is looked for in groups.
  for (std::size_t first = 0; first < count; first += needle_kernel::kMostNeedles) {
    Group group{};
    group.plan.bytes = bytes_->data() + first * length_;
    group.plan.count = std::min(needle_kernel::kMostNeedles, count - first);
    group.plan.length = length_;
    group.plan.probeA = probeA;
    group.plan.probeB = probeB;
    group.plan.probesAreWhole = length_ <= 2;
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
      if (plan.count >= needle_kernel::kBucketsFromNeedles) {
        return needle_kernel::findNeedlesInBucketsAvx2;
      }
      return needle_kernel::findNeedlesAvx2;
    case Kernel::kSse2:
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
