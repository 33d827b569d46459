#include "search/NeedleSearch.h"

#include <algorithm>
#include <array>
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

}  // namespace

NeedleSearch::NeedleSearch(const std::vector<std::string_view>& needles) : kernel_(fastest()) {
  if (needles.empty() || needles.front().empty()) throw std::invalid_argument("no needle");
  length_ = needles.front().size();
  for (const std::string_view needle : needles) {
    if (needle.size() != length_) throw std::invalid_argument("needles of different lengths");
    bool known = false;
    for (std::size_t n = 0; n < count_ && !known; ++n) {
      known = std::string_view(bytes_).substr(n * length_, length_) == needle;
    }
    if (known) continue;
    bytes_ += needle;
    ++count_;
  }
  // The two offsets whose bytes, over all the needles, are seldom in notes;
  // of the second, among offsets as seldom, the one farthest from the
  // first, since neighbouring letters go together in words far more often.
  std::vector<unsigned> frequencies(length_, 0);
  for (std::size_t offset = 0; offset < length_; ++offset) {
    for (std::size_t n = 0; n < count_; ++n) {
      frequencies[offset] +=
          kByteFrequency[static_cast<unsigned char>(bytes_[n * length_ + offset])];
    }
  }
  const auto rarest = [&](auto better) {
    std::size_t best = length_;
    for (std::size_t offset = 0; offset < length_; ++offset) {
      if (best == length_ || better(offset, best)) best = offset;
    }
    return best;
  };
  probeA_ = rarest([&](std::size_t a, std::size_t b) { return frequencies[a] < frequencies[b]; });
  const auto distance = [&](std::size_t offset) {
    return offset > probeA_ ? offset - probeA_ : probeA_ - offset;
  };
  probeB_ = length_ == 1 ? probeA_ : rarest([&](std::size_t a, std::size_t b) {
    if (a == probeA_) return false;
    if (b == probeA_) return true;
    return frequencies[a] != frequencies[b] ? frequencies[a] < frequencies[b]
                                            : distance(a) > distance(b);
  });
  if (probeA_ > probeB_) std::swap(probeA_, probeB_);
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
  // The vector kernels hold the probes of at most kMostNeedles needles; a
  // longer set (the runs of a long approximate term) is looked for in groups.
  for (std::size_t group = 0; group < count_; group += needle_kernel::kMostNeedles) {
    const needle_kernel::Plan plan{bytes_.data() + group * length_,
                                   std::min(needle_kernel::kMostNeedles, count_ - group), length_,
                                   probeA_, probeB_};
    found = std::min(found, findInGroup(kernel, plan, text, from));
  }
  return found == needle_kernel::kNotFound ? std::string_view::npos : found;
}

std::size_t NeedleSearch::findInGroup(Kernel kernel, const needle_kernel::Plan& plan,
                                      std::string_view text, std::size_t from) {
  switch (kernel) {
#if defined(__x86_64__)
    case Kernel::kAvx2:
      if (plan.count >= needle_kernel::kBucketsFromNeedles) {
        return needle_kernel::findNeedlesInBucketsAvx2(plan, text.data(), text.size(), from);
      }
      return needle_kernel::findNeedlesAvx2(plan, text.data(), text.size(), from);
    case Kernel::kSse2:
      return needle_kernel::findNeedlesSse2(plan, text.data(), text.size(), from);
#endif
    default:
      break;
  }
  std::size_t found = needle_kernel::kNotFound;
  if (from > text.size()) return found;
  for (std::size_t n = 0; n < plan.count; ++n) {
    const void* at =
        ::memmem(text.data() + from, text.size() - from, plan.bytes + n * plan.length, plan.length);
    if (at == nullptr) continue;
    found = std::min(found, static_cast<std::size_t>(static_cast<const char*>(at) - text.data()));
  }
  return found;
}

}  // namespace morfeta
