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

std::size_t TermFinder::searchFrom(std::size_t from) {
  searchedFrom_ = from;
  next_ = search_->find(text_, from);
  known_ = true;
  return next_;
}

}  // namespace morfeta
