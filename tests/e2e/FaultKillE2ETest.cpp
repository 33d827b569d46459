// The program killed (SIGKILL) at many moments of a session that inserts
// and changes notes. The keys of each note and each change are sent in one
// burst, without waiting for the screen, so that each run is short. After
// each kill the archive's files are read directly, and the next run starts
// on what the kill left, so every run is also a fresh start on a killed
// archive. After each kill the journal must tell the archive's state.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchiveDescriptor.h"
#include "base/Capitals.h"
#include "support/ArchiveFiles.h"
#include "support/JournalReplay.h"
#include "support/Polling.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kRuns = 50;
constexpr std::uint32_t kSeed = 20240611;
const std::string kMarker = "ConfiguraPIC";

std::string padded(std::string text) {
  text.resize(kNoteWidth, ' ');
  return text;
}

// One change of the update dialogue: blank the note, or append words.
struct Change {
  std::int64_t number = 0;
  bool blanking = false;
  std::string words;  // as typed
};

// What one run types and what the archive holds after each confirmation.
struct ScriptedRun {
  std::vector<std::string> before;   // the notes at the start of the run
  std::vector<std::string> offered;  // every note typed, as typed
  std::vector<bool> accepted;        // its answer at "Confermi ? "
  std::vector<Change> changes;       // all confirmed
  std::vector<std::string> keys;     // one burst each

  std::vector<std::string> acceptedNotes() const {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < offered.size(); ++i) {
      if (accepted[i]) notes.push_back(padded(toCapitals(offered[i])));
    }
    return notes;
  }
  // The notes once `inserted` notes are stored and `changed` changes made.
  std::vector<std::string> archiveAfter(std::size_t inserted, std::size_t changed) const {
    std::vector<std::string> notes = before;
    const std::vector<std::string> added = acceptedNotes();
    notes.insert(notes.end(), added.begin(), added.begin() + static_cast<long>(inserted));
    for (std::size_t i = 0; i < changed; ++i) {
      std::string& note = notes[static_cast<std::size_t>(changes[i].number - 1)];
      if (changes[i].blanking) {
        note = padded("");
      } else {
        const std::size_t last = note.find_last_not_of(' ');
        const std::size_t used = last == std::string::npos ? 0 : last + 1;
        note = padded(note.substr(0, used) + " " + toCapitals(changes[i].words));
      }
    }
    return notes;
  }
};

const char* const kWords[] = {"libro",     "disco",  "rivista", "articolo", "video",  "olivetti",
                              "portatile", "storia", "musica",  "viaggi",   "cucina", "arte"};

std::string randomWords(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  return text;
}

// Credits, insertion of a few notes (some refused), back to the menu, then
// a few blankings and appends by number, and back to the menu.
ScriptedRun scriptSession(std::mt19937& random, int run, const std::vector<std::string>& notes) {
  ScriptedRun session;
  session.before = notes;
  session.keys = {"\r"};
  const int offered = 3 + static_cast<int>(random() % 6);
  for (int i = 0; i < offered; ++i) {
    const std::string text = "r" + std::to_string(run) + "n" + std::to_string(i) + " " +
                             randomWords(random, 1 + static_cast<int>(random() % 3));
    const bool accepted = random() % 5 != 0;
    session.offered.push_back(text);
    session.accepted.push_back(accepted);
    session.keys.push_back(text + "\r" + (accepted ? "s" : "n"));
  }
  session.keys.push_back("\r");

  std::vector<std::string> after = session.archiveAfter(session.acceptedNotes().size(), 0);
  const auto count = static_cast<std::int64_t>(after.size());
  session.keys.push_back("a\r");
  std::vector<std::int64_t> used;
  const int changes = 2 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes && static_cast<std::int64_t>(used.size()) < count; ++i) {
    std::int64_t number = 0;
    do {
      number = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(count));
    } while (std::find(used.begin(), used.end(), number) != used.end());
    used.push_back(number);
    Change change{number, random() % 3 == 0, randomWords(random, 1)};
    const std::string& note = after[static_cast<std::size_t>(number - 1)];
    const std::size_t last = note.find_last_not_of(' ');
    const std::size_t room = kNoteWidth - 1 - (last == std::string::npos ? 0 : last + 1);
    if (change.words.size() > room) change.blanking = true;
    session.keys.push_back(std::to_string(number) + "\r" +
                           (change.blanking ? "ss" : "ns" + change.words + "\rs"));
    session.changes.push_back(change);
    after = session.archiveAfter(session.acceptedNotes().size(), session.changes.size());
  }
  session.keys.push_back("\r");
  return session;
}

