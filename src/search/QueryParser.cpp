#include "search/QueryParser.h"

#include <cmath>
#include <string>

#include "base/Blanks.h"
#include "base/Capitals.h"

namespace morfeta {
namespace {

constexpr float kFragmentFactor = 0.6f;

}  // namespace

int fragmentLengthFor(int termLength) {
  const float product = static_cast<float>(termLength) * kFragmentFactor;
  return static_cast<int>(std::lround(product));
}

Query parseQuery(std::string_view answer) {
  std::string expression = withoutTrailingBlanks(toCapitals(answer));

  Query query;
  if (!expression.empty() && expression.front() == '#') {
    query.withinPrevious = true;
    expression.erase(0, 1);
  }
  query.term1 = expression;

  // Every keyword is looked for in the whole expression, in this order; a
  // later one overwrites the terms of an earlier one but not its flag.
  if (const std::size_t at = expression.find("-AND-"); at != std::string::npos) {
    query.andOp = true;
    query.term1 = expression.substr(0, at);
    query.term2 = expression.substr(at + 5);
  }
  if (const std::size_t at = expression.find("-OR-"); at != std::string::npos) {
    query.orOp = true;
    query.term1 = expression.substr(0, at);
    query.term2 = expression.substr(at + 4);
  }
  if (const std::size_t at = expression.find("NOT-"); at != std::string::npos) {
    query.notOp = true;
    query.term1 = expression.substr(at + 4);
    query.term2.clear();
  }
  if (const std::size_t at = expression.find("ALM-"); at != std::string::npos) {
    query.almostOp = true;
    query.term1 = expression.substr(at + 4);
    query.term2.clear();
  }

  query.term1Length = static_cast<int>(query.term1.size());
  query.fragmentLength = fragmentLengthFor(query.term1Length);
  return query;
}

}  // namespace morfeta
