#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "search/FragmentFinder.h"
#include "search/Query.h"
#include "search/TermFinder.h"

namespace morfeta {

// Whether the rules find every note whatever it holds: with "NOT-" and any
// other operator (the NOT rule takes the notes without the term, another
// rule those with it), or with "-OR-" beside an empty second term.
bool findsEveryNote(const Query& query);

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
  bool found(std::size_t begin, std::size_t end) {
    if (runsDecide_) return fragments_.occursIn(begin, end);
    const bool has1 = term1_.occursIn(begin, end);
    // term2 is looked for only where a rule still depends on it.
    if (notOp_ && !has1 && term2_.occursIn(begin, end)) return true;
    if (andOp_ && has1 && term2_.occursIn(begin, end)) return true;
    if (orOp_ && (has1 || term2_.occursIn(begin, end))) return true;
    if (has1 && !andOp_ && !orOp_ && !notOp_) return true;
    if (!almostOp_) return false;
    return fragments_.occursIn(begin, end);
  }
  bool found(std::string_view text) {
    startText(text);
    return found(0, text.size());
  }
  // The first place at or after `from` in the current text where a term
  // that some rule needs starts: a note that ends at or before it is not
  // found, so a scan asks `found` only of the notes that reach it (npos:
  // no note from `from` on is found).
  std::size_t nextCandidate(std::size_t from) {
    std::size_t next = std::string_view::npos;
    if (needs1_) next = term1_.nextFrom(from);
    if (needs2_ && next > from) next = std::min(next, term2_.nextFrom(from));
    if (almostOp_ && next > from) next = std::min(next, fragments_.nextFrom(from));
    return next;
  }
  // Whether some notes are found for the terms they lack, so that a scan
  // can take runs of them found without asking `found` of each (see
  // foundUpTo).
  bool findsRuns() const { return everyNoteFound_ || notAlone_; }
  // A place at or after `from` in the current text such that every note
  // that starts at or after `from` and ends at or before it is found.
  std::size_t foundUpTo(std::size_t from) {
    if (everyNoteFound_) return std::string_view::npos;
    // The NOT rule alone finds the notes without term1: those that end
    // before the next place where it starts.
    if (notAlone_) return term1_.nextFrom(from);
    return from;
  }

 private:
  bool andOp_, orOp_, notOp_, almostOp_;
  // The approximate match alone, with no other rule beside it: a note that
  // holds the whole term holds each of its runs, so the runs decide and the
  // whole term need not be looked for.
  bool runsDecide_;
  // The terms of which every found note holds at least one: term1 for the
  // plain, AND and OR rules, term2 for NOT and OR, the runs for ALM.
  bool needs1_, needs2_;
  // Every note is found (findsEveryNote); the NOT rule is the only one.
  bool everyNoteFound_, notAlone_;
  TermFinder term1_;
  TermFinder term2_;
  TermFinder fragments_;
};

}  // namespace morfeta
