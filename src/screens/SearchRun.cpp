#include "screens/SearchRun.h"

#include <string>

#include "screens/FoundListing.h"
#include "screens/Session.h"
#include "search/FoundEntry.h"
#include "search/QueryMatcher.h"
#include "search/RecordScan.h"

namespace morfeta {

void runSearch(Session& session, const Query& query) {
  QueryMatcher matcher(query);
  FoundListing listing(session.screen());
  // Takes a waiting key, if any: only Esc means something during a scan.
  const auto escapePressed = [&session, &listing] { return session.console.escapePolled(listing); };
  // During a search within the previous result the new entries overwrite
  // the old ones from the first on, which is safe because at most one is
  // written per entry read.
  const auto keepEntry = [&session, &listing](std::int64_t position, std::string_view examined) {
    std::string entry = foundEntry(position, examined);
    listing.add(position, examined);
    session.results.appendEntry(std::move(entry));
  };
  // A note of the archive is kept by its number: the file holds its text.
  const auto keepNote = [&session, &listing](std::int64_t position, std::string_view examined) {
    listing.addNote(position, examined);
    session.results.appendNote(position, examined.size() > kRecordLength);
  };
  if (query.withinPrevious) {
    scanPreviousResult(session.results, matcher, escapePressed, keepEntry);
  } else {
    const OpenArchive& archive = session.archive;
    session.results.startArchiveNotes(archive.records, archive.descriptor.noteCount);
    struct ListingBlocks {
      FoundListing& listing;
      void starts(bool plainRecords) { listing.blockStarts(plainRecords); }
      void ends() { listing.blockEnds(); }
    };
    scanRecords(archive.records, archive.descriptor.noteCount, matcher, escapePressed, keepNote,
                ListingBlocks{listing});
  }
  listing.drawNow();
  printCountLine(session.screen(), session.results.runningCount());
  session.results.publish();
}

}  // namespace morfeta
