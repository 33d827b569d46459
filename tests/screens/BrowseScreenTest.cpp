/*
 * Runs the screen that pages through found records, and checks what it shows at each wait, what
 * reaches the printer and what remains of the results. Entries are appended to session.results and
 * published, then BrowseScreen shows them one per key; P or p also marks the entry for printing,
 * and Esc ends the browsing. Marked entries leave as one print job that begins with kTitle and
 * ends with a form feed. The last test fills the results through runSearch and changes the archive
 * afterwards, to show that browsing uses the entries as they were found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "console/Key.h"
#include "screens/BrowseScreen.h"
#include "screens/SearchRun.h"
#include "screens/UpdateByNumber.h"
#include "search/QueryParser.h"
#include "support/ScreenAfter.h"
#include "support/ScreenText.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::screenAfter;

using testing::columns;
using testing::storedRecord;

const std::string kBlankRow(80, ' ');
// Heading of a print job, sent once in front of the marked entries, however many there are.
const std::string kTitle = std::string(29, ' ') + "Records evidenziati\r\n\r\n\r\n";

// An entry as a search lists it: the four-digit number, a blank, the record.
std::string entry(const std::string& number, const std::string& text) {
  // Four digits, a blank and the 74-byte record give 79 bytes; the first 77 are the visible part,
  // without CR LF.
  return number + " " + storedRecord(text);
}

// The entry as the printer puts it on paper: its CR gains a line feed, and
// the line end of the printed line follows.
std::string printed(const std::string& text) { return text + "\r\n\n\r\n"; }

class BrowseScreenTest : public testing::SessionFixture {
 protected:
  // Fills the results without running a search. The running count is reset first so that entries
  // start from an empty list, and publishing comes last because browsing is meant to see the
  // complete list.
  void found(const std::vector<std::string>& entries) {
    session.results.resetRunningCount();
    for (const auto& e : entries) session.results.appendEntry(e);
    session.results.publish();
  }

  // The title rows are compared over all 80 columns, so leftovers of an earlier screen would be
  // noticed too. Attribute 7 is foreground 7 on background 0.
  void expectTitleRows(const TextScreen& wait) {
    EXPECT_EQ(wait.rowText(1), kBlankRow);
    EXPECT_EQ(wait.rowText(2), std::string(32, ' ') + "VISIONE" + std::string(41, ' '));
    EXPECT_EQ(wait.rowText(3), std::string(56, ' ') + "P = Stampa" + std::string(14, ' '));
    EXPECT_EQ(wait.rowText(4), kBlankRow);
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(wait.cellAttribute(2, column), 7) << column;
      ASSERT_EQ(wait.cellAttribute(3, column), 7) << column;
    }
  }
};

TEST_F(BrowseScreenTest, WithoutFoundRecordsShowsOnlyTheEndLine) {
  // Inverted colours and some text are left on purpose: the checks below pass only if BrowseScreen
  // clears the screen and sets its own colours.
  screen.setColours(0, 7);
  screen.printText("main menu left over");
  keys.extended(keys::kF1);

  BrowseScreen(session);

  ASSERT_EQ(keys.waits().size(), 1u);
  const TextScreen& wait = keys.waits().front();
  expectTitleRows(wait);
  // With nothing found the end line takes row 5, where the first entry would stand, and one key of
  // any kind, here F1, leaves the screen.
  EXPECT_EQ(wait.rowText(5), std::string(28, ' ') + " Fine records" + std::string(39, ' '));
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(wait.rowText(row), kBlankRow) << row;
  EXPECT_TRUE(keys.exhausted());
  // Without a marked entry no job is begun, so not even the title goes to paper.
  EXPECT_TRUE(printerSink.jobs().empty());
}

TEST_F(BrowseScreenTest, ShowsEachEntryInBrightWhiteAndPrintsTheMarkedOnes) {
  const std::vector<std::string> entries = {entry("0002", "PRIMO"), entry("0005", "SECONDO"),
                                            entry("0009", "TERZO")};
  found(entries);
  // "P" marks, an extended key counts as one key, "p" marks too.
  keys.type("P").extended(keys::kDown).type("p").type("x");

  BrowseScreen(session);

  // Three entries and the end line make four waits.
  ASSERT_EQ(keys.waits().size(), 4u);
  const TextScreen& first = keys.waits().front();
  expectTitleRows(first);
  EXPECT_EQ(columns(first, 5, 1, 11), "0002 PRIMO ");
  EXPECT_EQ(first.cellAttribute(5, 1), 15);
  // Column 77 is the last one of the entry: five for the number and its blank, 72 for the text.
  // The padding is therefore bright as well.
  EXPECT_EQ(first.cellAttribute(5, 77), 15);
  EXPECT_EQ(first.rowText(6), kBlankRow);
  // An entry is followed by a blank row, so the cursor waits in row 7 and the entries stand in
  // rows 5, 7 and 9.
  EXPECT_EQ(first.row(), 7);
  EXPECT_EQ(first.column(), 1);

  const TextScreen& end =
      screenAfter(keys, {Key::ordinary('P'), Key::withScan(keys::kDown), Key::ordinary('p')});
  EXPECT_EQ(columns(end, 7, 1, 13), "0005 SECONDO ");
  EXPECT_EQ(columns(end, 9, 1, 11), "0009 TERZO ");
  EXPECT_EQ(end.rowText(10), kBlankRow);
  EXPECT_EQ(columns(end, 11, 29, 41), " Fine records");
  EXPECT_EQ(end.cellAttribute(11, 30), 7);

  ASSERT_EQ(printerSink.jobs().size(), 1u);
  EXPECT_FALSE(printerSink.jobOpen());
  // SECONDO was passed with the extended key, so the job goes from entry 0002 straight to 0009.
  EXPECT_EQ(printerSink.jobs()[0],
            kTitle + printed("0002 " + std::string("PRIMO") + std::string(67, ' ')) +
                printed("0009 " + std::string("TERZO") + std::string(67, ' ')) + "\f");
  // Browsing does not use up the results; they can be browsed again.
  EXPECT_EQ(session.results.browsingCount(), 3);
}

TEST_F(BrowseScreenTest, EscStopsAtOnceAndStillPrintsWhatWasMarked) {
  struct Case {
    const char* name;
    std::string keys;
    std::size_t waits;
    std::size_t printedEntries;
  };
  // Esc itself is the last wait. In the second case P and p mark two entries and Esc comes at the
  // third, so there are 3 waits and 2 printed entries, and the unmarked third stays off the paper.
  const Case cases[] = {
      {"Esc on the first entry", "\x1B", 1, 0},
      {"Esc after marking two", "Pp\x1B", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own console, printer and session, so that waits and jobs are counted from
    // zero.
    HeadlessBackend backend;
    Console runConsole(backend, clock);
    MemoryPrinterSink sink;
    PrinterPort port(sink);
    Session run(runConsole, sound, port, scratch.path());
    run.results.appendEntry(entry("0001", "UNO"));
    run.results.appendEntry(entry("0002", "DUE"));
    run.results.appendEntry(entry("0003", "TRE"));
    run.results.appendEntry(entry("0004", "QUATTRO"));
    run.results.publish();
    backend.type(c.keys);

    BrowseScreen(run);

    ASSERT_EQ(backend.waits().size(), c.waits);
    EXPECT_TRUE(backend.exhausted());
    const TextScreen& last = backend.waits().back();
    for (int row = 5; row <= 25; ++row) {
      EXPECT_EQ(last.rowText(row).find("Fine records"), std::string::npos) << row;
    }
    // The row where the next entry would have appeared: 7 after one wait, 11 after three. It must
    // be blank, since Esc shows nothing more.
    EXPECT_EQ(runConsole.screen().rowText(5 + 2 * static_cast<int>(c.waits)), kBlankRow);
    if (c.printedEntries == 0) {
      EXPECT_TRUE(sink.jobs().empty());
    } else {
      ASSERT_EQ(sink.jobs().size(), 1u);
      EXPECT_EQ(sink.jobs()[0], kTitle + printed("0001 UNO" + std::string(69, ' ')) +
                                    printed("0002 DUE" + std::string(69, ' ')) + "\f");
    }
  }
}

TEST_F(BrowseScreenTest, EntriesWithSeveralNumbersWrapOnScreenAndBreakOnPaper) {
  // Two searches within the previous result put two more numbers in front.
  const std::string text = "LIBRO" + std::string(67, '.');
  // Three numbers of five characters and 72 of text make 87 characters, seven more than a row
  // holds.
  const std::string deep = "0001 0003 " + entry("0007", text);
  found({deep, entry("0008", "ALTRO")});
  keys.type("P").type("x").type("x");

  BrowseScreen(session);

  const TextScreen& second = screenAfter(keys, "P");
  // Row 5 takes the 15 characters of numbers and 65 of the text; the other seven go to row 6,
  // which pushes the next entry from row 7 to row 8.
  EXPECT_EQ(second.rowText(5), "0001 0003 0007 " + text.substr(0, 65));
  EXPECT_EQ(second.rowText(6), text.substr(65) + std::string(73, ' '));
  EXPECT_EQ(second.rowText(7), kBlankRow);
  EXPECT_EQ(columns(second, 8, 1, 10), "0008 ALTRO");

  ASSERT_EQ(printerSink.jobs().size(), 1u);
  const std::string line = "0001 0003 0007 " + text;
  // Paper breaks at the same 80 characters, with a line end of its own, before the usual ending of
  // an entry.
  EXPECT_EQ(printerSink.jobs()[0],
            kTitle + line.substr(0, 80) + "\r\n" + line.substr(80) + "\r\n\n\r\n\f");
}

TEST_F(BrowseScreenTest, EveryMarkedEntryIsPrintedEvenPastThreeHundred) {
  std::vector<std::string> entries;
  for (int n = 1; n <= 305; ++n) {
    std::string number = std::to_string(n);
    // Zeros fill the number to four digits, so 7 becomes "0007" and 305 becomes "0305".
    entries.push_back(entry(std::string(4 - number.size(), '0') + number, "NOTA " + number));
  }
  found(entries);
  // One p for each entry, then x to leave the end line.
  keys.type(std::string(305, 'p')).type("x");

  BrowseScreen(session);

  ASSERT_EQ(printerSink.jobs().size(), 1u);
  std::string expected = kTitle;
  // The stored CR LF is cut off at 77 and replaced by the longer ending that an entry has on
  // paper.
  for (const auto& e : entries) expected += e.substr(0, 77) + "\r\n\n\r\n";
  EXPECT_EQ(printerSink.jobs()[0], expected + "\f");
}

// A printer that cannot be reached.
class UnreachablePrinter final : public PrinterSink {
 public:
  // The failure comes from opening the job, so nothing is ever written and the other two methods
  // can stay empty.
  void beginJob() override { throw Failure(failures::kDeviceUnavailable, "printer open"); }
  void write(std::string_view) override {}
  void endJob() override {}
};

TEST_F(BrowseScreenTest, AnUnreachablePrinterFailsAndLeavesTheFoundRecords) {
  makeArchive({"UNO"});
  // Taken before browsing, to show that the printer's failure leaves the record file byte for byte
  // the same.
  const std::string archive = recordBytes();
  UnreachablePrinter sink;
  PrinterPort port(sink);
  Session run(console, sound, port, scratch.path());
  run.results.appendEntry(entry("0001", "UNO"));
  run.results.publish();
  keys.type("p").type("x");

  try {
    BrowseScreen(run);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failures::kDeviceUnavailable);
  }
  // The found entry is still there after the failure, so the browsing could be repeated.
  EXPECT_EQ(run.results.browsingCount(), 1);
  EXPECT_EQ(run.results.entryAt(1), entry("0001", "UNO"));
  EXPECT_EQ(recordBytes(), archive);
}

}  // namespace
}  // namespace morfeta

namespace morfeta {
namespace {

class BrowseAfterUpdateTest : public testing::SessionFixture {};

// Pads or cuts the text to 71 characters and puts "@" in the 72nd, the mark that the note goes on
// in the next record.
std::string continued(const std::string& text) {
  std::string note = text;
  note.resize(71, ' ');
  return note + "@";
}

TEST_F(BrowseAfterUpdateTest, ANoteBlankedOrAddedToAfterTheSearchIsBrowsedAsFound) {
  // Record 3 ends the continued note 2+3; record 4 is blanked, record 1
  // extended, each by the update dialogue, after the search found them.
  makeArchive({"ALFA", continued("BETA"), "GAMMA", "DELTA"});
  session.results.resetRunningCount();
  runSearch(session, parseQuery("A"));
  // ALFA, the note of BETA and GAMMA, and DELTA each contain an A. The continued note counts once
  // and is listed under its last record, 0003.
  ASSERT_EQ(session.results.browsingCount(), 3);
  keys.type("4").enter().type("s").type("s").enter();
  UpdateByNumber(session);
  keys.type("3").enter().type("s").type("s").enter();
  UpdateByNumber(session);
  keys.type("1").enter().type("n").type("s").type("UNO").enter().type("s").enter();
  UpdateByNumber(session);
  // Makes sure the updates really reached the archive; otherwise the unchanged entries below would
  // prove nothing.
  ASSERT_EQ(session.archive.records.read(4), storedRecord(""));
  ASSERT_EQ(session.archive.records.read(1), storedRecord("ALFA UNO"));

  const std::vector<std::string> asFound = {
      "0001 " + storedRecord("ALFA"),
      "0003 " + storedRecord(continued("BETA")) + storedRecord("GAMMA"),
      "0004 " + storedRecord("DELTA")};
  for (std::int64_t index = 1; index <= 3; ++index) {
    // Entries are numbered from 1, the vector from 0.
    EXPECT_EQ(session.results.entryAt(index), asFound[static_cast<std::size_t>(index - 1)]);
  }
  keys.type("xxx").enter();
  // The search and update dialogues share this list of waits, so the first wait of the browsing
  // has to be found by position.
  const std::size_t browsingStarts = keys.waits().size();
  BrowseScreen(session);
  EXPECT_EQ(keys.waits().at(browsingStarts).rowText(5).substr(0, 77), asFound[0].substr(0, 77));
  // Single-record entries would put the third one in row 9; here the second holds two records and
  // takes more rows, so DELTA stands in row 11.
  EXPECT_EQ(screenAfter(keys, "xx").rowText(11).substr(0, 77),
            "0004 " + storedRecord("DELTA").substr(0, 72));

  // A new search reads the notes as they are now.
  session.results.resetRunningCount();
  runSearch(session, parseQuery("A"));
  // DELTA was blanked and no longer matches, which brings the three notes down to two.
  EXPECT_EQ(session.results.browsingCount(), 2);
  EXPECT_EQ(session.results.entryAt(1), "0001 " + storedRecord("ALFA UNO"));
}

}  // namespace
}  // namespace morfeta
