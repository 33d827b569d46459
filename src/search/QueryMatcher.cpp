#include "search/QueryMatcher.h"

#include <algorithm>

namespace morfeta {

QueryMatcher::QueryMatcher(const Query& query)
    : andOp_(query.andOp),
      orOp_(query.orOp),
      notOp_(query.notOp),
      almostOp_(query.almostOp),
      needs1_(!notOp_ || andOp_ || orOp_),
      needs2_(notOp_ || orOp_),
      term1_(query.term1),
      term2_(query.term2),
      fragments_(fragmentFinder(query.term1, query.fragmentLength)) {}

void QueryMatcher::startText(std::string_view text) {
  term1_.startText(text);
  term2_.startText(text);
  fragments_.startText(text);
}

bool QueryMatcher::found(std::size_t begin, std::size_t end) {
  const bool has1 = term1_.occursIn(begin, end);
  // term2 is looked for only where a rule still depends on it.
  if (notOp_ && !has1 && term2_.occursIn(begin, end)) return true;
  if (andOp_ && has1 && term2_.occursIn(begin, end)) return true;
  if (orOp_ && (has1 || term2_.occursIn(begin, end))) return true;
  if (has1 && !andOp_ && !orOp_ && !notOp_) return true;
  if (!almostOp_) return false;
  return fragments_.occursIn(begin, end);
}

std::size_t QueryMatcher::nextCandidate(std::size_t from) {
  std::size_t next = std::string_view::npos;
  if (needs1_) next = term1_.nextFrom(from);
  if (needs2_ && next > from) next = std::min(next, term2_.nextFrom(from));
  if (almostOp_ && next > from) next = std::min(next, fragments_.nextFrom(from));
  return next;
}

bool findsEveryNote(const Query& query) {
  if (query.notOp && (query.andOp || query.orOp || query.almostOp)) return true;
  return query.orOp && query.term2.empty();
}

}  // namespace morfeta
