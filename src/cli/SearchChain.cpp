#include "cli/SearchChain.h"

#include <algorithm>
#include <span>

#include "base/Cp437.h"
#include "search/FoundCount.h"
#include "search/FoundEntry.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"

namespace morfeta {
namespace {

// A chain of searches, each within the result of the one before, run in
// one scan of the archive: each note the archive's search finds goes on
// through the others in turn, as the entry it is in each result (its place
// in the result before, four digits, a blank, and its entry there), so that
// no result is held. The first `listedCount` notes of the last result are
// listed with their record numbers and texts as the archive gave them.
class ChainSink : public ScanSinkBase {
 public:
  ChainSink(std::span<const Query> within, const FoundNote& listed, std::int64_t listedCount)
      : listed_(listed),
        listedCount_(listedCount),
        counts_(within.size() + 1),
        entries_(within.size()) {
    matchers_.reserve(within.size());
    for (const Query& query : within) matchers_.emplace_back(query);
  }

  void found(std::int64_t position, std::string_view examined) {
    ++counts_[0];
    writeFoundEntry(position, examined, entries_[0]);
    for (std::size_t k = 0; k < matchers_.size(); ++k) {
      if (!matchers_[k].found(entries_[k])) return;
      const std::int64_t place = ++counts_[k + 1];
      if (k + 1 < matchers_.size()) {
        writeFoundEntry(counts_[k], entries_[k], entries_[k + 1]);
      } else if (place <= listedCount_) {
        listed_(position, examined);
      }
    }
  }

  // How many the last search found.
  std::int64_t count() const { return counts_.back(); }

 private:
  const FoundNote& listed_;
  std::int64_t listedCount_;
  std::vector<QueryMatcher> matchers_;
  std::vector<std::int64_t> counts_;  // found so far by each search
  std::vector<std::string> entries_;  // the current note's entry in each result but the last
};

// The first notes found within records 1 to `bound`, past the `given`
// ones a smaller bound gave already. A note found on the bound's own record
// is left for a larger bound, since the record after it may continue it.
template <typename Take>
struct FirstFoundSink : ScanSinkBase {
  FirstFoundSink(Take& take_, std::int64_t bound_, std::int64_t noteCount, std::int64_t& given_,
                 std::int64_t wanted_)
      : take(take_),
        lastHeld(bound_ < noteCount ? bound_ - 1 : bound_),
        given(given_),
        wanted(wanted_) {}
  bool stopRequested() const { return given >= wanted; }
  void found(std::int64_t position, std::string_view examined) {
    if (position > lastHeld || seen++ < given || given >= wanted) return;
    take(position, examined);
    ++given;
  }
  Take& take;
  std::int64_t lastHeld;
  std::int64_t& given;
  std::int64_t wanted;
  std::int64_t seen = 0;
};

// Gives `take` the first `wanted` notes that `matcher` finds in the archive,
// scanning only as far as they lie: records 1 to a bound that doubles until
// it holds them.
template <typename Take>
void listFirstFound(const OpenArchive& archive, QueryMatcher& matcher, std::int64_t wanted,
                    Take&& take) {
  constexpr std::int64_t kFirstBound = 1 << 16;
  const std::int64_t noteCount = archive.descriptor.noteCount;
  std::int64_t given = 0;
  for (std::int64_t bound = kFirstBound; given < wanted; bound *= 2) {
    const std::int64_t scanned = std::min(bound, noteCount);
    FirstFoundSink sink(take, scanned, noteCount, given, wanted);
    scanRecords(archive.records, scanned, matcher, sink);
    if (scanned == noteCount) break;
  }
}

}  // namespace

ParsedExpressions parseExpressions(const std::vector<std::string>& expressions) {
  ParsedExpressions parsed;
  for (const std::string& expression : expressions) {
    const Cp437Conversion converted = utf8ToCp437(expression);
    if (converted.problem != Cp437Conversion::Problem::None) {
      parsed.refusal = expression + ": colonna " + std::to_string(converted.column) + ": " +
                       conversionProblemText(converted.problem);
      parsed.queries.clear();
      return parsed;
    }
    parsed.queries.push_back(parseQuery(converted.text));
  }
  return parsed;
}

std::string foundCountText(std::int64_t count) {
  return "Records trovati n. " + std::to_string(count);
}

std::int64_t runSearchChain(const OpenArchive& archive, const std::vector<Query>& queries,
                            const FoundNote& listed, std::int64_t listedCount,
                            const ArchiveListing& wholeListing) {
  std::size_t first = 0;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (!queries[k].withinPrevious) first = k;
  }
  // A search within a result before any search: within nothing.
  if (queries.empty() || queries[first].withinPrevious) return 0;
  QueryMatcher matcher(queries[first]);
  const std::int64_t noteCount = archive.descriptor.noteCount;
  if (first + 1 < queries.size()) {
    ChainSink sink(std::span<const Query>(queries).subspan(first + 1), listed, listedCount);
    scanRecords(archive.records, noteCount, matcher, sink);
    return sink.count();
  }
  if (listedCount == 0) return countFoundNotes(archive.records, noteCount, matcher);
  if (listedCount == kEveryFoundNote && wholeListing) return wholeListing(matcher);
  if (listedCount != kEveryFoundNote) {
    const std::int64_t count = countFoundNotes(archive.records, noteCount, matcher);
    listFirstFound(archive, matcher, std::min(listedCount, count), listed);
    return count;
  }
  std::int64_t count = 0;
  FoundSink sink([&](std::int64_t position, std::string_view examined) {
    listed(position, examined);
    ++count;
  });
  scanRecords(archive.records, noteCount, matcher, sink);
  return count;
}

}  // namespace morfeta
