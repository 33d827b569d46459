#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace morfeta {

// Tells whether one fixed term occurs in the pieces of a text, byte for
// byte. The pieces are asked for in ascending order, so the place of the
// next occurrence found by one search serves the following pieces too and
// the text is searched once, whatever the number of pieces.
class TermFinder {
 public:
  explicit TermFinder(std::string term) : term_(std::move(term)) {}

  // A new text to search; forgets what was found in the previous one.
  void startText(std::string_view text);
  // Whether the term stands wholly within [begin, end) of the text. An
  // empty term occurs in every non-empty piece.
  bool occursIn(std::size_t begin, std::size_t end);

  const std::string& term() const { return term_; }

 private:
  std::string term_;
  std::string_view text_;
  // The first occurrence at or after searchedFrom_ (npos: none).
  std::size_t searchedFrom_ = 0;
  std::size_t next_ = 0;
  bool known_ = false;
};

// The first place at or after `from` where `needle` starts in `text`, or
// npos; `needle` is not empty.
std::size_t findBytes(std::string_view text, std::size_t from, std::string_view needle);

}  // namespace morfeta
