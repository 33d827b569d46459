#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace morfeta {

// Tells whether any run of `fragmentLength` consecutive characters of a
// term (taken at every start) occurs in the pieces of a text, in one pass
// over the text for all the runs together.
//
// Since a run is more than half the term, every run holds the same middle
// part of the term (the core) at a known offset: the text is searched for
// the core alone and each place found is checked against the runs. Terms
// whose runs share no core (2 and 4 characters) are checked place by
// place against a table of the runs' first characters.
class FragmentFinder {
 public:
  FragmentFinder(std::string term, int fragmentLength);

  void startText(std::string_view text);
  // Whether one of the runs stands wholly within [begin, end) of the
  // text. Pieces are asked for in ascending order.
  bool occursIn(std::size_t begin, std::size_t end);

 private:
  bool runAt(std::size_t start, std::size_t end) const;
  bool scanByFirstCharacter(std::size_t begin, std::size_t end) const;
  std::size_t nextCore(std::size_t from);

  std::string term_;
  std::size_t fragment_;
  std::size_t lastStart_;  // the start of the last run within the term
  std::string_view core_;
  std::array<bool, 256> startsRun_{};
  std::string_view text_;
  std::size_t searchedFrom_ = 0;
  std::size_t next_ = 0;
  bool known_ = false;
};

}  // namespace morfeta
