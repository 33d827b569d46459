#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "search/NeedleSearch.h"

namespace morfeta {

// Tells whether a fixed term (or any of a few terms of one length) occurs
// in the pieces of a text, byte for byte. The pieces are asked for in
// ascending order, so the place of the next occurrence found by one search
// serves the following pieces too and the text is searched once, whatever
// the number of pieces.
class TermFinder {
 public:
  explicit TermFinder(std::string_view term) : TermFinder(std::vector<std::string_view>{term}) {}
  // Terms of one length; empty ones occur in every non-empty piece.
  explicit TermFinder(const std::vector<std::string_view>& terms);
  // The runs of `length` bytes of `term` at every start; runs of no byte
  // occur in every non-empty piece.
  static TermFinder ofRuns(std::string_view term, std::size_t length);

  // A new text to search; forgets what was found in the previous one.
  void startText(std::string_view text);
  // Whether a term stands wholly within [begin, end) of the text.
  bool occursIn(std::size_t begin, std::size_t end) {
    if (!search_) return end > begin;
    const std::size_t next = nextFrom(begin);
    return next != std::string_view::npos && next + length_ <= end;
  }
  // The first place at or after `from` where a term starts (npos: none);
  // `from` itself for the empty term, which occurs in every piece.
  std::size_t nextFrom(std::size_t from) {
    if (!search_) return from;
    // The place found last serves while it is not behind `from` (npos, none
    // found, is never behind).
    if (known_ && from >= searchedFrom_ && next_ >= from) return next_;
    return searchFrom(from);
  }

 private:
  TermFinder() = default;
  std::size_t searchFrom(std::size_t from);

  std::optional<NeedleSearch> search_;  // none: the empty term
  std::size_t length_ = 0;
  std::string_view text_;
  // The first occurrence at or after searchedFrom_ (npos: none).
  std::size_t searchedFrom_ = 0;
  std::size_t next_ = 0;
  bool known_ = false;
};

}  // namespace morfeta
