#include "search/TermFinder.h"

#include <cstring>

namespace morfeta {

std::size_t findBytes(std::string_view text, std::size_t from, std::string_view needle) {
  if (from >= text.size() || text.size() - from < needle.size()) return std::string_view::npos;
  const void* found =
      ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  if (found == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

void TermFinder::startText(std::string_view text) {
  text_ = text;
  known_ = false;
}

bool TermFinder::occursIn(std::size_t begin, std::size_t end) {
  if (term_.empty()) return end > begin;
  const bool cacheServes =
      known_ && begin >= searchedFrom_ && (next_ == std::string_view::npos || next_ >= begin);
  if (!cacheServes) {
    searchedFrom_ = begin;
    next_ = findBytes(text_, begin, term_);
    known_ = true;
  }
  return next_ != std::string_view::npos && next_ + term_.size() <= end;
}

}  // namespace morfeta
