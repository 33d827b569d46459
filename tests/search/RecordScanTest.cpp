#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/FoundCount.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"
#include "support/ArchiveFiles.h"

namespace morfeta {
namespace {

using morfeta::testing::ScratchDirectory;

struct FoundNote {
  std::int64_t position;
  std::string text;
  bool operator==(const FoundNote&) const = default;
};

// The rules of a search written the plain way, one note at a time, with
// std::string::find: the reference the fast scan is compared with.
bool occurs(const std::string& term, const std::string& text) {
  return term.empty() ? !text.empty() : text.find(term) != std::string::npos;
}

bool referenceFound(const Query& query, const std::string& text) {
  const bool has1 = occurs(query.term1, text);
  const bool has2 = occurs(query.term2, text);
  if (query.notOp && !has1 && has2) return true;
  if (query.andOp && has1 && has2) return true;
  if (query.orOp && (has1 || has2)) return true;
  if (has1 && !query.andOp && !query.orOp && !query.notOp) return true;
  if (!query.almostOp) return false;
  const auto length = static_cast<std::size_t>(query.term1Length);
  const auto fragment = static_cast<std::size_t>(query.fragmentLength);
  for (std::size_t start = 0; start + fragment <= length; ++start) {
    if (occurs(query.term1.substr(start, fragment), text)) return true;
  }
  return false;
}

std::vector<FoundNote> referenceScan(const std::string& file, std::int64_t noteCount,
                                     const Query& query) {
  std::vector<FoundNote> found;
  for (std::int64_t record = 1; record <= noteCount; ++record) {
    std::string text =
        file.substr(static_cast<std::size_t>(record - 1) * kRecordLength, kRecordLength);
    if (text[kNoteWidth - 1] == '@' && record < noteCount) {
      ++record;
      text += file.substr(static_cast<std::size_t>(record - 1) * kRecordLength, kRecordLength);
    }
    if (referenceFound(query, text)) found.push_back({record, text});
  }
  return found;
}

// Notes of a few letters, so that terms and runs are found often and the
// probed bytes often agree where the rest does not; continued notes here
// and there, and chains of them long enough to cross several blocks.
std::string randomArchive(std::int64_t noteCount, std::mt19937& random) {
  const std::string alphabet = "ABCDE OP";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 72);
  std::string file;
  file.reserve(static_cast<std::size_t>(noteCount) * kRecordLength);
  const std::int64_t chainStart = noteCount / 3;
  const std::int64_t chainEnd = chainStart + 3 * BlockPipeline::kBlockRecords + 1;
  for (std::int64_t record = 1; record <= noteCount; ++record) {
    std::string note(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : note) c = alphabet[letter(random)];
    note.resize(kNoteWidth, ' ');
    const bool inChain = record >= chainStart && record < chainEnd;
    if (inChain || random() % 50 == 0) note[kNoteWidth - 1] = '@';
    file += note + "\r\n";
  }
  return file;
}

// Lists each found note as its position and its text, one a line.
class TestLister final : public BlockLister {
 public:
  void list(const ScannedBlock& block, std::string& text) const override {
    for (const ScannedBlock::Hit& hit : block.hits)
      appendLine(text, {hit.position, std::string(block.text(hit))});
  }
  static void appendLine(std::string& text, const FoundNote& note) {
    text += std::to_string(note.position) + '\t' + note.text + '\n';
  }
};

std::string listingOf(const std::vector<FoundNote>& notes) {
  std::string text;
  for (const FoundNote& note : notes) TestLister::appendLine(text, note);
  return text;
}

std::vector<std::int64_t> scanSizes() {
  std::vector<std::int64_t> sizes = {5000, 70001, 150000};
  // The large archives, for a run on purpose:
  //   MORFETA_SCAN_SIZES=32768,1000000,10000000 search_tests --gtest_filter='RecordScan*'
  if (const char* chosen = std::getenv("MORFETA_SCAN_SIZES")) {
    sizes.clear();
    std::stringstream list(chosen);
    for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoll(size));
  }
  return sizes;
}

