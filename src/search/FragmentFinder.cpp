#include "search/FragmentFinder.h"

#include <cstring>

#include "search/TermFinder.h"

namespace morfeta {

FragmentFinder::FragmentFinder(std::string term, int fragmentLength)
    : term_(std::move(term)), fragment_(static_cast<std::size_t>(fragmentLength)) {
  if (fragment_ > term_.size()) fragment_ = term_.size();
  lastStart_ = term_.size() - fragment_;
  // The core is the part of the term from the start of the last run to the
  // end of the first one.
  if (fragment_ > lastStart_) {
    core_ = std::string_view(term_).substr(lastStart_, fragment_ - lastStart_);
  }
  for (std::size_t start = 0; start <= lastStart_ && fragment_ > 0; ++start) {
    startsRun_[static_cast<unsigned char>(term_[start])] = true;
  }
}

void FragmentFinder::startText(std::string_view text) {
  text_ = text;
  known_ = false;
}

std::size_t FragmentFinder::nextCore(std::size_t from) {
  const bool cacheServes =
      known_ && from >= searchedFrom_ && (next_ == std::string_view::npos || next_ >= from);
  if (!cacheServes) {
    searchedFrom_ = from;
    next_ = findBytes(text_, from, core_);
    known_ = true;
  }
  return next_;
}

// Whether some run stands at `start`, ending before `end`.
bool FragmentFinder::runAt(std::size_t start, std::size_t end) const {
  const char* place = text_.data() + start;
  if (start + fragment_ > end) return false;
  for (std::size_t run = 0; run <= lastStart_; ++run) {
    if (std::memcmp(place, term_.data() + run, fragment_) == 0) return true;
  }
  return false;
}

bool FragmentFinder::scanByFirstCharacter(std::size_t begin, std::size_t end) const {
  if (end - begin < fragment_) return false;
  for (std::size_t start = begin; start + fragment_ <= end; ++start) {
    if (startsRun_[static_cast<unsigned char>(text_[start])] && runAt(start, end)) {
      return true;
    }
  }
  return false;
}

bool FragmentFinder::occursIn(std::size_t begin, std::size_t end) {
  if (fragment_ == 0) return end > begin;
  if (core_.empty()) return scanByFirstCharacter(begin, end);
  // Run k holds the core at offset lastStart_ - k, so a core found at c
  // can belong to runs starting from c - lastStart_ to c.
  for (std::size_t core = nextCore(begin);
       core != std::string_view::npos && core + core_.size() <= end; core = nextCore(core + 1)) {
    for (std::size_t run = 0; run <= lastStart_; ++run) {
      const std::size_t offset = lastStart_ - run;
      if (core < begin + offset) continue;
      const std::size_t start = core - offset;
      if (start + fragment_ <= end &&
          std::memcmp(text_.data() + start, term_.data() + run, fragment_) == 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace morfeta
