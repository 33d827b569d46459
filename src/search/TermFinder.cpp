#include "search/TermFinder.h"

namespace morfeta {

TermFinder::TermFinder(const std::vector<std::string_view>& terms) {
  if (!terms.empty() && !terms.front().empty()) search_.emplace(terms);
}

void TermFinder::startText(std::string_view text) {
  text_ = text;
  known_ = false;
}

bool TermFinder::occursIn(std::size_t begin, std::size_t end) {
  if (!search_) return end > begin;
  const bool cacheServes =
      known_ && begin >= searchedFrom_ && (next_ == std::string_view::npos || next_ >= begin);
  if (!cacheServes) {
    searchedFrom_ = begin;
    next_ = search_->find(text_, begin);
    known_ = true;
  }
  return next_ != std::string_view::npos && next_ + search_->length() <= end;
}

}  // namespace morfeta