// How far the screen shows the session got: the notes and the changes
// whose confirmation the terminal had shown.
struct Progress {
  bool inUpdate = false;
  std::size_t inserted = 0;
  std::size_t changed = 0;
};

// The record number of an answered number question; 0 while the field is
// still being typed in (its end marks show) or was left empty.
std::int64_t answeredNumber(const std::string& row) {
  const std::string field = row.substr(44);
  if (field.find("\u25BA") != std::string::npos) return 0;
  const auto digits = field.find_first_of("0123456789");
  if (digits == std::string::npos) return 0;
  return std::stoll(field.substr(digits));
}

Progress shownProgress(const std::vector<std::string>& rows, const ScriptedRun& session) {
  Progress progress;
  const std::int64_t first = static_cast<std::int64_t>(session.before.size()) + 1;
  bool& inUpdate = progress.inUpdate;
  std::int64_t latestEntry = 0;
  bool confirmedAfterEntry = false;
  int latestChange = -1;
  bool confirmedAfterChange = false;
  for (const std::string& row : rows) {
    if (row.find("AGGIORNAMENTO DATI") != std::string::npos) inUpdate = true;
    if (row.starts_with("                            Numero record ? ")) {
      inUpdate = true;
      const std::int64_t number = answeredNumber(row);
      if (number == 0) continue;
      confirmedAfterChange = false;
      for (std::size_t i = 0; i < session.changes.size(); ++i) {
        if (session.changes[i].number == number) latestChange = static_cast<int>(i);
      }
      continue;
    }
    if (row.starts_with("                            Confermi ? Si")) {
      confirmedAfterEntry = true;
      confirmedAfterChange = true;
      continue;
    }
    if (row.size() > 5 && std::isdigit(static_cast<unsigned char>(row[0])) &&
        row.substr(4, 1) == " ") {
      const std::int64_t number = std::stoll(row.substr(0, 4));
      if (number >= first) {
        latestEntry = std::max(latestEntry, number);
        confirmedAfterEntry = false;
      }
    }
  }
  const std::size_t accepted = session.acceptedNotes().size();
  if (inUpdate) {
    progress.inserted = accepted;
    if (latestChange >= 0) {
      progress.changed = static_cast<std::size_t>(latestChange) + (confirmedAfterChange ? 1 : 0);
    }
  } else if (latestEntry > 0) {
    progress.inserted =
        static_cast<std::size_t>(latestEntry - first) + (confirmedAfterEntry ? 1 : 0);
    progress.inserted = std::min(progress.inserted, accepted);
  }
  return progress;
}

struct StoredArchive {
  std::int64_t count = -1;
  std::vector<std::string> notes;  // the 72 text characters of records 1 to count
};

// Reads the files as another program would, failing the test on a torn
// descriptor or record.
StoredArchive readArchive(const ScratchDirectory& scratch) {
  StoredArchive archive;
  const std::string descriptor = scratch.readFile("DESCRIVE.MRF");
  const std::string head = "PROVA\r\n ";
  EXPECT_TRUE(descriptor.starts_with(head)) << descriptor;
  const std::string tail = " \r\n\r\n" + kMarker + "\r\n";
  EXPECT_TRUE(descriptor.ends_with(tail)) << descriptor;
  if (!descriptor.starts_with(head) || !descriptor.ends_with(tail)) return archive;
  const std::string count =
      descriptor.substr(head.size(), descriptor.size() - head.size() - tail.size());
  EXPECT_FALSE(count.empty());
  EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << descriptor;
  archive.count = std::stoll(count);

  const std::string records = scratch.readFile("PROVA.MRF");
  EXPECT_GE(records.size(), static_cast<std::size_t>(archive.count) * kRecordLength);
  // A record beyond the count (written, the count not yet raised) is
  // outside the archive and is overwritten by the next insertion.
  EXPECT_EQ(records.size() % kRecordLength, 0u) << "a record was half written";
  for (std::int64_t n = 0; n < archive.count; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * kRecordLength;
    if (at + kRecordLength > records.size()) break;
    const std::string record = records.substr(at, kRecordLength);
    EXPECT_EQ(record.substr(kNoteWidth), "\r\n") << "record " << n + 1;
    archive.notes.push_back(record.substr(0, kNoteWidth));
  }
  return archive;
}

