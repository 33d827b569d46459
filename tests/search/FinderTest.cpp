#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/FragmentFinder.h"
#include "search/QueryParser.h"
#include "search/TermFinder.h"

namespace morfeta {
namespace {

// The approximate match as the plain rule of runs states it: some run of
// `fragment` characters of the term, at any start, stands in the text.
bool anyRunIn(const std::string& term, std::size_t fragment, std::string_view text) {
  if (fragment == 0) return !text.empty();
  for (std::size_t start = 0; start + fragment <= term.size(); ++start) {
    if (text.find(std::string_view(term).substr(start, fragment)) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool termIn(const std::string& term, std::string_view text) {
  return term.empty() ? !text.empty() : text.find(term) != std::string_view::npos;
}

std::string randomText(std::mt19937& random, std::size_t length, std::string_view alphabet) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

// A text cut into pieces of varied length, searched piece after piece as a
// scan does, some pieces skipped as the rules skip a term2 search.
struct PiecedText {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
};

PiecedText randomPieces(std::mt19937& random, std::string_view alphabet) {
  PiecedText pieced;
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int piece = 0; piece < 60; ++piece) {
    const std::size_t begin = pieced.text.size();
    pieced.text += randomText(random, length(random), alphabet);
    pieced.pieces.emplace_back(begin, pieced.text.size());
  }
  return pieced;
}

TEST(Finders, PieceByPieceAgreesWithSearchingEachPieceAlone) {
  std::mt19937 random(20261222);
  const std::string alphabet = "ABC @";
  std::uniform_int_distribution<std::size_t> termLength(0, 12);
  std::bernoulli_distribution skip(0.3);
  for (int round = 0; round < 400; ++round) {
    const std::string term = randomText(random, termLength(random), alphabet);
    const auto fragment =
        static_cast<std::size_t>(fragmentLengthFor(static_cast<int>(term.size())));
    const PiecedText pieced = randomPieces(random, alphabet);
    TermFinder termFinder(term);
    FragmentFinder fragmentFinder(term, static_cast<int>(fragment));
    termFinder.startText(pieced.text);
    fragmentFinder.startText(pieced.text);
    for (const auto& [begin, end] : pieced.pieces) {
      if (skip(random)) continue;
      const std::string_view piece = std::string_view(pieced.text).substr(begin, end - begin);
      ASSERT_EQ(termFinder.occursIn(begin, end), termIn(term, piece))
          << "term \"" << term << "\" in \"" << piece << '"';
      ASSERT_EQ(fragmentFinder.occursIn(begin, end), anyRunIn(term, fragment, piece))
          << "runs of " << fragment << " of \"" << term << "\" in \"" << piece << '"';
    }
  }
}

TEST(Finders, RunsOfEightCharacterTermAreItsFiveCharacterPieces) {
  FragmentFinder finder("PORTATIL", 5);
  const std::vector<std::pair<std::string, bool>> texts = {
      {"PORTATILE", true}, {"PORTABILE", true},  // first run PORTA
      {"XXRTATIXX", true}, {"COMPUTER TATIL", true}, {"PORXATIL", false},
      {"PORTXTIL", false}, {"PORT ATIL", false},     {"", false},
  };
  for (const auto& [text, expected] : texts) {
    finder.startText(text);
    EXPECT_EQ(finder.occursIn(0, text.size()), expected) << text;
  }
}

}  // namespace
}  // namespace morfeta