TEST(RecordScan, FindsWhatThePlainRulesFindInRecordOrder) {
  std::vector<std::string> expressions = {
      "A",  "DE",     "OP-AND-BA", "PA-OR-EEE", "NOT-AB",       "NOT-ALM-ABCDE",
      " ",  "ALM-AB", "ALM-ABCD",  "ALM-ABCDE", "ALM-POPABCDE", "ALM-ABCDEOPABCDEOPABCDE",
      "E@", "@\r\nA", "QQ",        "ALM-QXQX",  "-AND-OP",      "NOT-AB-OR-CD"};
  // The rules together: each one's needed term drives the scan.
  const std::vector<std::string> combined = {"DE-AND-AB NOT-C", "ALM-ABC-OR-DE"};
  expressions.insert(expressions.end(), combined.begin(), combined.end());
  std::mt19937 random(16);
  for (const std::int64_t noteCount : scanSizes()) {
    ScratchDirectory scratch;
    const std::string file = randomArchive(noteCount, random);
    scratch.writeFile("SCAN.MRF", file);
    const RecordFile records = RecordFile::open(scratch.path() / "SCAN.MRF");
    for (const std::string& expression : expressions) {
      const Query query = parseQuery(expression);
      QueryMatcher matcher(query);
      std::vector<FoundNote> found;
      FoundSink sink([&](std::int64_t position, std::string_view text) {
        found.push_back({position, std::string(text)});
      });
      scanRecords(records, noteCount, matcher, sink);
      const std::vector<FoundNote> expected = referenceScan(file, noteCount, query);
      ASSERT_EQ(found.size(), expected.size()) << expression << " in " << noteCount << " notes";
      for (std::size_t i = 0; i < found.size(); ++i) {
        ASSERT_EQ(found[i], expected[i])
            << expression << " in " << noteCount << " notes, hit " << i;
      }
      ASSERT_EQ(countFoundNotes(records, noteCount, QueryMatcher(query)),
                static_cast<std::int64_t>(expected.size()))
          << expression << " counted in " << noteCount << " notes";
      // A page of the result read from the blocks the tally names: the
      // first, one across blocks, the whole result (many blocks, on several
      // threads), the last note, and past the end.
      const FoundTally tally = tallyFoundNotes(records, noteCount, QueryMatcher(query));
      const auto total = static_cast<std::int64_t>(expected.size());
      ASSERT_EQ(tally.total(), total) << expression;
      const std::pair<std::int64_t, std::int64_t> windows[] = {
          {0, 100}, {total / 2 - 3, 700}, {0, total}, {total - 1, 5}, {total, 1}};
      for (const auto& [skip, wanted] : windows) {
        std::vector<FoundNote> listed;
        tally.listFound(records, QueryMatcher(query), skip, wanted,
                        [&](std::int64_t position, std::string_view text) {
                          listed.push_back({position, std::string(text)});
                        });
        const std::int64_t from = std::clamp<std::int64_t>(skip, 0, total);
        const std::vector<FoundNote> window(expected.begin() + from,
                                            expected.begin() + std::min(total, from + wanted));
        ASSERT_EQ(listed, window) << expression << " in " << noteCount << " notes, from " << skip;
      }
      std::string listing;
      const std::int64_t listedCount = listRecords(records, noteCount, matcher, TestLister(),
                                                   [&](std::string_view text) { listing += text; });
      ASSERT_EQ(listedCount, static_cast<std::int64_t>(expected.size()))
          << expression << " listed in " << noteCount << " notes";
      ASSERT_EQ(listing, listingOf(expected))
          << expression << " listed in " << noteCount << " notes";
    }
  }
}

