#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "search/FragmentFinder.h"
#include "search/NeedleSearch.h"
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
    TermFinder fragments = fragmentFinder(term, static_cast<int>(fragment));
    termFinder.startText(pieced.text);
    fragments.startText(pieced.text);
    for (const auto& [begin, end] : pieced.pieces) {
      if (skip(random)) continue;
      const std::string_view piece = std::string_view(pieced.text).substr(begin, end - begin);
      ASSERT_EQ(termFinder.occursIn(begin, end), termIn(term, piece))
          << "term \"" << term << "\" in \"" << piece << '"';
      ASSERT_EQ(fragments.occursIn(begin, end), anyRunIn(term, fragment, piece))
          << "runs of " << fragment << " of \"" << term << "\" in \"" << piece << '"';
    }
  }
}

// memmem is the reference: the first place of any needle is the least of
// the places memmem gives for each.
std::size_t firstByMemmem(std::string_view text, std::size_t from,
                          const std::vector<std::string_view>& needles) {
  std::size_t first = std::string_view::npos;
  for (const std::string_view needle : needles) {
    if (from > text.size()) break;
    const void* at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    if (at != nullptr) {
      first = std::min(first, static_cast<std::size_t>(static_cast<const char*>(at) - text.data()));
    }
  }
  return first;
}

const char* kernelName(NeedleSearch::Kernel kernel) {
  switch (kernel) {
    case NeedleSearch::Kernel::kPortable:
      return "portable";
    case NeedleSearch::Kernel::kSse2:
      return "SSE2";
    case NeedleSearch::Kernel::kAvx2:
      return "AVX2";
  }
  return "?";
}

constexpr NeedleSearch::Kernel kEveryKernel[] = {
    NeedleSearch::Kernel::kPortable, NeedleSearch::Kernel::kSse2, NeedleSearch::Kernel::kAvx2};

TEST(Finders, EveryKernelFindsWhatMemmemFinds) {
  // Small alphabets make near misses, where the probed bytes agree and the
  // rest does not; lengths up to 200 cross the vector widths and the ends.
  std::mt19937 random(20261223);
  const std::string alphabets[] = {"AB", "ABC \r\n", "PORTAIL ",
                                   "\x01\x80\xff"
                                   "A"};
  std::uniform_int_distribution<std::size_t> textLength(0, 200);
  std::uniform_int_distribution<std::size_t> needleLength(1, 23);
  std::uniform_int_distribution<std::size_t> needleCount(1, 12);
  for (const auto kernel : kEveryKernel) {
    if (!NeedleSearch::supported(kernel)) continue;
    for (int round = 0; round < 3000; ++round) {
      const std::string& alphabet =
          alphabets[static_cast<std::size_t>(round) % std::size(alphabets)];
      const std::string text = randomText(random, textLength(random), alphabet);
      const std::size_t length = needleLength(random);
      std::vector<std::string> owned;
      for (std::size_t n = needleCount(random); n > 0; --n) {
        // Most needles taken from the text, so that some are found.
        std::string needle = randomText(random, length, alphabet);
        if (text.size() >= length && random() % 3 != 0) {
          needle = text.substr(random() % (text.size() - length + 1), length);
        }
        owned.push_back(needle);
      }
      const std::vector<std::string_view> needles(owned.begin(), owned.end());
      const NeedleSearch search(needles);
      const std::size_t from = random() % (text.size() + 2);
      ASSERT_EQ(search.findWith(kernel, text, from), firstByMemmem(text, from, needles))
          << kernelName(kernel) << ": " << needles.size() << " needles of " << length << " from "
          << from << " in a text of " << text.size();
    }
  }
}

