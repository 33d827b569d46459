// The real program on archives whose file system fails under it: a full
// disk, read-only places, a missing directory, no file handle left, and a
// second run on an archive in use. Each ends with its failure report, and
// the archive is still whole afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/NumberText.h"
#include "support/ArchiveFiles.h"
#include "support/ReportedFailure.h"
#include "support/SanitizedBuild.h"
#include "support/StoredNotes.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordLength = 74;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

void writeBytes(const fs::path& file, const std::string& bytes) {
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr) << file;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// Adds to `file` until the disk it lies on is full.
void appendUntilFull(const fs::path& file) {
  FILE* out = std::fopen(file.c_str(), "ab");
  ASSERT_NE(out, nullptr) << file;
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
  }
  while (std::fwrite(block.data(), 1, 1, out) == 1) {
  }
  std::fclose(out);
}

// Every file of a directory tree with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(entry.path(), directory).string();
    files[name] = entry.is_regular_file() ? readBytes(entry.path()) : "(directory)";
  }
  return files;
}

// Mounts made here live in a mount namespace of this test process and the
// terminals it starts, so none outlives the test or is seen outside it.
bool canMount() {
  static const bool possible = [] {
    if (::geteuid() != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return possible;
}

class Mount {
 public:
  explicit Mount(fs::path target) : target_(std::move(target)) {}
  Mount(Mount&& other) noexcept : target_(std::exchange(other.target_, {})) {}
  Mount& operator=(Mount&& other) noexcept {
    std::swap(target_, other.target_);
    return *this;
  }
  ~Mount() {
    if (!target_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
  }

 private:
  fs::path target_;
};

std::optional<Mount> mountTmpfs(const fs::path& target, const std::string& size) {
  if (!canMount()) return std::nullopt;
  const std::string options = "size=" + size + ",mode=0755";
  if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::nullopt;
  return std::optional<Mount>(std::in_place, target);
}

// `target` bound onto itself, read-only.
std::optional<Mount> bindReadOnly(const fs::path& target) {
  if (!canMount()) return std::nullopt;
  if (::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return std::nullopt;
  std::optional<Mount> mounted(std::in_place, target);
  if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return std::nullopt;
  }
  return mounted;
}

bool quietly(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Makes `target` unwritable for this process as it is: permission bits for
// an ordinary user; for root, which they do not stop, the immutable
// attribute or a read-only bind mount. Undone at the end.
class WriteProtection {
 public:
  explicit WriteProtection(const fs::path& target) : target_(target) {
    const std::string quoted = "'" + target.string() + "'";
    if (::geteuid() != 0) {
      fs::permissions(target,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      how_ = "permission bits";
    } else if (quietly("chattr +i " + quoted)) {
      immutable_ = true;
      how_ = "immutable attribute";
    } else if ((mount_ = bindReadOnly(target))) {
      how_ = "read-only bind mount";
    }
  }
  ~WriteProtection() {
    if (immutable_) quietly("chattr -i '" + target_.string() + "'");
    mount_.reset();
    std::error_code ignored;
    fs::permissions(target_, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  WriteProtection(const WriteProtection&) = delete;
  WriteProtection& operator=(const WriteProtection&) = delete;
  bool active() const { return !how_.empty(); }
  const std::string& how() const { return how_; }

 private:
  fs::path target_;
  bool immutable_ = false;
  std::optional<Mount> mount_;
  std::string how_;
};

void passCredits(Tmux& term) {
  ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
  term.type("x");
}

// Types a note and confirms it; true once the next entry field shows, so
// the confirmation was shown and the note stored.
bool insertNote(Tmux& term, const std::string& text, std::size_t nextNumber) {
  const auto shows = [&](const std::string& start) {
    return term.waitUntil([&](const std::vector<std::string>& rows) {
      return term.exited() || std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
               return row.starts_with(start);
             });
    });
  };
  term.type(text + "\r");
  if (!shows(blanks(28) + "Confermi ? ") || term.exited()) return false;
  term.type("s");
  return shows(fourDigitNumber(nextNumber) + " \u25BA") && !term.exited();
}

// A fresh start shows the last stored note above the first entry field,
// and the program then ends normally.
void expectOpensWith(const fs::path& directory, const std::vector<std::string>& notes) {
  Tmux term(directory);
  passCredits(term);
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.type("\r");
  ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  ASSERT_FALSE(notes.empty());
  EXPECT_TRUE(term.waitFor(fourDigitNumber(notes.size()) + "  " + notes.back())) << term.dump();
  EXPECT_TRUE(term.waitFor(fourDigitNumber(notes.size() + 1) + " \u25BA")) << term.dump();
  term.type("\r");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.type("C");
  ASSERT_TRUE(term.waitFor("E' confermata")) << term.dump();
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
}

// Notes typed until the program stops; the ones whose confirmation was
// shown are returned.
std::vector<std::string> insertUntilFailure(Tmux& term, std::vector<std::string> notes) {
  passCredits(term);
  EXPECT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.type("\r");
  EXPECT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
  for (int i = 0; i < 20 && !term.exited(); ++i) {
    const std::string note = "AGGIUNTA " + std::to_string(i + 1);
    if (!insertNote(term, note, notes.size() + 2)) break;
    notes.push_back(note);
  }
  return notes;
}

// The program under a limit on the size of the files it writes, with the
// signal of that limit as the system sets it: the program itself must keep
// the signal from killing it, so that a write past the limit fails instead.
Tmux::Options withFileSizeLimit(std::size_t bytes) {
  Tmux::Options options;
  options.program = "/bin/sh";
  options.arguments = {"-c",
                       "trap - XFSZ; exec prlimit --fsize=" + std::to_string(bytes) + " -- \"$0\"",
                       std::getenv("MORFETA_BINARY")};
  return options;
}

// "Nuovo" from the main menu, with an empty path, confirmed.
void createArchive(Tmux& term, const std::string& name) {
  passCredits(term);
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.type("n\r");
  ASSERT_TRUE(term.waitFor("FORMAZIONE ARCHIVIO")) << term.dump();
  term.type(name + "\r");
  ASSERT_TRUE(term.waitFor("Path  es. A:")) << term.dump();
  term.type("\r");
  ASSERT_TRUE(term.waitFor("Devo procedere ? ")) << term.dump();
  term.type("s");
}

TEST(FaultStorageEndToEnd, AFullDiskIsFailure61AndKeepsEveryConfirmedNote) {
  const std::vector<std::string> before = numberedNotes(50);
  struct Case {
    const char* name;
    bool realDisk;
  };
  bool ranOne = false;
  for (const Case& fault : {Case{"file size limit", false}, Case{"full tmpfs", true}}) {
    SCOPED_TRACE(fault.name);
    ScratchDirectory scratch;
    const fs::path directory = scratch.path() / "disco";
    fs::create_directory(directory);
    std::optional<Mount> disk;
    Tmux::Options options;
    if (fault.realDisk) {
      disk = mountTmpfs(directory, "64k");
      if (!disk) continue;
      writeArchive(directory, before);
      // All the space but two pages taken (one for the journal): a few
      // notes fit, then the disk is full.
      struct statvfs space {};
      ASSERT_EQ(::statvfs(directory.c_str(), &space), 0);
      ASSERT_GT(space.f_bavail, 2u);
      writeBytes(directory / "RIEMPITIVO", std::string((space.f_bavail - 2) * space.f_bsize, 'x'));
    } else {
      writeArchive(directory, before);
      // Room for five more records; the sixth runs past the limit.
      options = withFileSizeLimit((before.size() + 5) * kRecordLength + 30);
    }
    ranOne = true;
    std::vector<std::string> confirmed;
    {
      Tmux term(directory, options);
      confirmed = insertUntilFailure(term, before);
      // A full disk may first refuse the record or the new descriptor.
      expectReport(term, 61, "Disco pieno", fault.realDisk ? "" : "PROVA.MRF: File too large");
      if (fault.realDisk) {
        EXPECT_TRUE(term.waitFor(": No space left on device")) << term.dump();
      }
    }
    EXPECT_GT(confirmed.size(), before.size()) << "no note was stored before the disk filled";
    EXPECT_LT(confirmed.size(), before.size() + 20) << "the disk never filled";
    EXPECT_EQ(storedNotes(directory), confirmed);

    // A new archive on the full disk: its entry in the journal or the
    // descriptor cannot be written, and the archive in use stays as it was.
    // (The failed note was cut off the record file again, which gave its
    // room back.)
    if (fault.realDisk) appendUntilFull(directory / "RIEMPITIVO");
    {
      Tmux term(directory, fault.realDisk ? options : withFileSizeLimit(8));
      ASSERT_NO_FATAL_FAILURE(createArchive(term, "NUOVO"));
      expectReport(term, 61, "Disco pieno", "");
      EXPECT_TRUE(term.waitFor("morfeta: GIORNALE.MRG: ") ||
                  term.waitFor("morfeta: DESCRIVE.MRF: "))
          << term.dump();
    }
    EXPECT_EQ(storedNotes(directory), confirmed);
    EXPECT_FALSE(fs::exists(directory / "NUOVO.MRF")) << "the new record file was left behind";

    fs::remove(directory / "RIEMPITIVO");
    expectOpensWith(directory, confirmed);
  }
  EXPECT_TRUE(ranOne);
}

TEST(FaultStorageEndToEnd, AReadOnlyDirectoryIsFailure70AndChangesNothing) {
  ScratchDirectory scratch;
  const fs::path directory = scratch.path() / "archivio";
  fs::create_directory(directory);
  const std::vector<std::string> notes = numberedNotes(3);
  writeArchive(directory, notes);
  {
    WriteProtection protection(directory);
    if (!protection.active()) GTEST_SKIP() << "no way to make a directory read-only here";
    SCOPED_TRACE(protection.how());
    Tmux term(directory);
    passCredits(term);
    // Under a read-only mount even the record file cannot be opened for
    // writing, and the program stops at once; otherwise at the first
    // note, when the descriptor is replaced.
    ASSERT_TRUE(term.waitUntil([&](const std::vector<std::string>& rows) {
      return term.exited() || rows[4].find("by Ortavi") != std::string::npos;
    })) << term.dump();
    if (!term.exited()) {
      term.type("\r");
      ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
      EXPECT_FALSE(insertNote(term, "NON SCRITTA", notes.size() + 2)) << term.dump();
    }
    // The record file when the mount refuses its opening, otherwise the
    // journal when its first entry is written.
    expectReport(term, 70, "Permesso negato", "");
    EXPECT_TRUE(term.waitFor("morfeta: PROVA.MRF: ") || term.waitFor("morfeta: GIORNALE.MRG: "))
        << term.dump();
  }
  EXPECT_EQ(storedNotes(directory), notes);
  expectOpensWith(directory, notes);
}

TEST(FaultStorageEndToEnd, AWriteProtectedRecordFileIsFailure70AtStartUp) {
  ScratchDirectory scratch;
  const std::vector<std::string> notes = numberedNotes(3);
  writeArchive(scratch.path(), notes);
  const auto before = snapshot(scratch.path());
  {
    WriteProtection protection(scratch.path() / "PROVA.MRF");
    if (!protection.active()) GTEST_SKIP() << "no way to write-protect a file here";
    SCOPED_TRACE(protection.how());
    Tmux term(scratch.path());
    passCredits(term);
    expectReport(term, 70, "Permesso negato", "PROVA.MRF: ");
  }
  EXPECT_EQ(snapshot(scratch.path()), before);
}

TEST(FaultStorageEndToEnd, ARecordFileWhoseDirectoryVanishedIsFailure76) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path() / "DATI");
  writeArchive(scratch.path(), numberedNotes(2), "DATI/");
  fs::remove_all(scratch.path() / "DATI");
  const auto before = snapshot(scratch.path());
  Tmux term(scratch.path());
  passCredits(term);
  expectReport(term, 76, "Percorso di ricerca non trovato",
               "DATI/PROVA.MRF: No such file or directory");
  EXPECT_EQ(snapshot(scratch.path()), before);
}

// The fewest file handles with which the program gets past its terminal's
// set-up are not enough for the archive or its first write: failure 67.
TEST(FaultStorageEndToEnd, NoFileHandleLeftIsFailure67) {
  if (kSanitized) {
    // Their runtime opens a pipe to check each object it looks at; with no
    // handle left it reports the program's own objects as broken.
    GTEST_SKIP() << "the checkers need file handles of their own";
  }
  ScratchDirectory scratch;
  const std::vector<std::string> notes = numberedNotes(3);
  writeArchive(scratch.path(), notes);
  bool reported = false;
  for (int handles = 3; handles <= 16 && !reported; ++handles) {
    SCOPED_TRACE(std::to_string(handles) + " file handles");
    Tmux::Options options;
    options.program = "prlimit";
    options.arguments = {"--nofile=" + std::to_string(handles), "--",
                         std::getenv("MORFETA_BINARY")};
    Tmux term(scratch.path(), options);
    const auto started = term.waitUntil([&](const std::vector<std::string>& rows) {
      return term.exited() || std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
               return row.find("Ortavi") != std::string::npos;
             });
    });
    ASSERT_TRUE(started) << term.dump();
    if (!term.exited()) term.type("x");
    if (term.waitFor("Troppi file", std::chrono::milliseconds(1000))) {
      expectReport(term, 67, "Troppi file", "");
      EXPECT_TRUE(term.waitFor(": Too many open files")) << term.dump();
      reported = true;
      break;
    }
    if (term.exited()) continue;  // not even the terminal could be set up
    // The archive opened: its first write needs one handle more.
    ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
    term.type("\r");
    ASSERT_TRUE(term.waitFor("INSERIMENTO")) << term.dump();
    EXPECT_FALSE(insertNote(term, "NON SCRITTA", notes.size() + 2));
    expectReport(term, 67, "Troppi file", "");
    EXPECT_TRUE(term.waitFor(": Too many open files")) << term.dump();
    reported = true;
  }
  EXPECT_TRUE(reported);
  EXPECT_EQ(storedNotes(scratch.path()), notes);
  expectOpensWith(scratch.path(), notes);
}

// While one run holds the archive, in any of its dialogues, a second run
// on the same directory stops before it creates, reads or writes anything.
TEST(FaultStorageEndToEnd, ASecondRunIsRefusedWithFailure70AndTouchesNothing) {
  struct Case {
    const char* name;
    bool archive;
    std::string keys;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"insertion, two notes confirmed", true, "\rPRIMA\rsSECONDA\rsTERZA IN CORSO", "TERZA"},
      {"update, a note shown", true, "a\r1\r", "Annullo  ? "},
      {"missing archive dialogue", false, "", "Creo un nuovo archivio ? "},
      {"creation, name typed", false, "sNUOVO\r", "Path  es. A:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    if (c.archive) writeArchive(scratch.path(), numberedNotes(3));
    Tmux first(scratch.path());
    passCredits(first);
    ASSERT_TRUE(first.waitFor(c.archive ? "by Ortavi" : "Creo un nuovo archivio ? "))
        << first.dump();
    first.type(c.keys);
    ASSERT_TRUE(first.waitFor(c.shown)) << first.dump();
    const auto before = snapshot(scratch.path());

    Tmux second(scratch.path());
    passCredits(second);
    expectReport(second, 70, "Permesso negato", "DESCRIVE.MRF: archivio in uso");
    EXPECT_EQ(snapshot(scratch.path()), before);
    EXPECT_FALSE(first.exited());
  }
}

}  // namespace
}  // namespace morfeta::testing