std::string describe(const std::vector<std::string>& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    text += std::to_string(i + 1) + ": [" + notes[i] + "]\n";
  }
  return text;
}

// The stored archive must be the session's notes and changes up to some
// point at or after what the screen showed as confirmed.
::testing::AssertionResult storedAsConfirmed(const StoredArchive& stored,
                                             const ScriptedRun& session, const Progress& shown) {
  const std::size_t accepted = session.acceptedNotes().size();
  for (std::size_t inserted = shown.inserted; inserted <= accepted; ++inserted) {
    const std::size_t firstChange = inserted == accepted ? shown.changed : 0;
    const std::size_t lastChange = inserted == accepted ? session.changes.size() : 0;
    for (std::size_t changed = firstChange; changed <= lastChange; ++changed) {
      if (stored.notes == session.archiveAfter(inserted, changed)) {
        return ::testing::AssertionSuccess();
      }
    }
  }
  return ::testing::AssertionFailure()
         << "shown as confirmed: " << shown.inserted << " notes, " << shown.changed
         << " changes; stored:\n"
         << describe(stored.notes) << "expected at least:\n"
         << describe(session.archiveAfter(shown.inserted, shown.changed));
}

void writeStartingArchive(const ScratchDirectory& scratch, const std::vector<std::string>& notes) {
  scratch.writeFile("DESCRIVE.MRF",
                    "PROVA\r\n " + std::to_string(notes.size()) + " \r\n\r\n" + kMarker + "\r\n");
  std::string bytes;
  for (const std::string& note : notes) bytes += storedRecord(note);
  scratch.writeFile("PROVA.MRF", bytes);
}

// One terminal for every run: a small shell starts the program again each
// time the test allows it, after restoring the terminal a killed program
// left raw and full-screen, and throwing away keys that were typed after
// the kill. Each run's process id and exit status go to the control
// directory.
constexpr const char* kRunLoop = R"(n=0
while :; do
  n=$((n + 1))
  while [ ! -e "$1/go.$n" ]; do
    [ -e "$1/stop" ] && exit 0
    sleep 0.005
  done
  stty raw -echo
  dd if=/dev/tty of=/dev/null iflag=nonblock 2>/dev/null
  stty sane
  printf '\033[?1049l\033[?25h\033[H\033[2J'
  sh -c 'echo $$ > "$1/pid.new" && mv "$1/pid.new" "$1/pid.$2" && exec "$0"' "$0" "$1" "$n"
  echo $? > "$1/status.new" && mv "$1/status.new" "$1/status.$n"
done)";

class ProgramRuns {
 public:
  explicit ProgramRuns(const ScratchDirectory& archive)
      : term_(archive.path(), options(control_.path())) {}
  ~ProgramRuns() { control_.writeFile("stop", ""); }
  ProgramRuns(const ProgramRuns&) = delete;
  ProgramRuns& operator=(const ProgramRuns&) = delete;

  Tmux& term() { return term_; }
  pid_t pid() const { return pid_; }

  // Starts the next run and takes it past the credits to the main menu.
  void startAtMainMenu() {
    ++run_;
    control_.writeFile("go." + std::to_string(run_), "");
    const auto pidFile = control_.path() / ("pid." + std::to_string(run_));
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pidFile); }, milliseconds(5000),
                           milliseconds(2)));
    pid_ = static_cast<pid_t>(std::stol(control_.readFile("pid." + std::to_string(run_))));
    ASSERT_TRUE(term_.waitFor("Ortavi Sistemi Informatici")) << term_.dump();
    term_.type("x");
    ASSERT_TRUE(term_.waitFor("Immette i nuovi records")) << term_.dump();
  }
  // The run's exit status, once it has ended.
  std::optional<int> waitForEnd(milliseconds timeout) const {
    const std::string name = "status." + std::to_string(run_);
    if (!eventually([&] { return std::filesystem::exists(control_.path() / name); }, timeout,
                    milliseconds(2))) {
      return std::nullopt;
    }
    return std::stoi(control_.readFile(name));
  }

 private:
  static Tmux::Options options(const std::filesystem::path& control) {
    Tmux::Options options;
    options.program = "/bin/sh";
    options.arguments = {"-c", kRunLoop, std::getenv("MORFETA_BINARY"), control.string()};
    return options;
  }

  ScratchDirectory control_;
  Tmux term_;
  int run_ = 0;
  pid_t pid_ = -1;
};

