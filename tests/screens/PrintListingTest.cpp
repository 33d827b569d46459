/*
 * Runs the listing screen from start to finish on scripted keys and checks what it leaves behind:
 * the screen recorded at each wait for a key, the bytes of the print job and the count of timed
 * pauses. Keys are queued before the call and taken in order, first by the output menu, then by
 * the two bounds, then by the polls between notes and the closing wait. Two plain tests first fix
 * the number field and the rounding of the bounds, on which the expected rows of the screen tests
 * rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "console/Key.h"
#include "screens/ListingFormat.h"
#include "screens/PrintListing.h"
#include "support/ScreenText.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

using testing::columns;
using testing::numberedNotes;
using testing::storedRecord;

const std::string kBlankRow(80, ' ');

// The 72 characters of a note as the screen shows them.
std::string shown(const std::string& text) { return storedRecord(text).substr(0, 72); }

// Up to 9999 the number is right-aligned in four places and followed by one blank, so the text
// after it starts in column 6. From 10000 on nothing is cut: a percent sign and the whole number
// push the text to the right.
TEST(ListingFormat, NumberFieldIsFourPlacesAndABlankOrTheWholeNumberAfterAPercent) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {1, "   1 "},       {7, "   7 "},       {1234, "1234 "},    {9999, "9999 "},
      {10000, "%10000 "}, {12345, "%12345 "}, {32768, "%32768 "}, {4000000000, "%4000000000 "},
  };
  for (const auto& [number, field] : cases) EXPECT_EQ(listingNumberField(number), field) << number;
}

// The order matters at the edges of 1 to 5: 5.4 becomes 5 and is accepted although it is above the
// limit as typed, while 5.5 becomes 6 and 0.5 becomes 0, both refused. Ties go to the even
// neighbour, hence 2.5 gives 2 but 3.5 gives 4. The value 1e30 does not fit in std::int64_t, so it
// has to be refused while still a double.
TEST(ListingFormat, BoundsAreRoundedHalvesToEvenBeforeTheRangeTest) {
  struct Case {
    double typed;
    std::int64_t lowest, highest;
    std::optional<std::int64_t> bound;
  };
  const Case cases[] = {
      {0.6, 1, 5, 1},  {5.4, 1, 5, 5}, {2.5, 1, 5, 2},   {3.5, 1, 5, 4}, {0.5, 1, 5, {}},
      {5.5, 1, 5, {}}, {-1, 1, 5, {}}, {1e30, 1, 5, {}}, {2, 3, 5, {}},  {40000, 1, 50000, 40000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundedBound(c.typed, c.lowest, c.highest), c.bound) << c.typed;
  }
}

class PrintListingTest : public testing::SessionFixture {
 protected:
  // Something in place of the main screen, in its colours.
  void drawMainScreen() {
    // Black on white differs from the 7 on 0 restored below, so a cleared or overdrawn main screen
    // would show in the comparison.
    screen.setColours(0, 7);
    screen.clear();
    screen.locate(2, 30);
    screen.printText("MENU PRINCIPALE");
    screen.setColours(7, 0);
  }
  void chooseVideo() { keys.enter(); }
  // The highlight starts on "Video", so one Down reaches "Stampante".
  void choosePrinter() { keys.extended(keys::kDown).enter(); }
  // Both bounds as typed ("" for Enter alone), then no key until the end.
  void bounds(const std::string& first, const std::string& last) {
    // The listing polls the keyboard between notes. Without the idle stretch the "k" would be
    // taken by the first poll as a pause key instead of answering the closing wait.
    keys.type(first).enter().type(last).enter().idleUntilWait().type("k");
  }
  const TextScreen& finalWait() const { return keys.waits().back(); }
  // Expects exactly one job, already closed. The checks are EXPECT because ASSERT cannot be used
  // in a function that returns a value; for the same reason a missing job gives an empty string
  // rather than an index past the end.
  std::string printed() const {
    EXPECT_EQ(printerSink.jobs().size(), 1u);
    EXPECT_FALSE(printerSink.jobOpen());
    return printerSink.jobs().empty() ? "" : printerSink.jobs()[0];
  }
};

TEST_F(PrintListingTest, AnEmptyArchiveReturnsAtOnce) {
  makeArchive({});
  drawMainScreen();
  const TextScreen before = screen;
  keys.type("k");

  PrintListing(session);

  EXPECT_TRUE(keys.waits().empty());
  // The queued "k" is still there: with no notes the screen neither waits for a key nor polls for
  // one.
  EXPECT_EQ(keys.pending(), 1u);
  EXPECT_TRUE(screen == before);
}

TEST_F(PrintListingTest, OutputMenuIsAGreenBoxOverTheMainScreen) {
  makeArchive(numberedNotes(3));
  drawMainScreen();
  keys.type("A").enter();

  PrintListing(session);

  const TextScreen& menu = keys.waits().front();
  EXPECT_EQ(columns(menu, 2, 30, 44), "MENU PRINCIPALE");
  EXPECT_EQ(menu.cellCharacter(16, 50), 201);
  EXPECT_EQ(menu.cellCharacter(16, 71), 187);
  // Attributes are foreground plus 16 times background: 15 on 2 for the frame, 0 on 7 for the
  // highlighted entry, 7 on 2 for the others.
  EXPECT_EQ(menu.cellAttribute(16, 50), 15 + 16 * 2);
  EXPECT_EQ(columns(menu, 17, 51, 70), "       Video        ");
  EXPECT_EQ(menu.cellAttribute(17, 51), 0 + 16 * 7);
  EXPECT_EQ(columns(menu, 18, 51, 70), "     Stampante      ");
  EXPECT_EQ(menu.cellAttribute(18, 51), 7 + 16 * 2);
  EXPECT_EQ(columns(menu, 19, 51, 70), "     Abbandona      ");
  EXPECT_EQ(columns(menu, 24, 26, 53), "Stampa il tabulato sul video");

  // "Abbandona" returns without touching the main screen.
  EXPECT_EQ(columns(screen, 2, 30, 44), "MENU PRINCIPALE");
  // One wait for the "A", which only moves the highlight, and one for the Enter that confirms it.
  EXPECT_EQ(keys.waits().size(), 2u);
  EXPECT_EQ(session.menu.choice, 3);
  EXPECT_TRUE(printerSink.jobs().empty());
}

TEST_F(PrintListingTest, EscInTheOutputMenuReturns) {
  makeArchive(numberedNotes(3));
  drawMainScreen();
  keys.escape();

  PrintListing(session);

  EXPECT_EQ(keys.waits().size(), 1u);
  EXPECT_EQ(columns(screen, 2, 30, 44), "MENU PRINCIPALE");
}

TEST_F(PrintListingTest, TwoEmptyAnswersListTheWholeArchiveOnScreen) {
  makeArchive({"UNO", "DUE", std::string(72, ' ')});
  drawMainScreen();
  chooseVideo();
  bounds("", "");

  PrintListing(session);

  const TextScreen& end = finalWait();
  EXPECT_EQ(columns(end, 3, 33, 40), "TABULATI");
  EXPECT_EQ(columns(end, 9, 10, 30), "Iniziando da ?     = ");
  EXPECT_EQ(columns(end, 12, 10, 30), "Terminando a ?     = ");
  for (int row : {1, 2, 4, 10, 11, 13, 14, 16, 18, 20, 21}) {
    EXPECT_EQ(end.rowText(row), kBlankRow) << row;
  }
  // The row is full: 5 columns of number field, 72 of text and 3 blanks make 80.
  EXPECT_EQ(end.rowText(15), "   1 " + shown("UNO") + "   ");
  EXPECT_EQ(end.rowText(17), "   2 " + shown("DUE") + "   ");
  // A blanked note is its number and blanks.
  EXPECT_EQ(end.rowText(19), "   3 " + std::string(75, ' '));
  // The number is drawn in colour 7 and the text, columns 6 to 77, in 15; the cursor colour must
  // be back to 7 at the end.
  EXPECT_EQ(end.cellAttribute(15, 4), 7);
  EXPECT_EQ(end.cellAttribute(15, 6), 15);
  EXPECT_EQ(end.cellAttribute(15, 77), 15);
  // Each note takes its row and a blank one, so three notes from row 15 leave the cursor on 15 + 3
  // * 2 = 21.
  EXPECT_EQ(end.row(), 21);
  EXPECT_EQ(end.foreground(), 7);

  EXPECT_TRUE(printerSink.jobs().empty());
  // One pause of 0.05 seconds for each note listed.
  EXPECT_EQ(clock.sleeps(), 3);
  EXPECT_DOUBLE_EQ(clock.slept(), 0.15);
  EXPECT_TRUE(keys.exhausted());
}

TEST_F(PrintListingTest, OneNoteRangeGoesToScreenAndPrinter) {
  makeArchive({"UNO", "DUE", "TRE"});
  choosePrinter();
  bounds("2", "2");

  PrintListing(session);

  EXPECT_EQ(finalWait().rowText(15), "   2 " + shown("DUE") + "   ");
  EXPECT_EQ(finalWait().rowText(17), kBlankRow);
  // Paper gets the number field and the 72 characters without the three blanks that fill the
  // screen row, then one carriage return and two line feeds.
  EXPECT_EQ(printed(), "   2 " + shown("DUE") + "\r\n\n");
}

TEST_F(PrintListingTest, RefusedBoundsAreAskedAgainInPlace) {
  makeArchive(numberedNotes(5));
  chooseVideo();
  // First bound: 9 and 9E9 are past the last note, 0.4 rounds to 0; 2.5
  // rounds to 2. Last bound: 1 is below the first; 3.5 rounds to 4.
  keys.type("9").enter().type("9E9").enter().type(".4").enter().type("2.5").enter();
  keys.type("1").enter().type("3.5").enter().idleUntilWait().type("k");

  PrintListing(session);

  // Every question is asked at its own place, nothing else appears.
  for (const TextScreen& wait : keys.waits()) {
    // The cursor row tells which question is being asked; waits on other rows, such as the menu's,
    // are skipped.
    const bool editing = wait.row() == 9 || wait.row() == 12;
    if (!editing) continue;
    EXPECT_EQ(columns(wait, wait.row(), 10, 24),
              wait.row() == 9 ? "Iniziando da ? " : "Terminando a ? ");
    EXPECT_EQ(wait.cellCharacter(wait.row(), 25), 16);
    // A refused answer leaves no message below the question.
    EXPECT_EQ(wait.rowText(wait.row() + 1), kBlankRow);
  }
  const TextScreen& end = finalWait();
  EXPECT_EQ(columns(end, 9, 10, 30), "Iniziando da ?     2 ");
  // The field shows 3 for the typed 3.5 although the bound in force is 4, as the row of note 4
  // below confirms.
  EXPECT_EQ(columns(end, 12, 10, 30), "Terminando a ?     3 ");
  EXPECT_EQ(columns(end, 15, 1, 11), "   2 NOTA 2");
  EXPECT_EQ(columns(end, 17, 1, 11), "   3 NOTA 3");
  EXPECT_EQ(columns(end, 19, 1, 11), "   4 NOTA 4");
  EXPECT_EQ(end.rowText(21), kBlankRow);
}

TEST_F(PrintListingTest, AKeyPausesUntilTheNextKeyEvenEsc) {
  makeArchive(numberedNotes(3));
  chooseVideo();
  keys.enter().enter();
  // The "x" is met by the poll after the first note and starts the pause. The Esc only ends that
  // pause; it does not stop the listing, which goes on to note 3.
  keys.type("x").escape().idleUntilWait().type("k");

  PrintListing(session);

  // The pause after the first note, then the closing key.
  const auto& waits = keys.waits();
  // Guards the unsigned subtraction below, which would wrap with fewer than two waits.
  ASSERT_GE(waits.size(), 2u);
  const TextScreen& paused = waits[waits.size() - 2];
  EXPECT_EQ(columns(paused, 15, 1, 11), "   1 NOTA 1");
  EXPECT_EQ(paused.rowText(17), kBlankRow);
  EXPECT_EQ(clock.sleeps(), 3);
  EXPECT_EQ(columns(finalWait(), 19, 1, 11), "   3 NOTA 3");
  EXPECT_TRUE(keys.exhausted());
}

TEST_F(PrintListingTest, EscStopsTheListingClosesTheJobAndWaitsForOneMoreKey) {
  makeArchive(numberedNotes(3));
  choosePrinter();
  keys.enter().enter();
  // The poll after note 1 finds nothing and the one after note 2 finds the Esc; the "k" is left
  // for the closing wait.
  keys.idle(1).escape().type("k");
  // The job reaches the spooler when the listing stops, before the key.
  bool openAtLastWait = true;
  // The flag is overwritten at each wait, so it ends with the state at the last one. It starts as
  // true so that a run without waits fails the test.
  keys.onWait = [&](const TextScreen&) { openAtLastWait = printerSink.jobOpen(); };

  PrintListing(session);

  EXPECT_FALSE(openAtLastWait);

  EXPECT_EQ(columns(finalWait(), 17, 1, 11), "   2 NOTA 2");
  EXPECT_EQ(finalWait().rowText(19), kBlankRow);
  // Only note 1 is followed by a pause: the poll comes before it, so the note at which Esc is
  // found has none.
  EXPECT_EQ(clock.sleeps(), 1);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(printed(), "   1 " + shown("NOTA 1") + "\r\n\n" + "   2 " + shown("NOTA 2") + "\r\n\n");
}

TEST_F(PrintListingTest, NumberFieldsAndRecordNumbersPastSixteenBits) {
  makeArchive(numberedNotes(32770));
  struct Case {
    const char* first;
    const char* last;
    std::string firstLine;  // on paper
    std::string lastLine;
    std::size_t notes;
  };
  // Bounds may be typed with an exponent: 12E3 is 12000. With the last bound left empty the
  // listing runs to the final note, so 32E3 gives 32770 - 32000 + 1 = 771 notes.
  const Case cases[] = {
      {"7", "7", "   7 " + shown("NOTA 7"), "   7 " + shown("NOTA 7"), 1},
      {"1234", "1234", "1234 " + shown("NOTA 1234"), "1234 " + shown("NOTA 1234"), 1},
      {"12E3", "12E3", "%12000 " + shown("NOTA 12000"), "%12000 " + shown("NOTA 12000"), 1},
      {"32E3", "", "%32000 " + shown("NOTA 32000"), "%32770 " + shown("NOTA 32770"), 771},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Sink, keys and session are new for each case, so each sink holds the one job of its case.
    // The 32770 notes are written once and only opened again here.
    MemoryPrinterSink sink;
    PrinterPort port(sink);
    HeadlessBackend backend;
    Console runConsole(backend, clock);
    Session run(runConsole, sound, port, scratch.path());
    run.archive.descriptor = session.archive.descriptor;
    run.archive.records = RecordFile::open(recordFilePath(scratch.path(), run.archive.descriptor));
    backend.extended(keys::kDown).enter();
    backend.type(c.first).enter().type(c.last).enter().idleUntilWait().type("k");

    PrintListing(run);

    ASSERT_EQ(sink.jobs().size(), 1u);
    const std::string& job = sink.jobs()[0];
    // The 3 added to the length is the line ending "\r\n\n".
    EXPECT_EQ(job.substr(0, c.firstLine.size() + 3), c.firstLine + "\r\n\n");
    EXPECT_EQ(job.substr(job.size() - c.lastLine.size() - 3), c.lastLine + "\r\n\n");
    std::size_t lines = 0;
    for (std::size_t at = job.find("\r\n\n"); at != std::string::npos;
         at = job.find("\r\n\n", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.notes);
  }
}

// A printer that cannot be reached.
class UnreachablePrinter final : public PrinterSink {
 public:
  // The failure comes from opening the job, not from writing to it. The test below finds the first
  // note already on screen, so the job is opened only after that note is drawn.
  void beginJob() override { throw Failure(failures::kDeviceUnavailable, "printer open"); }
  void write(std::string_view) override {}
  void endJob() override {}
};

TEST_F(PrintListingTest, AnUnreachablePrinterFailsOnceTheFirstNoteIsShown) {
  makeArchive({"UNO", "DUE"});
  const std::string archive = recordBytes();
  UnreachablePrinter sink;
  PrinterPort port(sink);
  // Keeps the fixture's console, so its scripted keys and screen serve this session too; only the
  // printer is replaced.
  Session run(console, sound, port, scratch.path());
  run.archive.descriptor = session.archive.descriptor;
  run.archive.records = RecordFile::open(recordFilePath(scratch.path(), run.archive.descriptor));
  choosePrinter();
  keys.enter().enter();

  try {
    PrintListing(run);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failures::kDeviceUnavailable);
  }
  // Read from the live screen, since the failure leaves the listing before its closing wait
  // records one.
  EXPECT_EQ(screen.rowText(15), "   1 " + shown("UNO") + "   ");
  EXPECT_EQ(screen.rowText(17), kBlankRow);
  EXPECT_EQ(recordBytes(), archive);
}

}  // namespace
}  // namespace morfeta
