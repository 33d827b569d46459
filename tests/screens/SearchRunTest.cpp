#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/SearchRun.h"
#include "search/QueryParser.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using morfeta::testing::storedRecord;

class SearchRunTest : public morfeta::testing::SessionFixture {
 protected:
  // One search as the prompt cycle runs it.
  void search(const std::string& expression) {
    session.results.resetRunningCount();
    runSearch(session, parseQuery(expression));
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> all;
    for (std::int64_t i = 1; i <= session.results.browsingCount(); ++i) {
      all.push_back(session.results.entryAt(i));
    }
    return all;
  }
  static std::string continued(const std::string& text) {
    std::string note = text;
    note.resize(71, ' ');
    return note + "@";
  }
};

TEST_F(SearchRunTest, ArchiveScanStoresNumberBlankAndWholeRecord) {
  makeArchive({"PC OLIVETTI M24", "IBM AT", "olivetti in minuscolo", "OLIVETTI 80386"});
  search("olivetti");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0001 " + storedRecord("PC OLIVETTI M24"),
                                                 "0004 " + storedRecord("OLIVETTI 80386")}));
  EXPECT_EQ(session.results.browsingCount(), 2);
  EXPECT_EQ(session.results.previousCount(), 2);
}

TEST_F(SearchRunTest, ContinuedNotesJoinOneRecordListedUnderTheSecond) {
  // 1+2 joined; a chain 3, 4, 5: 3+4 joined, 5 starts its own note and
  // joins 6; 7 ends with the mark but is the last record.
  makeArchive({continued("ALFA"), "BETA", continued("GAMMA"), continued("DELTA"),
               continued("EPSILON"), "ZETA", continued("ETA")});
  search(" ");
  EXPECT_EQ(entries(),
            (std::vector<std::string>{
                "0002 " + storedRecord(continued("ALFA")) + storedRecord("BETA"),
                "0004 " + storedRecord(continued("GAMMA")) + storedRecord(continued("DELTA")),
                "0006 " + storedRecord(continued("EPSILON")) + storedRecord("ZETA"),
                "0007 " + storedRecord(continued("ETA"))}));
  search("DELTA");
  ASSERT_EQ(session.results.browsingCount(), 1);
  EXPECT_EQ(session.results.entryAt(1).substr(0, 5), "0004 ");
  search("BETA-AND-ALFA");
  EXPECT_EQ(session.results.browsingCount(), 1);
}

TEST_F(SearchRunTest, ContinuedNoteAcrossTheReadingBlocksIsJoined) {
  // Record 1 alone, then pairs (2,3), (4,5), ...: whatever the size of the
  // blocks read, some pair straddles two of them.
  std::vector<std::string> notes = {"PRIMA"};
  for (int number = 2; number <= 8200; ++number) {
    notes.push_back(continued("N" + std::to_string(number)));
  }
  makeArchive(notes);
  search(" ");
  ASSERT_EQ(session.results.browsingCount(), 1 + 4099 + 1);
  // Entries 2 to 4100 end with records 1003 to 8199: four digits each.
  for (std::int64_t entry = 502; entry <= 4100; ++entry) {
    const std::int64_t second = 2 * entry - 1;
    ASSERT_EQ(session.results.entryAt(entry),
              std::to_string(second) + " " +
                  storedRecord(continued("N" + std::to_string(second - 1))) +
                  storedRecord(continued("N" + std::to_string(second))))
        << entry;
  }
  EXPECT_EQ(session.results.entryAt(4101), "8200 " + storedRecord(continued("N8200")));
}

TEST_F(SearchRunTest, SearchWithinPreviousResultExaminesTheNumberPrefixes) {
  makeArchive({"ALFA", "BETA", "ALFA BETA", "GAMMA", "ALFA 0003"});
  search("#");
  EXPECT_EQ(session.results.browsingCount(), 0);
  search("ALFA");
  ASSERT_EQ(session.results.browsingCount(), 3);
  search("#");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0001 0001 " + storedRecord("ALFA"),
                                                 "0002 0003 " + storedRecord("ALFA BETA"),
                                                 "0003 0005 " + storedRecord("ALFA 0003")}));
  // "0003" now stands in entry 2's old number, entry 3's new one and the
  // text of the last note.
  search("#0003");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0002 0002 0003 " + storedRecord("ALFA BETA"),
                                                 "0003 0003 0005 " + storedRecord("ALFA 0003")}));
  search("#NOT-BETA");
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"0002 0003 0003 0005 " + storedRecord("ALFA 0003")}));
}

TEST_F(SearchRunTest, EntriesAreCopiesOfTheNotesAsFound) {
  makeArchive({"ALFA"});
  search("ALFA");
  // As the update does before it writes.
  session.results.keepTextsOf(1, 1);
  session.archive.records.write(1, "CAMBIATA");
  search("#ALFA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0001 0001 " + storedRecord("ALFA")}));
}

TEST_F(SearchRunTest, AResultWithinAResultShowsItsNotesAsFoundAfterTheyChange) {
  // Its entries are read through the results below it, down to the notes
  // of the archive: a note rewritten after the search is shown as found.
  makeArchive({"ALFA UNO", "BETA", "ALFA DUE"});
  search("ALFA");
  search("#DUE");
  session.results.keepTextsOf(3, 1);
  session.archive.records.write(3, "CAMBIATA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0002 0003 " + storedRecord("ALFA DUE")}));
  search("#ALFA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0001 0002 0003 " + storedRecord("ALFA DUE")}));
  search("CAMBIATA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0003 " + storedRecord("CAMBIATA")}));
}

