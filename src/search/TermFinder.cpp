#include "search/TermFinder.h"

namespace morfeta {

TermFinder::TermFinder(const std::vector<std::string_view>& terms) {
  if (!terms.empty() && !terms.front().empty()) {
    search_.emplace(terms);
    length_ = search_->length();
  }
}

void TermFinder::startText(std::string_view text) {
  text_ = text;
  known_ = false;
}

std::size_t TermFinder::nextFrom(std::size_t from) {
  if (!search_) return from;
  const bool cacheServes =
      known_ && from >= searchedFrom_ && (next_ == std::string_view::npos || next_ >= from);
  if (!cacheServes) {
    searchedFrom_ = from;
    next_ = search_->find(text_, from);
    known_ = true;
  }
  return next_;
}

}  // namespace morfeta
