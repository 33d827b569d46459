#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "support/ArchiveFiles.h"

namespace morfeta {
namespace {

using morfeta::testing::storedRecord;

struct MatchCase {
  std::string expression;
  std::string note;
  bool found;
};

TEST(QueryMatcher, RulesDecideOnStoredRecords) {
  const std::string blanked(72, ' ');
  const std::vector<MatchCase> cases = {
      // A plain term, anywhere, also inside a word and across blanks.
      {"OLIVETTI", "PC OLIVETTI M24", true},
      {"PORTATIL", "PC PORTATILE", true},
      {"TI M2", "PC OLIVETTI M24", true},
      {"IBM", "PC OLIVETTI M24", false},
      // Comparison by code: accented letters must match as stored.
      {"CITT\x85", "CITT\x85 DI MARE", true},
      {"CITTA", "CITT\x85 DI MARE", false},
      // Empty terms occur in every note.
      {"-AND-", "", true},
      {"OLIVETTI-AND-80386", "OLIVETTI 80386 PORTATILE", true},
      {"OLIVETTI-AND-80386", "OLIVETTI 8086", false},
      {"OLIVETTI-AND-80386", "IBM 80386", false},
      {"PORTATIL-OR-TRASPORTABIL", "TRASPORTABILE 286", true},
      {"PORTATIL-OR-TRASPORTABIL", "PORTATILE", true},
      {"PORTATIL-OR-TRASPORTABIL", "DA TAVOLO", false},
      {"NOT-IBM", "OLIVETTI", true},
      {"NOT-IBM", "IBM AT", false},
      // A blanked note is examined like any other.
      {"NOT-IBM", blanked, true},
      {"IBM", blanked, false},
      {"   ", blanked, true},
      {"   ", "IBM", true},
      // A term ending in a blank meets the note's last word in the fill.
      {"BETA -AND-ALFA", "ALFA BETA", true},
      {"BETA -AND-ALFA", "ALFA BETAX", false},
      {"BETA -OR-ZZZ", std::string(68, 'X') + "BETA", false},
      // Every note is found: without B by the NOT rule, with it by AND.
      {"A-AND-NOT-B", "B", true},
      {"A-AND-NOT-B", "C", true},
      // NOT- with ALM-: the notes with the term fall to the almost match.
      {"NOT-ALM-CASA", "CASA", true},
      {"NOT-ALM-CASA", "MOTO", true},
      // The whole term by the plain rule, then its runs.
      {"ALM-Q", "QUADRO", true},
      {"ALM-Q", "ARTE", false},
      {"ALM-QZ", "ZERO", true},
      {"ALM-QZ", "QUADRO", true},
      {"ALM-QZ", "ARTE", false},
      {"ALM-CASE", "SEDIA", true},
      {"ALM-CASE", "MOTO", false},
      {"ALM-CASSA", "CASTELLO", true},
      {"ALM-CASSA", "MASSA", true},
      {"ALM-CASSA", "CARTA", false},
      {"ALM-PORTATIL", "PORTABILE", true},
      {"ALM-PORTATIL", "PORTATILE", true},
      {"ALM-PORTATIL", "MINI TATIL", true},
      {"ALM-PORTATIL", "PORXATIL", false},
      {"ALM-", "QUALSIASI", true},
  };
  for (const auto& c : cases) {
    QueryMatcher matcher(parseQuery(c.expression));
    EXPECT_EQ(matcher.found(storedRecord(c.note)), c.found)
        << '"' << c.expression << "\" on \"" << c.note << '"';
  }
}

TEST(QueryMatcher, TermsNeverSpanTheJoinOfAContinuedNote) {
  const std::string joined = storedRecord(std::string(71, 'A') + "@") + storedRecord("BETA");
  EXPECT_TRUE(QueryMatcher(parseQuery("A@")).found(joined));
  EXPECT_TRUE(QueryMatcher(parseQuery("BETA")).found(joined));
  EXPECT_FALSE(QueryMatcher(parseQuery("@B")).found(joined));
}

}  // namespace
}  // namespace morfeta
