/*
 * Words the warning for an expression with several operator keywords. The keywords are counted in
 * the expression itself, while the operator and terms named come from the flags and terms of the
 * parsed query, so both arguments must belong to the same search.
 */
#include "cli/OperatorWarning.h"

#include "base/Cp437.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"

namespace morfeta {
namespace {

std::string quoted(std::string_view term) {
  std::string text(1, '"');
  text += cp437ToUtf8Glyphs(term);
  text += '"';
  return text;
}

// The keyword whose terms the query keeps: the last one the parser found.
std::string_view keptOperator(const Query& query) {
  // The order decides when several flags are set: with both orOp and notOp, NOT- is the one named.
  if (query.almostOp) return "ALM-";
  if (query.notOp) return "NOT-";
  if (query.orOp) return "-OR-";
  return "-AND-";
}

}  // namespace

std::optional<std::string> operatorWarning(std::string_view expression, const Query& query) {
  if (operatorKeywordCount(expression) < 2) return std::nullopt;
  const std::string_view kept = keptOperator(query);
  std::string warning =
      cp437ToUtf8Glyphs(expression) + ": più di un operatore, si legge " + std::string(kept);
  if (kept == "-AND-" || kept == "-OR-") {
    warning += " tra " + quoted(query.term1) + " e " + quoted(query.term2);
  } else {
    warning += " con il termine " + quoted(query.term1);
  }
  // Names the other operators set beside the kept one: with andOp, orOp and notOp set, NOT- is
  // kept and the text reads "-AND- e -OR-".
  if (findsEveryNote(query)) {
    std::string others;
    const auto add = [&](bool set, std::string_view keyword) {
      if (!set || keyword == kept) return;
      others += others.empty() ? "" : " e ";
      others += keyword;
    };
    add(query.andOp, "-AND-");
    add(query.orOp, "-OR-");
    add(query.notOp, "NOT-");
    add(query.almostOp, "ALM-");
    warning += "; con " + others + " accanto trova ogni nota";
  }
  return warning;
}

}  // namespace morfeta
