#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/NeedleKernels.h"

namespace morfeta {

// Finds the first place in a text where any of a few byte strings of one
// length stands. Two bytes of the strings, chosen among those that notes
// hold least often, are compared at 16 or 32 places at once; only the
// places where both agree are compared in full.
class NeedleSearch {
 public:
  // The ways of comparing: one place at a time, SSE2, AVX2.
  enum class Kernel { kPortable, kSse2, kAvx2 };

  // At least one needle; all of one length, at least one byte.
  explicit NeedleSearch(const std::vector<std::string_view>& needles);

  // The first place at or after `from` where a needle starts, or npos.
  std::size_t find(std::string_view text, std::size_t from) const {
    return findWith(kernel_, text, from);
  }
  std::size_t findWith(Kernel kernel, std::string_view text, std::size_t from) const;
  std::size_t length() const { return length_; }

  static bool supported(Kernel kernel);
  // The fastest kernel this processor runs, asked once.
  static Kernel fastest();

 private:
  static std::size_t findInGroup(Kernel kernel, const needle_kernel::Plan& plan,
                                 std::string_view text, std::size_t from);

  std::string bytes_;  // the needles one after the other
  std::size_t count_ = 0;
  std::size_t length_ = 0;
  std::size_t probeA_ = 0;
  std::size_t probeB_ = 0;
  Kernel kernel_;
};

}  // namespace morfeta