// Sends the session's bursts until the program is killed after `delay`.
void typeUntilKilled(ProgramRuns& runs, const ScriptedRun& session, milliseconds delay) {
  std::atomic<bool> killed = false;
  std::thread killer([&] {
    std::this_thread::sleep_for(delay);
    ::kill(runs.pid(), SIGKILL);
    killed = true;
  });
  for (const std::string& burst : session.keys) {
    if (killed) break;
    runs.term().type(burst);
  }
  killer.join();
}

TEST(FaultEndToEnd, KilledAtRandomMomentsEveryConfirmedNoteAndChangeIsStored) {
  std::mt19937 random(kSeed);
  std::vector<std::string> notes = {padded("ALFA UNO"), padded("BETA DUE"), padded("GAMMA TRE")};
  const std::vector<std::string> startNotes = notes;
  ScratchDirectory scratch;
  writeStartingArchive(scratch, notes);
  ProgramRuns runs(scratch);

  // A first session run to its end gives the time a session takes here;
  // the kills are spread over it.
  milliseconds length{0};
  {
    const ScriptedRun session = scriptSession(random, 0, notes);
    ASSERT_NO_FATAL_FAILURE(runs.startAtMainMenu());
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& burst : session.keys) runs.term().type(burst);
    const std::vector<std::string> expected =
        session.archiveAfter(session.acceptedNotes().size(), session.changes.size());
    ASSERT_TRUE(runs.term().waitUntil(
        [&](const std::vector<std::string>& rows) {
          return rows[21].find("Immette i nuovi records") != std::string::npos &&
                 readArchive(scratch).notes == expected;
        },
        milliseconds(10000)))
        << runs.term().dump();
    length = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    ::kill(runs.pid(), SIGKILL);
    ASSERT_TRUE(runs.waitForEnd(milliseconds(2000)).has_value());
    notes = expected;
  }

  std::uniform_int_distribution<long> delay(0, length.count() * 11 / 10);
  std::size_t killedInInsertion = 0;
  std::size_t killedInUpdate = 0;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(kSeed));
    const ScriptedRun session = scriptSession(random, run, notes);
    const milliseconds killAfter(delay(random));
    ASSERT_NO_FATAL_FAILURE(runs.startAtMainMenu());
    typeUntilKilled(runs, session, killAfter);
    ASSERT_EQ(runs.waitForEnd(milliseconds(2000)), 128 + SIGKILL) << runs.term().dump();
    const std::vector<std::string> shown = runs.term().screen();

    const Progress progress = shownProgress(shown, session);
    if (progress.inUpdate) {
      ++killedInUpdate;
    } else if (progress.inserted > 0) {
      ++killedInInsertion;
    }
    const StoredArchive stored = readArchive(scratch);
    ASSERT_EQ(static_cast<std::size_t>(stored.count), stored.notes.size());
    ASSERT_TRUE(storedAsConfirmed(stored, session, progress))
        << "killed after " << killAfter.count() << " ms; the screen:\n"
        << [&] {
             std::string text;
             for (const std::string& row : shown) text += "|" + row + "|\n";
             return text;
           }();
    // Every change the archive shows is in the journal, and no entry is
    // read as made whose change the kill stopped.
    ASSERT_TRUE(journalAgrees(scratch.path(), startNotes));
    notes = stored.notes;
  }
  // The kills must have met both dialogues, or the test proves little.
  EXPECT_GT(killedInInsertion, 0u);
  EXPECT_GT(killedInUpdate, 0u);

  // A last ordinary start shows the newest note above the first entry row.
  ASSERT_NO_FATAL_FAILURE(runs.startAtMainMenu());
  Tmux& term = runs.term();
  term.type("\r");
  const std::string number = [&] {
    std::string digits = std::to_string(notes.size() % 10000);
    return std::string(4 - digits.size(), '0') + digits;
  }();
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  ASSERT_TRUE(term.waitFor(number + "  ")) << term.dump();
  EXPECT_EQ(term.row(6).substr(6, 72), notes.back().substr(0, 72)) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Immette i nuovi records")) << term.dump();
  EXPECT_EQ(readArchive(scratch).notes, notes);
  ::kill(runs.pid(), SIGKILL);
}

}  // namespace
}  // namespace morfeta::testing
