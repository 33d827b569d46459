#pragma once
#include <string>

namespace morfeta {

// One parsed search expression. The flags stay set once their keyword is
// found; the terms are those the last keyword found left behind.
struct Query {
  bool withinPrevious = false;
  std::string term1;
  std::string term2;
  bool andOp = false;
  bool orOp = false;
  bool notOp = false;
  bool almostOp = false;
  int term1Length = 0;
  // term1Length x 0.6 rounded: the length of the runs of term1 that an
  // approximate match accepts.
  int fragmentLength = 0;

  bool operator==(const Query&) const = default;
};

}  // namespace morfeta
