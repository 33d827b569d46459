/*
 * Reduces a parsed query to flags fixed at construction, which choose the finders consulted for
 * each note.
 */
#include "search/QueryMatcher.h"

namespace morfeta {

// Members initialise in declaration order, so the operator flags must stay declared before
// runsDecide_, and that before needs1_, which reads it.
QueryMatcher::QueryMatcher(const Query& query)
    : andOp_(query.andOp),
      orOp_(query.orOp),
      notOp_(query.notOp),
      almostOp_(query.almostOp),
      runsDecide_(almostOp_ && !andOp_ && !orOp_ && !notOp_),
      needs1_(!runsDecide_ && (!notOp_ || andOp_ || orOp_)),
      needs2_(notOp_ || orOp_),
      everyNoteFound_(findsEveryNote(query)),
      notAlone_(notOp_ && !andOp_ && !orOp_ && !almostOp_ && query.term2.empty()),
      term1_(query.term1),
      term2_(query.term2),
      fragments_(fragmentFinder(query.term1, query.fragmentLength)) {}

void QueryMatcher::startText(std::string_view text) {
  // All three move together, since found() passes the same offsets to each.
  term1_.startText(text);
  term2_.startText(text);
  fragments_.startText(text);
}

bool findsEveryNote(const Query& query) {
  if (query.notOp && (query.andOp || query.orOp || query.almostOp)) return true;
  return query.orOp && query.term2.empty();
}

}  // namespace morfeta
