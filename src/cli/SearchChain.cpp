#include "cli/SearchChain.h"

#include <algorithm>

#include "base/Cp437.h"
#include "search/FoundCount.h"
#include "search/FoundEntry.h"
#include "search/QueryMatcher.h"
#include "search/QueryParser.h"
#include "search/RecordScan.h"
#include "search/ResultSet.h"

namespace morfeta {
namespace {

// The sink of a search of a chain: it counts what it finds and takes the
// first `wanted` of them; with `stopWhenTaken` it then asks the scan to
// stop, leaving the count to be made apart.
template <typename Found>
struct ListingSink : ScanSinkBase {
  ListingSink(Found keep, std::int64_t wanted, bool stopWhenTaken)
      : take(std::move(keep)), wanted_(wanted), stopWhenTaken_(stopWhenTaken) {}
  bool stopRequested() {
    stopped = stopped || (stopWhenTaken_ && taken >= wanted_);
    return stopped;
  }
  void found(std::int64_t position, std::string_view examined) {
    if (taken < wanted_) take(position, examined);
    ++taken;
  }
  Found take;
  std::int64_t taken = 0;
  bool stopped = false;

 private:
  std::int64_t wanted_;
  bool stopWhenTaken_;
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
  // The found records of the chain so far, with what the entries alone
  // cannot tell: the record number in full of each entry's note (an entry
  // keeps only four digits of it) and how many number prefixes stand in
  // front of the note's examined text.
  ResultSet entries;
  std::vector<std::int64_t> recordNumbers;
  std::size_t prefixes = 0;

  std::size_t first = 0;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (!queries[k].withinPrevious) first = k;
  }
  std::int64_t count = 0;
  for (std::size_t k = first; k < queries.size(); ++k) {
    const Query& query = queries[k];
    const bool last = k + 1 == queries.size();
    // Only a result that the next expression searches within is kept.
    const bool kept = !last && queries[k + 1].withinPrevious;
    std::vector<std::int64_t> numbers;
    count = 0;
    entries.resetRunningCount();

    QueryMatcher matcher(query);
    const auto takeFound = [&](std::int64_t position, std::string_view examined,
                               std::int64_t recordNumber, std::size_t shownPrefixes) {
      if (kept) {
        entries.keep(position, examined);
        numbers.push_back(recordNumber);
      }
      if (last) listed(recordNumber, examined.substr(shownPrefixes * kEntryNumberWidth));
    };
    if (query.withinPrevious) {
      ListingSink sink(
          [&](std::int64_t position, std::string_view examined) {
            takeFound(position, examined, recordNumbers[static_cast<std::size_t>(position - 1)],
                      prefixes);
          },
          last ? listedCount : kEveryFoundNote, false);
      scanPreviousResult(entries, matcher, sink);
      count = sink.taken;
      prefixes += 1;
    } else if (last && listedCount == 0) {
      count = countFoundNotes(archive.records, archive.descriptor.noteCount, matcher);
      prefixes = 1;
    } else if (last && listedCount == kEveryFoundNote && wholeListing) {
      count = wholeListing(matcher);
      prefixes = 1;
    } else if (last && listedCount != kEveryFoundNote) {
      count = countFoundNotes(archive.records, archive.descriptor.noteCount, matcher);
      listFirstFound(archive, matcher, std::min(listedCount, count),
                     [&](std::int64_t position, std::string_view examined) {
                       takeFound(position, examined, position, 0);
                     });
      prefixes = 1;
    } else {
      if (kept && archive.records.isOpen()) {
        entries.startArchiveNotes(archive.records, archive.descriptor.noteCount);
      }
      ListingSink sink(
          [&](std::int64_t position, std::string_view examined) {
            takeFound(position, examined, position, 0);
          },
          kEveryFoundNote, false);
      scanRecords(archive.records, archive.descriptor.noteCount, matcher, sink);
      count = sink.taken;
      prefixes = 1;
    }
    entries.publish();
    recordNumbers = std::move(numbers);
  }
  return count;
}

}  // namespace morfeta
