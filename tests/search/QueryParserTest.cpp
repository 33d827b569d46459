#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/QueryParser.h"

namespace morfeta {
namespace {

struct ParseCase {
  std::string typed;
  Query expected;  // term lengths are filled in from term1
};

Query query(std::string term1, std::string term2 = "", bool within = false, bool andOp = false,
            bool orOp = false, bool notOp = false, bool almostOp = false) {
  Query q;
  q.withinPrevious = within;
  q.term1 = std::move(term1);
  q.term2 = std::move(term2);
  q.andOp = andOp;
  q.orOp = orOp;
  q.notOp = notOp;
  q.almostOp = almostOp;
  q.term1Length = static_cast<int>(q.term1.size());
  q.fragmentLength = fragmentLengthFor(q.term1Length);
  return q;
}

// Typed as the editor gives it: blank-filled to 72 characters.
std::string fieldAnswer(const std::string& typed) {
  std::string answer = typed;
  answer.resize(72, ' ');
  return answer;
}

TEST(QueryParser, ExpressionsGiveTheirQueries) {
  const bool T = true, F = false;
  const std::vector<ParseCase> cases = {
      {"PROGRAMMAZIONE ASSISTITA", query("PROGRAMMAZIONE ASSISTITA")},
      {"OLIVETTI-AND-80386", query("OLIVETTI", "80386", F, T)},
      {"PORTATIL-OR-TRASPORTABIL", query("PORTATIL", "TRASPORTABIL", F, F, T)},
      {"#NOT-OLIVETTI", query("OLIVETTI", "", T, F, F, T)},
      // Capitals first: lower-case keywords and terms work.
      {"olivetti-and-ibm", query("OLIVETTI", "IBM", F, T)},
      // Accented letters and other characters stay as typed.
      {"citt\x85 d'arte", query("CITT\x85 D'ARTE")},
      // Blanks only: the empty expression, searched like any other.
      {"   ", query("")},
      {"#", query("", "", T)},
      // Leading blanks stay, so this "#" is ordinary text.
      {" #X", query(" #X")},
      {"  LIBRO ", query("  LIBRO")},
      // No blanks are removed around a keyword.
      {"A -AND- B", query("A ", " B", F, T)},
      // Only the first occurrence of a keyword counts.
      {"A-OR-B-OR-C", query("A", "B-OR-C", F, F, T)},
      // A keyword inside a word counts; what stands before NOT-/ALM- is dropped.
      {"PALM-PILOT", query("PILOT", "", F, F, F, F, T)},
      {"OLIVETTI NOT-IBM", query("IBM", "", F, F, F, T)},
      // Later keywords overwrite the terms; every flag found stays set.
      {"A-AND-NOT-B", query("B", "", F, T, F, T)},
      {"A-OR-B-AND-C", query("A", "B-AND-C", F, T, T)},
      {"NOT-ALM-CASA", query("CASA", "", F, F, F, T, T)},
      {"#A-AND-B", query("A", "B", T, T)},
      // A "#" after the first character is text of a term.
      {"A-AND-#B", query("A", "#B", F, T)},
      {"ALM-", query("", "", F, F, F, F, T)},
      {"ALM-CASE", query("CASE", "", F, F, F, F, T)},
      {"ALM-X", query("X", "", F, F, F, F, T)},
      {"-AND-", query("", "", F, T)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseQuery(fieldAnswer(c.typed)), c.expected) << '"' << c.typed << '"';
    EXPECT_EQ(parseQuery(c.typed), c.expected) << '"' << c.typed << "\" without the fill";
  }
}

TEST(QueryParser, FragmentLengthIsSixTenthsRoundedInSinglePrecision) {
  const std::vector<std::pair<int, int>> lengths = {
      {0, 0}, {1, 1}, {2, 1},  {3, 2},  {4, 2},  {5, 3},  {6, 4},   {7, 4},
      {8, 5}, {9, 5}, {10, 6}, {11, 7}, {12, 7}, {15, 9}, {20, 12}, {72, 43}};
  for (const auto& [length, fragment] : lengths) {
    EXPECT_EQ(fragmentLengthFor(length), fragment) << "length " << length;
  }
  const Query five = parseQuery("ALM-CASSA");
  EXPECT_EQ(five.term1Length, 5);
  EXPECT_EQ(five.fragmentLength, 3);
  const Query one = parseQuery("ALM-Q");
  EXPECT_EQ(one.fragmentLength, 1);
}

TEST(QueryParser, FullFieldIsTakenWhole) {
  const std::string full = std::string(70, 'X') + "YZ";
  const Query q = parseQuery(full);
  EXPECT_EQ(q.term1, full);
  EXPECT_EQ(q.term1Length, 72);
  EXPECT_EQ(q.fragmentLength, 43);
}

}  // namespace
}  // namespace morfeta
