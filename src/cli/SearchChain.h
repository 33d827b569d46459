#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/OpenArchive.h"
#include "search/Query.h"

namespace morfeta {

// Expressions as typed (UTF-8) made the queries the search screen would
// run: code page 437 first, since nothing the code page lacks can stand in a
// note. `refusal` tells the first expression that cannot be searched, in
// the words every reader of the command line and the web view shows.
struct ParsedExpressions {
  std::vector<Query> queries;
  std::optional<std::string> refusal;  // "EXPR: colonna N: carattere senza codice ..."
};
ParsedExpressions parseExpressions(const std::vector<std::string>& expressions);

// "Records trovati n. N", as the search screen counts.
std::string foundCountText(std::int64_t count);

// A note of the last result: the number of its last record, and its text
// as examined without the number prefixes a search within a result adds.
using FoundNote = std::function<void(std::int64_t recordNumber, std::string_view examined)>;

inline constexpr std::int64_t kEveryFoundNote = std::numeric_limits<std::int64_t>::max();

class QueryMatcher;
// Lists every note that `matcher` finds in the archive, in one piece with
// the scan (see listRecords); gives how many it found.
using ArchiveListing = std::function<std::int64_t(QueryMatcher& matcher)>;

// Runs `queries` in order over the archive, each one starting with "#"
// within the result of the one before, and gives `listed` the first
// `listedCount` notes of the last result in record order; returns how many
// the last one found. A query that does not start with "#" ignores what
// came before, so the chain starts at the last such one; the whole chain is
// one scan of the archive, and no result before the last is held. When a
// search of the archive alone lists fewer than all, the scan stops after
// them and the rest are only counted, on every thread at once. With
// `wholeListing`, a search of the archive alone whose every note is listed
// is listed through it instead.
std::int64_t runSearchChain(const OpenArchive& archive, const std::vector<Query>& queries,
                            const FoundNote& listed, std::int64_t listedCount = kEveryFoundNote,
                            const ArchiveListing& wholeListing = {});

}  // namespace morfeta
