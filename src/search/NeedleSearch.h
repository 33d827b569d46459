#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/NeedleKernels.h"

namespace morfeta {

// Finds the first place in a text where any of a few byte strings of one
// length stands. Two bytes of the strings, chosen among those that notes
// hold least often, are compared at 16 or 32 places at once; only the
// places where both agree are compared in full. Many strings are told
// apart by buckets, and the runs of one term by where the term would stand.
class NeedleSearch {
 public:
  // The ways of comparing: one place at a time, SSE2, AVX2.
  enum class Kernel { kPortable, kSse2, kAvx2 };

  // At least one needle; all of one length, at least one byte.
  explicit NeedleSearch(const std::vector<std::string_view>& needles);
  // The runs of `length` bytes of `term`, taken at every start (at least
  // one): looked for by where the term would stand around them, when that
  // takes less work than looking for each.
  static NeedleSearch ofRuns(std::string_view term, std::size_t length);

  // The first place at or after `from` where a needle starts, or npos.
  std::size_t find(std::string_view text, std::size_t from) const {
    // npos and kNotFound are the same number.
    if (groups_.size() == 1) {
      return groups_.front().find(groups_.front().plan, text.data(), text.size(), from);
    }
    return findInGroups(text, from);
  }
  std::size_t findWith(Kernel kernel, std::string_view text, std::size_t from) const;
  std::size_t length() const { return length_; }

  static bool supported(Kernel kernel);
  // The fastest kernel this processor runs, asked once.
  static Kernel fastest();

 private:
  // A plan (at most kMostNeedles needles, or all the runs of a term looked
  // for by their anchors) and the function that looks for it.
  struct Group {
    needle_kernel::Plan plan;
    needle_kernel::FindFunction find;
  };

  NeedleSearch(const std::vector<std::string_view>& needles, std::string_view term,
               std::size_t runLength);
  static needle_kernel::FindFunction findFunction(Kernel kernel, const needle_kernel::Plan& plan);
  std::size_t findInGroups(std::string_view text, std::size_t from) const;

  // The needles one after the other, and the term whose runs they are,
  // shared by the copies of a search (one for each thread of a scan), so
  // that the plans may point into them.
  struct Stored {
    std::string needles;
    std::string term;
  };
  std::shared_ptr<const Stored> stored_;
  std::size_t length_ = 0;
  Kernel kernel_;
  std::vector<Group> groups_;
};

}  // namespace morfeta
