#pragma once
#include <cstddef>
#include <string_view>

#include "search/FragmentFinder.h"
#include "search/Query.h"
#include "search/TermFinder.h"

namespace morfeta {

// A Query ready to decide note after note whether it is found. The notes
// are pieces of one text (a block of records read at once, or one entry of
// the previous result), asked for in ascending order.
class QueryMatcher {
 public:
  explicit QueryMatcher(const Query& query);

  void startText(std::string_view text);
  // Whether the note at [begin, end) of the current text is found: the
  // first of the NOT, AND, OR and plain rules that holds, and failing
  // them all the approximate match when the query asks for it.
  bool found(std::size_t begin, std::size_t end);
  bool found(std::string_view text) {
    startText(text);
    return found(0, text.size());
  }

 private:
  bool andOp_, orOp_, notOp_, almostOp_;
  TermFinder term1_;
  TermFinder term2_;
  TermFinder fragments_;
};

}  // namespace morfeta
