#include "screens/SearchRun.h"

#include <string>

#include "screens/FoundListing.h"
#include "screens/Session.h"
#include "search/QueryMatcher.h"
#include "search/RecordScan.h"

namespace morfeta {

namespace {

// The listing is told of each block, and a waiting key, if any, is taken:
// only Esc means something during a scan.
struct ListingSink {
  Session& session;
  FoundListing& listing;

  bool stopRequested() { return session.console.escapePolled(listing); }
  void blockStarts(bool plainRecords) { listing.blockStarts(plainRecords); }
  void blockEnds() { listing.blockEnds(); }
};

// An entry of the previous result that a search within it finds is kept
// by its place there.
struct EntrySink : ListingSink {
  void found(std::int64_t position, std::string_view examined) {
    listing.add(position, examined);
    session.results.keep(position, examined);
  }
};

// A note of the archive is kept by its number: the file holds its text.
// The polls the console knows will find no key are skipped in one step,
// and the notes found meanwhile are taken a run at a time.
struct NoteSink : ListingSink {
  void found(std::int64_t position, std::string_view examined) {
    listing.addNote(position, examined);
    session.results.keep(position, examined);
  }
  std::int64_t quietNotes(std::int64_t most) { return session.console.quietPolls(most); }
  void foundRun(const ScannedBlock& block, std::span<const ScannedBlock::Hit> hits) {
    listing.addNotes(block, hits);
    session.results.keepNotes(block, hits);
  }
};

}  // namespace

void runSearch(Session& session, const Query& query) {
  QueryMatcher matcher(query);
  FoundListing listing(session.screen());
  if (query.withinPrevious) {
    session.results.startWithinPrevious();
    EntrySink sink{{session, listing}};
    scanPreviousResult(session.results, matcher, sink);
  } else {
    const OpenArchive& archive = session.archive;
    session.results.startArchiveNotes(archive.records, archive.descriptor.noteCount);
    NoteSink sink{{session, listing}};
    scanRecords(archive.records, archive.descriptor.noteCount, matcher, sink);
  }
  listing.drawNow();
  printCountLine(session.screen(), session.results.runningCount());
  session.results.publish();
}

}  // namespace morfeta
