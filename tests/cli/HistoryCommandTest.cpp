// --history and --undo of the real binary: the journal's changes newest
// first, each kind of change taken back in turn, the refusals that change
// nothing, and journals that cannot be trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/ArchiveLock.h"
#include "cli/CommandRun.h"

namespace morfeta::testing {
namespace {

// Fixes the time zone of each command, so that the times it prints end in +00:00, which
// withoutTimes looks for.
const std::vector<std::string> kUtc = {"TZ=UTC"};

// Puts the scratch directory before the arguments, so {"--undo"} runs as the directory followed by
// --undo. The list is taken by value, and the caller's own is left alone.
CommandRun run(const ScratchDirectory& scratch, std::vector<std::string> arguments,
               const std::string& input = "") {
  arguments.insert(arguments.begin(), scratch.path().string());
  return runMorfeta(arguments, input, kUtc);
}

// The lines without their first field, the time, which is checked apart.
std::vector<std::string> withoutTimes(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // The time takes 19 characters and the zone 6, so the tab is at offset 25 and the rest of the
    // line starts at 26.
    EXPECT_EQ(line.find("+00:00\t"), 19u) << line;
    lines.push_back(line.substr(line.find('\t') + 1));
    at = end + 1;
  }
  return lines;
}

// An archive made by an import, then changed by each command that writes.
void makeHistory(const ScratchDirectory& scratch) {
  // Four commands make five journal entries, because the first import also forms the archive: 1
  // formation, 2 import, 3 update of note 2, 4 blanking of note 1, 5 second import. The tests
  // below rely on these numbers and this order. ASSERT returns from the function on failure, which
  // is why this one gives back nothing.
  ASSERT_EQ(run(scratch, {"--import", "-", "--name", "PROVA"}, "uno\ndue\n").status, 0);
  ASSERT_EQ(run(scratch, {"--set", "2", "DUE BIS"}).status, 0);
  ASSERT_EQ(run(scratch, {"--blank", "1"}).status, 0);
  ASSERT_EQ(run(scratch, {"--import", "-"}, "tre\nquattro \xC3\xA8\n").status, 0);
}

TEST(HistoryCommand, ListsEveryChangeNewestFirstAndThoseOfOneNote) {
  ScratchDirectory scratch;
  makeHistory(scratch);
  const CommandRun all = run(scratch, {"--history"});
  EXPECT_EQ(all.status, 0) << all.err;
  // Blanking is listed as an update whose new text is empty. The new text of note 2 has a blank
  // before DUE BIS that was not typed: --set stored it so, and the journal shows what was stored.
  EXPECT_EQ(withoutTimes(all.out), (std::vector<std::string>{
                                       "importazione\t0003-0004\t2 record",
                                       "aggiornamento\t0001\tUNO \xE2\x86\x92 ",
                                       "aggiornamento\t0002\tDUE \xE2\x86\x92  DUE BIS",
                                       "importazione\t0001-0002\t2 record",
                                       "formazione\t\tPROVA",
                                   }));
  // An import belongs to the history of each note in its range, so 0001-0002 is listed for note 2,
  // while the update of note 1 is not.
  EXPECT_EQ(withoutTimes(run(scratch, {"--history", "2"}).out),
            (std::vector<std::string>{"aggiornamento\t0002\tDUE \xE2\x86\x92  DUE BIS",
                                      "importazione\t0001-0002\t2 record"}));
  // The value may also be joined with =. 26 is the offset of the first field after the time, and
  // being the first match it shows that the newest line is this import.
  EXPECT_EQ(run(scratch, {"--history=4"}).out.find("importazione\t0003-0004"), 26u);
  const CommandRun json = run(scratch, {"--history", "1", "--format", "json"});
  // For note 1 the newest entry is its blanking, the fourth in the journal; "numero" here is the
  // entry's number, and the one inside "record" is the note's.
  EXPECT_TRUE(json.out.starts_with("[\n  {\"numero\": 4, \"ora\": \"")) << json.out;
  EXPECT_NE(json.out.find("\"operazione\": \"aggiornamento\", \"interrotta\": false, "
                          "\"ripristinata\": false, \"conteggio_prima\": 2, \"conteggio_dopo\": 2, "
                          "\"record\": [{\"numero\": 1, \"vecchio\": \"UNO\", \"nuovo\": \"\"}]}"),
            std::string::npos)
      << json.out;
  // A note that no change touched gives an empty list, not an error.
  EXPECT_EQ(run(scratch, {"--history", "9", "--format", "json"}).out, "[]\n");
}

TEST(HistoryCommand, SaysNothingWithStatus0WithoutAJournalAndBesideAWriter) {
  ScratchDirectory scratch;
  writeArchive(scratch, {"UNO"});
  // The test holds the lock as a full-screen session would; --history must answer all the same, so
  // it cannot depend on getting the lock.
  ArchiveLock fullScreen;
  fullScreen.acquire(scratch.path());
  const CommandRun none = run(scratch, {"--history"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "GIORNALE.MRG")) << "read-only";
}

TEST(UndoCommand, TakesBackEachChangeInTurnAndThenRefuses) {
  ScratchDirectory scratch;
  makeHistory(scratch);
  // Kept to show that undoing the import does not touch the record file.
  const std::string imported = scratch.readFile("PROVA.MRF");

  // The import: the count goes back, its records stay past it.
  const CommandRun first = run(scratch, {"--undo"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(withoutTimes(first.out),
            (std::vector<std::string>{"importazione\t0003-0004\t2 record"}));
  // Only the count in the descriptor goes back, from 4 to 2. The two records left past it are what
  // --check then reports, with status 1.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(2));
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), imported);
  const CommandRun check = run(scratch, {"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("2 record oltre il numero delle note"), std::string::npos) << check.out;

  // The updates, newest first: each gets its old bytes back.
  EXPECT_EQ(run(scratch, {"--undo"}).status, 0);
  // A stored record takes 74 bytes, so the first 148 are notes 1 and 2; the imported records still
  // lie after them. The blanking was the newer change, so UNO returns first, while note 2 still
  // has its later text.
  EXPECT_EQ(scratch.readFile("PROVA.MRF").substr(0, 148), storedRecords({"UNO", " DUE BIS"}));
  EXPECT_EQ(run(scratch, {"--undo"}).status, 0);
  EXPECT_EQ(scratch.readFile("PROVA.MRF").substr(0, 148), storedRecords({"UNO", "DUE"}));
  EXPECT_EQ(run(scratch, {"--undo"}).status, 0);
  // Undoing the first import leaves an archive with no notes. The formation itself is not taken
  // back, so the next --undo finds nothing to do.
  EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptorText(0));

  const std::string journal = scratch.readFile("GIORNALE.MRG");
  const CommandRun nothing = run(scratch, {"--undo"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err, "morfeta: nessun cambiamento da ripristinare; niente cambiato\n");
  // A refused undo must not leave an entry either, so the journal is compared byte for byte.
  EXPECT_EQ(scratch.readFile("GIORNALE.MRG"), journal);

  const std::vector<std::string> lines = withoutTimes(run(scratch, {"--history"}).out);
  // An undo is written as a new entry and removes none: five changes and four restorations make
  // nine.
  ASSERT_EQ(lines.size(), 9u);
  // The last undo took back the oldest import, so that one is the newest line; the line after it
  // is the update of note 2, with old and new text changed round.
  EXPECT_EQ(lines[0], "ripristino\t0001-0002\t2 record");
  EXPECT_EQ(lines[1], "ripristino\t0002\t DUE BIS \xE2\x86\x92 DUE");
}

TEST(UndoCommand, RefusesWhenAnotherProgramChangedTheRecordAndWhileTheArchiveIsOpen) {
  ScratchDirectory scratch;
  makeHistory(scratch);
  // Takes back the second import, so that the next change to undo is the blanking of record 1.
  ASSERT_EQ(run(scratch, {"--undo"}).status, 0);
  // Record 1, blanked by the newest change left, edited by hand.
  std::string records = scratch.readFile("PROVA.MRF");
  // Five bytes for five, so the file keeps its length and the other records their places. Record 1
  // no longer holds the blanks that the journal says were written, and this is what --undo must
  // notice.
  records.replace(0, 5, "MANO ");
  scratch.writeFile("PROVA.MRF", records);
  const std::string journal = scratch.readFile("GIORNALE.MRG");
  const CommandRun edited = run(scratch, {"--undo"});
  EXPECT_EQ(edited.status, 1);
  EXPECT_NE(edited.err.find("cambiato da un altro programma; niente cambiato"), std::string::npos)
      << edited.err;
  EXPECT_EQ(scratch.readFile("PROVA.MRF"), records);
  EXPECT_EQ(scratch.readFile("GIORNALE.MRG"), journal);

  ArchiveLock fullScreen;
  // The record is still the edited one, so getting failure 70 here shows that the lock is asked
  // for before the record is compared. The status is 2, against 1 for a change that cannot be
  // taken back.
  fullScreen.acquire(scratch.path());
  const CommandRun locked = run(scratch, {"--undo"});
  EXPECT_EQ(locked.status, 2);
  EXPECT_NE(locked.err.find("errore 70"), std::string::npos) << locked.err;
}

TEST(HistoryCommand, ForgetsTheEntriesBeforeADayInOneReplacement) {
  ScratchDirectory scratch;
  makeHistory(scratch);
  const std::string journal = scratch.readFile("GIORNALE.MRG");
  // This day comes before all the entries, so none goes and the file must stay the same to the
  // byte.
  const CommandRun kept = run(scratch, {"--history", "--forget-before", "2000-01-01"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, "Voci tolte dal giornale: 0, rimaste: 5\n");
  EXPECT_EQ(scratch.readFile("GIORNALE.MRG"), journal);
  const CommandRun gone = run(scratch, {"--history", "--forget-before", "2999-01-01"});
  EXPECT_EQ(gone.out, "Voci tolte dal giornale: 5, rimaste: 0\n");
  // Forgetting everything leaves an empty file, not a missing one, and the next write must accept
  // it as a journal.
  EXPECT_EQ(scratch.readFile("GIORNALE.MRG"), "");
  EXPECT_EQ(run(scratch, {"--set", "1", "NUOVA"}).status, 0) << "the journal goes on";
  EXPECT_EQ(withoutTimes(run(scratch, {"--history"}).out).size(), 1u);
  EXPECT_EQ(run(scratch, {"--history", "--forget-before", "ieri"}).status, 2);
  // Rightly formed but no day of the calendar, so checking the shape of the date alone would not
  // be enough.
  EXPECT_EQ(run(scratch, {"--history", "--forget-before", "2026-02-30"}).status, 2);
}

// A journal no writer can trust: --history and --undo refuse with failure
// 75, every write too, reading works, --check tells, nothing is lost.
TEST(HostileJournal, RefusesEveryWriteAndHistoryWhileReadingWorks) {
  // One way to spoil the journal that makeHistory has just written, and the piece of text that
  // both the refusals and the report of --check must contain.
  struct Case {
    const char* name;
    std::function<void(const ScratchDirectory&)> make;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"link",
       [](const ScratchDirectory& scratch) {
         // The link leads to the real journal, still whole under its new name, so it is refused
         // for being a link and not for what it holds.
         std::filesystem::rename(scratch.path() / "GIORNALE.MRG", scratch.path() / "ALTRO");
         std::filesystem::create_symlink("ALTRO", scratch.path() / "GIORNALE.MRG");
       },
       "GIORNALE.MRG: \xC3\xA8 un collegamento"},
      {"fifo",
       [](const ScratchDirectory& scratch) {
         // mkfifo fails on a name already in use, so the journal has to go first. Opening a fifo
         // to read normally waits for a writer; the commands must refuse it without that wait, or
         // the test would hang.
         std::filesystem::remove(scratch.path() / "GIORNALE.MRG");
         ::mkfifo((scratch.path() / "GIORNALE.MRG").c_str(), 0600);
       },
       "GIORNALE.MRG: non \xC3\xA8 un file regolare"},
      {"device",
       [](const ScratchDirectory& scratch) {
         // The reason expected is the link, not the device behind it: the name itself is judged
         // before what it leads to.
         std::filesystem::remove(scratch.path() / "GIORNALE.MRG");
         std::filesystem::create_symlink("/dev/null", scratch.path() / "GIORNALE.MRG");
       },
       "GIORNALE.MRG: \xC3\xA8 un collegamento"},
      {"bad checksum in the middle",
       [](const ScratchDirectory& scratch) {
         std::string journal = scratch.readFile("GIORNALE.MRG");
         // Skips the three characters of op= and changes one letter, so the length and the form of
         // the line stay and only the checksum can tell. The first update in the journal is entry
         // 3, after the formation and the import, hence the number in the reason.
         journal[journal.find("op=aggiornamento") + 3] = 'A';
         scratch.writeFile("GIORNALE.MRG", journal);
       },
       "GIORNALE.MRG: voce 3 danneggiata"},
      {"truncated in a change made",
       [](const ScratchDirectory& scratch) {
         const std::string journal = scratch.readFile("GIORNALE.MRG");
         // Cuts the last entry just before its checksum, leaving the blank in front; the entries
         // before it stay whole.
         scratch.writeFile("GIORNALE.MRG", journal.substr(0, journal.rfind(" somma=") + 1));
       },
       "GIORNALE.MRG: l'ultima voce \xC3\xA8 tronca"},
      {"of another archive",
       [](const ScratchDirectory& scratch) {
         // This journal is sound in itself, so nothing but the archive it names can give it away.
         ScratchDirectory other;
         ASSERT_EQ(run(other, {"--import", "-", "--name", "ALTRO"}, "x\n").status, 0);
         scratch.writeFile("GIORNALE.MRG", other.readFile("GIORNALE.MRG"));
       },
       "GIORNALE.MRG: \xC3\xA8 il giornale di un altro archivio (ALTRO, ALTRO.MRF)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ScratchDirectory scratch;
    makeHistory(scratch);
    row.make(scratch);
    // Read after the damage and before the commands, to be compared once all six have been
    // refused.
    const std::string records = scratch.readFile("PROVA.MRF");
    const std::string descriptor = scratch.readFile("DESCRIVE.MRF");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"--history"},
                                               {"--undo"},
                                               {"--set", "1", "NO"},
                                               {"--blank", "2"},
                                               {"--import", "-"},
                                               {"--history", "--forget-before", "2999-01-01"}}) {
      // The same input goes to each command; it matters to --import, which would add a fifth note
      // if it were not refused.
      const CommandRun refused = run(scratch, command, "cinque\n");
      EXPECT_EQ(refused.status, 2) << command.front();
      EXPECT_NE(refused.err.find("errore 75"), std::string::npos) << refused.err;
      EXPECT_NE(refused.err.find(row.reason), std::string::npos) << refused.err;
    }
    EXPECT_EQ(scratch.readFile("PROVA.MRF"), records);
    EXPECT_EQ(scratch.readFile("DESCRIVE.MRF"), descriptor);
    const CommandRun exported = run(scratch, {"--export"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Note 4 came with the last import, so finding it shows that the export reaches the end of the
    // archive without needing the journal.
    EXPECT_NE(exported.out.find("0004\tQUATTRO \xC3\xA8"), std::string::npos) << exported.out;
    EXPECT_EQ(run(scratch, {"--search", "TRE"}).status, 0);
    const CommandRun check = run(scratch, {"--check"});
    // Status 1 and not 2: --check does its work and reports the journal as a finding, where the
    // commands above fail.
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(row.reason), std::string::npos) << check.out;
  }
}

}  // namespace
}  // namespace morfeta::testing
