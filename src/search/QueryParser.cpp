#include "search/QueryParser.h"

#include <cmath>
#include <string>

#include "base/Blanks.h"
#include "base/Capitals.h"

namespace morfeta {
namespace {

constexpr float kFragmentFactor = 0.6f;

constexpr std::string_view kAnd = "-AND-";
constexpr std::string_view kOr = "-OR-";
constexpr std::string_view kNot = "NOT-";
constexpr std::string_view kAlmost = "ALM-";

// The expression the keywords are looked for in: capitals, no trailing
// blanks, and the "#" in front taken off (told by the flag).
std::string expressionOf(std::string_view answer, bool& withinPrevious) {
  std::string expression = withoutTrailingBlanks(toCapitals(answer));
  withinPrevious = !expression.empty() && expression.front() == '#';
  if (withinPrevious) expression.erase(0, 1);
  return expression;
}

}  // namespace

int fragmentLengthFor(int termLength) {
  const float product = static_cast<float>(termLength) * kFragmentFactor;
  return static_cast<int>(std::lround(product));
}

Query parseQuery(std::string_view answer) {
  Query query;
  const std::string expression = expressionOf(answer, query.withinPrevious);
  query.term1 = expression;

  // Every keyword is looked for in the whole expression, in this order; a
  // later one overwrites the terms of an earlier one but not its flag.
  if (const std::size_t at = expression.find(kAnd); at != std::string::npos) {
    query.andOp = true;
    query.term1 = expression.substr(0, at);
    query.term2 = expression.substr(at + kAnd.size());
  }
  if (const std::size_t at = expression.find(kOr); at != std::string::npos) {
    query.orOp = true;
    query.term1 = expression.substr(0, at);
    query.term2 = expression.substr(at + kOr.size());
  }
  if (const std::size_t at = expression.find(kNot); at != std::string::npos) {
    query.notOp = true;
    query.term1 = expression.substr(at + kNot.size());
    query.term2.clear();
  }
  if (const std::size_t at = expression.find(kAlmost); at != std::string::npos) {
    query.almostOp = true;
    query.term1 = expression.substr(at + kAlmost.size());
    query.term2.clear();
  }

  query.term1Length = static_cast<int>(query.term1.size());
  query.fragmentLength = fragmentLengthFor(query.term1Length);
  return query;
}

int operatorKeywordCount(std::string_view answer) {
  bool withinPrevious = false;
  const std::string expression = expressionOf(answer, withinPrevious);
  int count = 0;
  for (const std::string_view keyword : {kAnd, kOr, kNot, kAlmost}) {
    for (std::size_t at = expression.find(keyword); at != std::string::npos;
         at = expression.find(keyword, at + keyword.size())) {
      ++count;
    }
  }
  return count;
}

}  // namespace morfeta
