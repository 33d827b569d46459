/*
 * Checks the one-line text form of a journal entry and the scan of a whole journal. The sample
 * entries go through formatJournalEntry, and the line without its newline goes back through
 * parseJournalEntry, which has to give an equal entry or refuse a changed line. parseEntryPrefix
 * is given lines cut short and has to tell only the fields that arrived complete. scanJournal is
 * given several lines together and has to tell an unfinished end from damage followed by more
 * entries.
 */
#include <gtest/gtest.h>

#include "archive/JournalEntry.h"
#include "archive/JournalFile.h"
#include "support/ArchiveFiles.h"

namespace morfeta {
namespace {

using testing::storedRecord;

struct EntryCase {
  const char* name;
  JournalEntry entry;
};
// GoogleTest finds this by argument-dependent lookup, so a failure prints the row's name instead
// of the bytes of the whole struct.
void PrintTo(const EntryCase& row, std::ostream* out) { *out << row.name; }

JournalEntry entryOf(ChangeKind kind, std::int64_t before, std::int64_t after,
                     std::vector<RecordChange> records = {}) {
  JournalEntry entry;
  entry.sequence = 7;
  entry.time = 1798174800;  // 2026-12-25T05:00:00Z
  entry.kind = kind;
  entry.countBefore = before;
  entry.countAfter = after;
  entry.records = std::move(records);
  entry.archiveName = "MIE NOTE";
  entry.recordFileName = "MIE NOTE.MRF";
  return entry;
}

// Later tests take rows by position: 0 has to stay the insertion and 1 the update, whose exact
// text they compare. New rows belong at the end.
const std::vector<EntryCase>& entryCases() {
  static const std::vector<EntryCase> cases = [] {
    std::vector<EntryCase> rows;
    rows.push_back({"insertion", entryOf(ChangeKind::Insertion, 12, 13,
                                         {{13, std::nullopt, storedRecord("NUOVA NOTA")}})});
    // Every byte a record may hold: blanks, '+', '%', '=', ',' and code
    // page 437 letters.
    rows.push_back({"update", entryOf(ChangeKind::Update, 3, 3,
                                      {{2, storedRecord("A+B=C, 50% CAFF\x8A"),
                                        storedRecord(std::string(72, ' '))}})});
    JournalEntry import = entryOf(ChangeKind::Import, 0, 100000);
    import.appendedChecksum = 0xDEADBEEF;
    rows.push_back({"import", import});
    JournalEntry restore = entryOf(ChangeKind::Restore, 13, 12);
    restore.takesBack = 6;
    restore.previousInterrupted = true;
    rows.push_back({"restore", restore});
    rows.push_back({"creation", entryOf(ChangeKind::Creation, 0, 0)});
    return rows;
  }();
  return cases;
}

class JournalEntryFormat : public ::testing::TestWithParam<EntryCase> {};

TEST_P(JournalEntryFormat, ReadsBackWhatItWrites) {
  const std::string line = formatJournalEntry(GetParam().entry);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line an entry";
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(parseJournalEntry(std::string_view(line).substr(0, line.size() - 1)), GetParam().entry);
}

// Each third byte becomes '1', or '2' where it already was '1', so the changed line differs in
// exactly one byte. The places run over the whole line, the checksum field included.
TEST_P(JournalEntryFormat, RefusesALineWithAnyByteChanged) {
  const std::string line = formatJournalEntry(GetParam().entry);
  const std::string_view whole = std::string_view(line).substr(0, line.size() - 1);
  for (std::size_t at = 0; at < whole.size(); at += 3) {
    std::string changed(whole);
    changed[at] = changed[at] == '1' ? '2' : '1';
    EXPECT_FALSE(parseJournalEntry(changed)) << "byte " << at << " of " << whole;
  }
  EXPECT_FALSE(parseJournalEntry(whole.substr(0, whole.size() - 1)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JournalEntryFormat, ::testing::ValuesIn(entryCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(JournalEntryFormat, NamesTheArchiveAndItsRecordsReadably) {
  const std::string line = formatJournalEntry(entryCases()[1].entry);
  EXPECT_TRUE(line.starts_with("n=7 t=2026-12-25T05:00:00Z op=aggiornamento conteggio=3,3 r=2,"))
      << line;
  EXPECT_NE(line.find(" archivio=MIE+NOTE file=MIE+NOTE.MRF crc="), std::string::npos) << line;
  EXPECT_NE(line.find("A%2BB%3DC%2C+50%25+CAFF%8A+"), std::string::npos) << line;
}

TEST(JournalEntryPrefix, TellsTheChangeFromWhatArrivedWhole) {
  const JournalEntry update = entryCases()[1].entry;
  const std::string line = formatJournalEntry(update);
  const std::size_t counts = line.find(" r=");
  // The cut keeps 17 characters after " r=". The first text alone takes 27 once encoded, so the
  // record field cannot be complete, while kind and counts stand before it.
  const EntryPrefix cutInRecords = parseEntryPrefix(line.substr(0, counts + 20));
  EXPECT_EQ(cutInRecords.kind, ChangeKind::Update);
  EXPECT_EQ(cutInRecords.countAfter, 3);
  EXPECT_TRUE(cutInRecords.records.empty()) << "the record field was cut";
  // Ends the line at " arc", inside the name of the next field. The blank before it shows that the
  // record field is complete, so the records must come back.
  const EntryPrefix cutAfterRecords = parseEntryPrefix(line.substr(0, line.find(" archivio=") + 4));
  EXPECT_EQ(cutAfterRecords.records, update.records);
  EXPECT_FALSE(parseEntryPrefix("n=7 t=2026").kind);
}

TEST(JournalScan, TellsATornLastEntryFromDamageInTheMiddle) {
  JournalEntry first = entryCases()[0].entry;
  first.sequence = 1;
  JournalEntry second = entryCases()[1].entry;
  second.sequence = 2;
  const std::string one = formatJournalEntry(first);
  const std::string two = formatJournalEntry(second);

  const JournalScan whole = scanJournal(one + two);
  EXPECT_EQ(whole.entries.size(), 2u);
  EXPECT_FALSE(whole.torn);
  EXPECT_FALSE(whole.damage);

  // Forty bytes end inside the word after "op=" and hold no newline. The scan keeps the first
  // entry, hands back the cut text as torn, and sets wholeEnd to the byte just past the first
  // entry's newline.
  const JournalScan torn = scanJournal(one + two.substr(0, 40));
  EXPECT_EQ(torn.entries.size(), 1u);
  EXPECT_EQ(torn.torn, two.substr(0, 40));
  EXPECT_EQ(torn.wholeEnd, static_cast<std::int64_t>(one.size()));
  EXPECT_FALSE(torn.damage);

  std::string bad = one;
  // Byte 10 is the dash after the year in "n=1 t=2026-". The line still ends with its newline and
  // another entry follows, so this counts as damage and not as a torn end.
  bad[10] = 'X';
  EXPECT_TRUE(scanJournal(bad + two).damage);
  // Both lines are valid by themselves here. Only the step from 1 to 3 in their numbers is wrong,
  // and the message names the entry's place (2), its number (3) and the number before it (1).
  second.sequence = 3;
  EXPECT_EQ(scanJournal(one + formatJournalEntry(second)).damage, "voce 2: numerata 3 dopo la 1");
}

}  // namespace
}  // namespace morfeta