TEST(Finders, AThirdProbeAfterTheOtherTwoFindsTheNeedleAtTheEndAndReadsNothingPastIt) {
  // B and F, the needle's two rarest bytes, lead it and stand together
  // often enough for a third probe, its G, six bytes on. Each text is held
  // in a block of its own size, so that a vector loaded past its end is
  // caught by the address sanitizer.
  const std::string needle = "BFAAAAG";
  const NeedleSearch search(std::vector<std::string_view>{needle});
  for (const auto kernel : kEveryKernel) {
    if (!NeedleSearch::supported(kernel)) continue;
    for (std::size_t size = needle.size(); size <= 100; ++size) {
      for (const char last : {'G', 'H'}) {
        std::string text = std::string(size - needle.size(), 'A') + needle;
        text.back() = last;
        const auto held = std::make_unique<char[]>(size);
        std::memcpy(held.get(), text.data(), size);
        const std::size_t expected = last == 'G' ? size - needle.size() : std::string_view::npos;
        ASSERT_EQ(search.findWith(kernel, std::string_view(held.get(), size), 0), expected)
            << kernelName(kernel) << ": a text of " << size << " ending in " << last;
      }
    }
  }
}

TEST(Finders, RunsOfATermAreFoundWhereMemmemFindsThemOnEveryKernel) {
  // The runs of a term are looked for by where the term would stand around
  // them: runs that overlap the text's start or end, runs found through
  // either group's probes, near misses that break off on either side of
  // the probed bytes, a later anchor's run that starts before an earlier
  // anchor's. Terms of 3 to 40 letters give one group of runs or several.
  std::mt19937 random(20261225);
  const std::string alphabets[] = {"AB", "ABC ", "LIBRO ", "VIDEOCASTP "};
  std::uniform_int_distribution<std::size_t> termLength(3, 40);
  std::uniform_int_distribution<std::size_t> textLength(0, 160);
  for (const auto kernel : kEveryKernel) {
    if (!NeedleSearch::supported(kernel)) continue;
    for (int round = 0; round < 4000; ++round) {
      const std::string& alphabet =
          alphabets[static_cast<std::size_t>(round) % std::size(alphabets)];
      const std::string term = randomText(random, termLength(random), alphabet);
      const auto length =
          static_cast<std::size_t>(fragmentLengthFor(static_cast<int>(term.size())));
      std::string text = randomText(random, textLength(random), alphabet);
      // Most texts hold a run, or a run with one byte changed.
      if (random() % 4 != 0) {
        const std::size_t start = random() % (term.size() - length + 1);
        std::string run = term.substr(start, length);
        if (random() % 2 == 0) run[random() % run.size()] = 'Z';
        text.insert(random() % (text.size() + 1), run);
      }
      std::vector<std::string_view> runs;
      for (std::size_t start = 0; start + length <= term.size(); ++start) {
        runs.push_back(std::string_view(term).substr(start, length));
      }
      const NeedleSearch search = NeedleSearch::ofRuns(term, length);
      const std::size_t from = random() % (text.size() + 2);
      ASSERT_EQ(search.findWith(kernel, text, from), firstByMemmem(text, from, runs))
          << kernelName(kernel) << ": runs of " << length << " of " << term << " from " << from
          << " in " << text;
    }
  }
}

TEST(Finders, EveryRunOfATermLongerThanANoteIsLookedFor) {
  // A command-line expression has no width limit: 100 characters give 41
  // different runs of 60, more than the vector kernels hold at once.
  std::mt19937 random(16);
  const std::string term = randomText(random, 100, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const std::size_t fragment = static_cast<std::size_t>(fragmentLengthFor(100));
  std::vector<std::string_view> runs;
  for (std::size_t start = 0; start + fragment <= term.size(); ++start) {
    runs.push_back(std::string_view(term).substr(start, fragment));
  }
  const NeedleSearch search(runs);
  for (const auto kernel : kEveryKernel) {
    if (!NeedleSearch::supported(kernel)) continue;
    for (const std::size_t start :
         {std::size_t{0}, std::size_t{31}, std::size_t{32}, runs.size() - 1}) {
      const std::string text = "NOTA " + std::string(runs[start]) + " FINE";
      EXPECT_EQ(search.findWith(kernel, text, 0), firstByMemmem(text, 0, runs))
          << kernelName(kernel) << ": run " << start;
    }
  }
  TermFinder finder = fragmentFinder(term, static_cast<int>(fragment));
  const std::string last = "NOTA " + std::string(runs.back());
  finder.startText(last);
  EXPECT_TRUE(finder.occursIn(0, last.size()));
}

TEST(Finders, RunsOfEightCharacterTermAreItsFiveCharacterPieces) {
  TermFinder finder = fragmentFinder("PORTATIL", 5);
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