TEST_F(SearchRunTest, AFreshSearchDropsTheCopiesOfTheResultItReplaces) {
  // An entry copied for the old result, at the same place in the result,
  // must not stand for the note the new one found there.
  makeArchive({"ALFA UNO", "ALFA DUE", "ALFA TRE"});
  search("ALFA");
  session.results.keepTextsOf(1, 3);
  session.archive.records.write(2, "BETA DUE");
  session.archive.records.write(3, "BETA TRE");
  search("BETA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0002 " + storedRecord("BETA DUE"),
                                                 "0003 " + storedRecord("BETA TRE")}));
}

TEST_F(SearchRunTest, EscapeEndsTheScanAfterTheNoteBeingExamined) {
  makeArchive({"X1", "X2", continued("X3"), "X4", "X5"});
  // Nothing at the first poll, another key at the second, Esc at the third.
  keys.idle(1).type("a").escape();
  search("X");
  // Record 3 is joined with 4 and still examined whole after the Esc.
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "0001 " + storedRecord("X1"), "0002 " + storedRecord("X2"),
                           "0004 " + storedRecord(continued("X3")) + storedRecord("X4")}));
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(session.results.browsingCount(), 3);
  EXPECT_EQ(screen.rowText(screen.row() - 2).substr(24, 22), "Records trovati n. 3  ");
}

TEST_F(SearchRunTest, EscapeEndsASearchWithinThePreviousResult) {
  makeArchive({"X1", "X2", "X3", "X4"});
  search("X");
  keys.escape();
  search("#X");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0001 0001 " + storedRecord("X1")}));
}

TEST_F(SearchRunTest, ScreensShownDuringAListingAreThoseOfListingEveryNote) {
  // Found notes of one and two records, a run not found, and one note with
  // the cursor-home code in it, which must be drawn in its turn; three
  // blocks of records, the middle one holding that code.
  std::vector<std::string> notes;
  for (int number = 1; number <= 9000; ++number) {
    std::string note = "NOTA " + std::to_string(number) + (number % 3 == 0 ? "" : " X");
    if (number % 17 == 0) note = continued(note);
    if (number > 200 && number < 260) note = "ALTRA";
    notes.push_back(note);
  }
  notes[5000] = "X \x0b IN CIMA";
  makeArchive(notes);
  const auto listWhileShowingEvery = [&](int polls) {
    screen.setColours(7, 0);
    screen.clear();
    screen.printLine("? ? X");
    const std::size_t before = keys.presented().size();
    keys.presentAtPolls(polls);
    search("X");
    keys.presentAtPolls(0);
    std::vector<TextScreen> shown(keys.presented().begin() + static_cast<std::ptrdiff_t>(before),
                                  keys.presented().end());
    shown.push_back(screen);
    return shown;
  };
  // Shown at every note, nothing can be held back: the note-by-note listing.
  const std::vector<TextScreen> everyNote = listWhileShowingEvery(1);
  // Shown every 53 notes, most found notes scroll away unseen between.
  constexpr std::size_t kEvery = 53;
  const std::vector<TextScreen> now = listWhileShowingEvery(kEvery);
  ASSERT_EQ(now.size() - 1, (everyNote.size() - 1) / kEvery);
  for (std::size_t shown = 0; shown + 1 < now.size(); ++shown) {
    ASSERT_TRUE(now[shown] == everyNote[kEvery * (shown + 1) - 1])
        << "screen shown at poll " << kEvery * (shown + 1);
  }
  EXPECT_TRUE(now.back() == everyNote.back());
  EXPECT_EQ(screen.rowText(screen.row() - 2).substr(24, 24), "Records trovati n. 5787 ");
  // With no key to look for, the found notes are taken a run at a time:
  // the same screen at the end, the same result.
  const std::vector<std::string> found = entries();
  const std::vector<TextScreen> quiet = listWhileShowingEvery(0);
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_TRUE(quiet.back() == everyNote.back());
  EXPECT_EQ(entries(), found);
}

TEST_F(SearchRunTest, EmptyArchiveFindsNothing) {
  makeArchive({});
  search(" ");
  EXPECT_EQ(session.results.browsingCount(), 0);
  EXPECT_EQ(session.results.browsingCount(), 0);
}

TEST_F(SearchRunTest, LargeArchivesKeepWholeNumbersAndEveryEntry) {
  // Beyond 32,767 notes nothing wraps; the listed number keeps its last four
  // digits. Every found entry is kept, well past 3000.
  std::vector<std::string> notes(32770, "NOTA");
  notes[32768] = "NOTA ZETA";  // record 32,769
  makeArchive(notes);
  search("ZETA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"2769 " + storedRecord("NOTA ZETA")}));
  search("NOTA");
  EXPECT_EQ(session.results.browsingCount(), 32770);
  EXPECT_EQ(session.results.entryAt(32770), "2770 " + storedRecord("NOTA"));
  search("#ZETA");
  EXPECT_EQ(entries(), (std::vector<std::string>{"2769 2769 " + storedRecord("NOTA ZETA")}));
}

}  // namespace
}  // namespace morfeta