TEST(RecordScan, StopsAfterTheNoteAtWhichItWasAskedToStop) {
  // On many threads as on one: each note asks once, and the notes found up
  // to the one that asked to stop are all there, in order, and no more.
  std::mt19937 random(17);
  for (const std::int64_t noteCount : {std::int64_t{3000}, std::int64_t{100000}}) {
    ScratchDirectory scratch;
    const std::string file = randomArchive(noteCount, random);
    scratch.writeFile("SCAN.MRF", file);
    const RecordFile records = RecordFile::open(scratch.path() / "SCAN.MRF");
    const Query query = parseQuery("A");
    const std::vector<FoundNote> all = referenceScan(file, noteCount, query);
    // Every note's last record, by the same rule of the mark.
    std::vector<std::int64_t> noteEnds;
    for (std::int64_t record = 1; record <= noteCount; ++record) {
      const char mark = file[static_cast<std::size_t>(record - 1) * kRecordLength + kNoteWidth - 1];
      if (mark == '@' && record < noteCount) ++record;
      noteEnds.push_back(record);
    }
    const auto stopAt = static_cast<std::int64_t>(noteEnds.size() * 2 / 3);  // from 1
    const std::int64_t lastPosition = noteEnds[static_cast<std::size_t>(stopAt - 1)];
    QueryMatcher matcher(query);
    struct StoppingSink : ScanSinkBase {
      std::int64_t stopAt;
      std::int64_t asked = 0;
      std::vector<FoundNote> notes = {};
      bool stopRequested() { return ++asked == stopAt; }
      void found(std::int64_t position, std::string_view text) {
        notes.push_back({position, std::string(text)});
      }
    };
    StoppingSink sink{{}, stopAt};
    scanRecords(records, noteCount, matcher, sink);
    EXPECT_EQ(sink.asked, stopAt);
    std::vector<FoundNote> expected;
    for (const FoundNote& note : all) {
      if (note.position <= lastPosition) expected.push_back(note);
    }
    EXPECT_EQ(sink.notes, expected) << noteCount;

    // A sink that knows runs of its asks ahead, of every length from none
    // to past a block, ending anywhere: the same notes, the same stop.
    struct QuietSink : StoppingSink {
      std::mt19937 runs{23};
      std::int64_t quietNotes(std::int64_t most) {
        const std::int64_t run = std::min<std::int64_t>(
            {most, stopAt - 1 - asked, static_cast<std::int64_t>(runs() % 5000)});
        asked += run;
        return run;
      }
      void foundRun(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
        for (const ScannedBlock::Hit& hit : hits) found(hit.position, block.text(hit));
      }
    };
    static_assert(QuietScanSink<QuietSink>);
    QuietSink quiet{{{}, stopAt}};
    scanRecords(records, noteCount, matcher, quiet);
    EXPECT_EQ(quiet.asked, stopAt);
    EXPECT_EQ(quiet.notes, expected) << noteCount << ", asks known ahead";
  }
}

TEST(RecordScan, ListingStopsAtTheFirstFailureInRecordOrder) {
  // The blocks are listed on several threads and written by whichever is
  // free: a failure while listing a block, or while writing one, still
  // comes back to the caller, after exactly the blocks before it.
  std::mt19937 random(18);
  constexpr std::int64_t kNotes = 150000;
  ScratchDirectory scratch;
  scratch.writeFile("SCAN.MRF", randomArchive(kNotes, random));
  const RecordFile records = RecordFile::open(scratch.path() / "SCAN.MRF");
  QueryMatcher matcher(parseQuery("A"));
  std::vector<std::string> whole;
  listRecords(records, kNotes, matcher, TestLister(),
              [&](std::string_view text) { whole.emplace_back(text); });
  const std::int64_t blocks =
      (kNotes + BlockPipeline::kBlockRecords - 1) / BlockPipeline::kBlockRecords;
  ASSERT_EQ(static_cast<std::int64_t>(whole.size()), blocks);

  constexpr std::size_t kFailingBlock = 20;
  struct FailingLister final : BlockLister {
    void list(const ScannedBlock& block, std::string& text) const override {
      if (block.first ==
          1 + static_cast<std::int64_t>(kFailingBlock) * BlockPipeline::kBlockRecords) {
        throw std::runtime_error("listing failed");
      }
      TestLister().list(block, text);
    }
  };
  std::vector<std::string> written;
  EXPECT_THROW(listRecords(records, kNotes, matcher, FailingLister(),
                           [&](std::string_view text) { written.emplace_back(text); }),
               std::runtime_error);
  EXPECT_EQ(written, std::vector<std::string>(whole.begin(), whole.begin() + kFailingBlock));

  written.clear();
  EXPECT_THROW(listRecords(records, kNotes, matcher, TestLister(),
                           [&](std::string_view text) {
                             if (written.size() == kFailingBlock)
                               throw std::runtime_error("write failed");
                             written.emplace_back(text);
                           }),
               std::runtime_error);
  EXPECT_EQ(written, std::vector<std::string>(whole.begin(), whole.begin() + kFailingBlock));
}

}  // namespace
}  // namespace morfeta
