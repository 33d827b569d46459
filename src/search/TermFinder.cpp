/*
 * Runs the searches behind the header's inline lookups: startText() forgets the remembered place,
 * and searchFrom() finds and records the next one. A finder left without a search_ stands for the
 * empty term, so searchFrom() needs search_ set.
 */
#include "search/TermFinder.h"

namespace morfeta {

TermFinder::TermFinder(const std::vector<std::string_view>& terms) {
  if (!terms.empty() && !terms.front().empty()) {
    search_.emplace(terms);
    length_ = search_->length();
  }
}

TermFinder TermFinder::ofRuns(std::string_view term, std::size_t length) {
  TermFinder finder;
  if (length > 0 && length <= term.size()) {
    finder.search_.emplace(NeedleSearch::ofRuns(term, length));
    finder.length_ = length;
  }
  return finder;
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
