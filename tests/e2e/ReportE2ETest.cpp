#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/Polling.h"
#include "support/ReportedFailure.h"
#include "support/Tmux.h"

extern char** environ;

namespace morfeta::testing {
namespace {

namespace fs = std::filesystem;

const std::string kJobTitle = std::string(29, ' ') + "Records evidenziati\r\n\r\n\r\n";

// Until the screen stops changing (a listing has stopped).
bool waitForStillScreen(const Tmux& term) {
  std::vector<std::string> last = term.screen();
  return eventually(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::vector<std::string> now = term.screen();
        const bool still = now == last;
        last = std::move(now);
        return still;
      },
      std::chrono::seconds(15));
}

void writeScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  ::chmod(file.c_str(), 0755);
}

// The program with `path` as its whole PATH: the terminal harness's own
// shell keeps the system's, so the program is started through env.
Tmux::Options programWithPath(const std::string& path, const Tmux::Environment& environment = {}) {
  Tmux::Options options;
  options.program = "/usr/bin/env";
  const char* binary = std::getenv("MORFETA_BINARY");
  options.arguments = {"PATH=" + path, binary != nullptr ? binary : "morfeta"};
  options.environment = environment;
  return options;
}

void reachMainMenu(Tmux& term) {
  ASSERT_TRUE(term.waitFor("Ortavi Sistemi Informatici")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
}

// "Tabulati", "Stampante", both bounds as typed ("" for Enter alone).
void startPrintedListing(Tmux& term, const std::string& first, const std::string& last) {
  term.type("T");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Stampa il tabulato sul video")) << term.dump();
  term.press("Down");
  ASSERT_TRUE(term.waitFor("Stampa il tabulato sulla stampante")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Iniziando da ?")) << term.dump();
  term.type(first);
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Terminando a ?")) << term.dump();
  term.type(last);
  term.press("Enter");
}

void leave(Tmux& term) {
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.press("Down");
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
}

// A note as the listing puts it on paper, in UTF-8.
std::string listed(const std::string& field, const std::string& utf8Text, std::size_t width) {
  return field + utf8Text + std::string(72 - width, ' ') + "\r\n\n";
}

class ReportEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(bin_.path() / "empty"); }

  // A spooler first on PATH that keeps each job and its arguments and
  // talks on both its outputs and to the terminal, which must never reach
  // the screen.
  void recordingSpooler() {
    writeScript(bin_.path() / "lp", "out='" + jobs_.path().string() +
                                        "'\n"
                                        "n=$(($(ls \"$out\" | grep -c '^job') + 1))\n"
                                        "printf '%s\\n' \"$@\" > \"$out/args$n\"\n"
                                        "echo spooler chatter; echo spooler complaint >&2\n"
                                        "echo spooler on the terminal > /dev/tty\n"
                                        "cat > \"$out/job$n\"\n");
  }
  std::string spoolerPath() const { return bin_.path().string() + ":/usr/bin:/bin"; }
  std::string job(int n) const { return jobs_.readFile("job" + std::to_string(n)); }
  int jobCount() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(jobs_.path())) {
      if (entry.path().filename().string().starts_with("job")) ++count;
    }
    return count;
  }

  ScratchDirectory archive_;
  ScratchDirectory bin_;
  ScratchDirectory jobs_;
};

TEST_F(ReportEndToEnd, EachPrintingOperationIsOneSpoolerJob) {
  std::vector<std::string> notes = {"LIBRO UNO", "DISCO DUE", "LIBRO CITT\x85 TRE"};
  for (int n = 4; n <= 150; ++n) notes.push_back("NOTA " + std::to_string(n));
  writeArchive(archive_, notes);
  const std::string archiveBefore = archive_.readFile("PROVA.MRF");
  recordingSpooler();
  Tmux term(archive_.path(), programWithPath(spoolerPath()));
  reachMainMenu(term);

  // A listing of three notes, to its end.
  startPrintedListing(term, "1", "3");
  ASSERT_TRUE(term.waitFor("   3 LIBRO CITT\u00E0 TRE")) << term.dump();
  ASSERT_TRUE(waitForStillScreen(term)) << term.dump();
  for (const std::string& row : term.screen()) {
    EXPECT_EQ(row.find("spooler"), std::string::npos) << term.dump();
  }
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();

  // A listing of the whole archive, stopped by Esc: its job ends there.
  startPrintedListing(term, "", "");
  ASSERT_TRUE(term.waitFor("   5 NOTA 5")) << term.dump();
  term.press("Escape");
  ASSERT_TRUE(waitForStillScreen(term)) << term.dump();
  EXPECT_FALSE(term.waitFor(" 150 NOTA 150", std::chrono::milliseconds(100))) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();

  // Browsing a search result, marking the first and the last entry.
  term.type("R");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("RICERCA")) << term.dump();
  term.type("libro");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("Records trovati n.")) << term.dump();
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  term.type("V");
  term.press("Enter");
  ASSERT_TRUE(term.waitFor("VISIONE")) << term.dump();
  term.type("p");
  ASSERT_TRUE(term.waitFor("0003 LIBRO CITT\u00E0 TRE")) << term.dump();
  term.type("P");
  ASSERT_TRUE(term.waitFor("Fine records")) << term.dump();
  term.press("Space");
  ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
  leave(term);

  ASSERT_EQ(jobCount(), 3);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(jobs_.readFile("args" + std::to_string(n)), "-s\n-t\nMorfeta\n") << n;
  }
  EXPECT_EQ(job(1), listed("   1 ", "LIBRO UNO", 9) + listed("   2 ", "DISCO DUE", 9) +
                        listed("   3 ", "LIBRO CITT\u00E0 TRE", 15));
  // Whole notes from the first one on, stopped before the end.
  const std::string stopped = job(2);
  EXPECT_TRUE(stopped.starts_with(job(1))) << stopped;
  EXPECT_TRUE(stopped.ends_with("\r\n\n")) << stopped;
  EXPECT_GE(stopped.size(), 5 * 80u);
  EXPECT_LT(stopped.size(), 150 * 80u);
  // 80 bytes a note: the number field, 72 characters, CR LF LF.
  EXPECT_EQ((stopped.size() - job(1).size()) % 80u, 0u);
  EXPECT_EQ(job(3), kJobTitle + "0001 LIBRO UNO" + std::string(63, ' ') + "\r\n\n\r\n" +
                        "0003 LIBRO CITT\u00E0 TRE" + std::string(57, ' ') + "\r\n\n\r\n" + "\f");
  EXPECT_EQ(archive_.readFile("PROVA.MRF"), archiveBefore);
}

TEST_F(ReportEndToEnd, SpoolerTroublesEndTheProgramWithAPrinterFailure) {
  struct Case {
    const char* name;
    const char* spooler;  // nullptr: no lp anywhere on PATH
    Tmux::Environment environment;
    int number;
    const char* text;
    const char* detail;  // the line after the report
  };
  const Case cases[] = {
      {"a spooler that refuses the job",
       "cat > /dev/null; echo 'lp: job refused' >&2; exit 1\n",
       {},
       24,
       "Timeout di periferica",
       "lp: job refused"},
      // As lp answers for a destination that does not exist.
      {"PRINTER=NOPE",
       "if [ \"$PRINTER\" = NOPE ]; then\n"
       "  echo 'lp: The printer or class does not exist.' >&2; echo more >&2; exit 1\n"
       "fi\n"
       "cat > /dev/null\n",
       {{"PRINTER", "NOPE"}},
       24,
       "Timeout di periferica",
       "lp: The printer or class does not exist."},
      {"no spooler at all",
       nullptr,
       {},
       68,
       "Periferica non disponibile",
       "lp: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeArchive(archive_, {"UNO", "DUE"});
    const std::string archiveBefore = archive_.readFile("PROVA.MRF");
    std::string path = (bin_.path() / "empty").string();
    if (c.spooler != nullptr) {
      writeScript(bin_.path() / "lp", c.spooler);
      path = spoolerPath();
    }
    Tmux term(archive_.path(), programWithPath(path, c.environment));
    reachMainMenu(term);
    startPrintedListing(term, "", "");

    EXPECT_EQ(term.waitForExit(std::chrono::seconds(10)), 1) << term.dump();
    expectReport(term, c.number, c.text, c.detail);
    EXPECT_FALSE(term.waitFor("more", std::chrono::milliseconds(100))) << term.dump();
    EXPECT_EQ(archive_.readFile("PROVA.MRF"), archiveBefore);
    EXPECT_EQ(archive_.readFile("DESCRIVE.MRF"), "PROVA\r\n 2 \r\n\r\nConfiguraPIC\r\n");
  }
}

// A spooler that takes nothing and never ends holds the program in its wait
// for the spooler; the signals that end the program end it there too, at
// once, and the job is withdrawn.
TEST_F(ReportEndToEnd, TheEndingSignalsEndAWaitForTheSpooler) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    writeArchive(archive_, {"UNO", "DUE"});
    const fs::path pidFile = jobs_.path() / "pid";
    fs::remove(pidFile);
    writeScript(bin_.path() / "lp", "echo $$ > '" + pidFile.string() + "'\nexec sleep 60\n");
    Tmux term(archive_.path(), programWithPath(spoolerPath()));
    reachMainMenu(term);
    startPrintedListing(term, "", "");
    ASSERT_TRUE(term.waitFor("   2 DUE")) << term.dump();
    ASSERT_TRUE(eventually([&] { return fs::exists(pidFile); }, std::chrono::seconds(5)));
    // A resized window on the way changes nothing.
    term.resize(100, 30);
    term.resize(80, 25);
    ASSERT_FALSE(term.exited()) << term.dump();

    term.kill(signal);
    EXPECT_EQ(term.waitForExit(std::chrono::seconds(5)), 128 + signal) << term.dump();
    const pid_t spooler = std::stoi(jobs_.readFile("pid"));
    EXPECT_TRUE(eventually([&] { return ::kill(spooler, 0) != 0; }, std::chrono::seconds(5)))
        << "the spooler was left running";
  }
}

// ---- Through a real print scheduler to a PDF queue ----

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a command without a shell; its standard error joins the output.
CommandResult runCommand(const std::vector<std::string>& command) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  CommandResult result;
  if (spawned != 0) {
    ::close(ends[0]);
    return result;
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const char* const kPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// A print scheduler of the test's own: configuration, spool and socket in
// the test's directory; only the PDF files land where the PDF queue's own
// configuration puts them.
class PrivateScheduler {
 public:
  // Jobs are numbered from `firstJob`.
  PrivateScheduler(const fs::path& directory, int firstJob) : directory_(directory) {
    for (const char* sub : {"spool/tmp", "cache", "state", "log"}) {
      fs::create_directories(directory_ / sub);
    }
    std::ofstream(directory_ / "cache" / "job.cache")
        << "# Job cache file for CUPS v2.4.2\nNextJobId " << firstJob << "\n";
    std::ofstream(directory_ / "cupsd.conf") << "LogLevel info\n"
                                             << "Listen " << socket() << "\n"
                                             << "Browsing No\nWebInterface No\n"
                                             << "DefaultAuthType None\n"
                                             << "<Location />\n  Order allow,deny\n"
                                             << "  Allow all\n</Location>\n"
                                             << "<Policy default>\n  <Limit All>\n"
                                             << "    Order deny,allow\n  </Limit>\n"
                                             << "</Policy>\n";
    const std::string d = directory_.string();
    std::ofstream(directory_ / "cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d
        << "/spool/tmp\nCacheDir " << d << "/cache\nStateDir " << d << "/state\n"
        << "AccessLog " << d << "/log/access_log\nErrorLog " << d << "/log/error_log\n"
        << "PageLog " << d << "/log/page_log\nSystemGroup root\n";
    ::setenv("CUPS_SERVER", socket().c_str(), 1);

    const std::string conf = (directory_ / "cupsd.conf").string();
    const std::string files = (directory_ / "cups-files.conf").string();
    const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string log = (directory_ / "log" / "stdout").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }

  ~PrivateScheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    ::unsetenv("CUPS_SERVER");
  }

  std::string socket() const { return (directory_ / "cups.sock").string(); }

  bool running() const {
    return pid_ > 0 &&
           eventually(
               [] {
                 return runCommand({"lpstat", "-r"}).output.find("scheduler is running") == 0;
               },
               std::chrono::seconds(10));
  }

  // The scheduler's messages about jobs and its errors.
  std::string log() const {
    std::ifstream in(directory_ / "log" / "error_log");
    std::string text;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("E ") || line.find("[Job ") != std::string::npos) text += line + "\n";
    }
    return text;
  }

 private:
  fs::path directory_;
  pid_t pid_ = -1;
};

// Where the PDF queue writes a user's files: its configured output folder,
// "${HOME}/PDF" unless changed.
fs::path pdfFolder() {
  std::string out = "${HOME}/PDF";
  std::ifstream config("/etc/cups/cups-pdf.conf");
  for (std::string line; std::getline(config, line);) {
    if (line.starts_with("Out ")) out = line.substr(4);
  }
  const passwd* user = ::getpwuid(::geteuid());
  const std::string home = user != nullptr ? user->pw_dir : "";
  if (const auto at = out.find("${HOME}"); at != std::string::npos) out.replace(at, 7, home);
  return out;
}

int pdfPages(const fs::path& pdf) {
  const CommandResult info = runCommand({"pdfinfo", pdf.string()});
  std::istringstream lines(info.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Pages:")) return std::stoi(line.substr(6));
  }
  return -1;
}

// Dark pixels of a page rendered in grey (binary PGM).
long darkPixels(const fs::path& pgm) {
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P5" || maximum != 255) return -1;
  long dark = 0;
  for (long i = 0; i < static_cast<long>(width) * height; ++i) {
    if (in.get() < 128) ++dark;
  }
  return dark;
}

TEST_F(ReportEndToEnd, PrintoutsReachAPdfQueueThroughARealScheduler) {
  if (::geteuid() != 0) GTEST_SKIP() << "a print scheduler of our own needs root";
  for (const char* needed : {"/usr/sbin/cupsd", "/usr/bin/lp", "/usr/sbin/lpadmin",
                             "/usr/bin/pdfinfo", "/usr/bin/pdftoppm", kPdfBackend, kPdfDriver}) {
    if (!fs::exists(needed)) GTEST_SKIP() << needed << " is not installed";
  }
  // The PDF files of every scheduler meet in one folder, and are named
  // after the job number (Label=2 below). Each run takes the block of
  // kJobs numbers that starts at kJobs times its process id, so no two
  // concurrent runs share a number.
  constexpr int kJobs = 3;
  const int firstJob = kJobs * static_cast<int>(::getpid());
  ScratchDirectory cups;
  PrivateScheduler scheduler(cups.path(), firstJob);
  if (!scheduler.running()) GTEST_SKIP() << "the scheduler did not start\n" << scheduler.log();
  // Label=2 names each file after the job number too, so jobs with the
  // program's one title never overwrite each other.
  const CommandResult added = runCommand(
      {"lpadmin", "-p", "MorfetaPdf", "-E", "-v", "cups-pdf:/", "-P", kPdfDriver, "-o", "Label=2"});
  ASSERT_EQ(added.status, 0) << added.output;
  ASSERT_EQ(runCommand({"lpadmin", "-d", "MorfetaPdf"}).status, 0);

  const fs::path folder = pdfFolder();
  std::vector<fs::path> pdfs;
  for (int job = firstJob; job < firstJob + kJobs; ++job) {
    pdfs.push_back(folder / ("Morfeta-job_" + std::to_string(job) + ".pdf"));
    fs::remove(pdfs.back());
  }

  writeArchive(archive_, numberedNotes(60));
  {
    Tmux term(archive_.path(),
              programWithPath("/usr/bin:/bin", {{"CUPS_SERVER", scheduler.socket()}}));
    reachMainMenu(term);
    startPrintedListing(term, "1", "3");
    ASSERT_TRUE(term.waitFor("   3 NOTA 3")) << term.dump();
    term.press("Space");
    ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
    // 60 notes with an empty line each: two pages.
    startPrintedListing(term, "", "");
    ASSERT_TRUE(term.waitFor("  60 NOTA 60", std::chrono::seconds(15))) << term.dump();
    term.press("Space");
    ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
    // One marked note, ending with a form feed: still one page.
    term.type("R");
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("RICERCA")) << term.dump();
    term.type("nota 60");
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("Records trovati n.")) << term.dump();
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
    term.type("V");
    term.press("Enter");
    ASSERT_TRUE(term.waitFor("0060 NOTA 60")) << term.dump();
    term.type("p");
    ASSERT_TRUE(term.waitFor("Fine records")) << term.dump();
    term.press("Space");
    ASSERT_TRUE(term.waitFor("by Ortavi")) << term.dump();
    leave(term);
  }

  const bool printed = eventually(
      [&] {
        if (!runCommand({"lpstat", "-o"}).output.empty()) return false;
        for (const fs::path& pdf : pdfs) {
          if (pdfPages(pdf) < 1) return false;
        }
        return true;
      },
      std::chrono::seconds(90));
  ASSERT_TRUE(printed) << runCommand({"lpstat", "-W", "all", "-o"}).output << scheduler.log();
  const int pages[] = {1, 2, 1};
  // The spooler's text-to-PDF output has no extractable text; the pages
  // are rendered instead, and each must show something.
  for (std::size_t job = 0; job < pdfs.size(); ++job) {
    ASSERT_EQ(pdfPages(pdfs[job]), pages[job]) << "job " << job + 1;
    const std::string prefix = (cups.path() / ("page" + std::to_string(job))).string();
    ASSERT_EQ(runCommand({"pdftoppm", "-r", "72", "-gray", pdfs[job].string(), prefix}).status, 0);
    for (int page = 1; page <= pages[job]; ++page) {
      EXPECT_GT(darkPixels(prefix + "-" + std::to_string(page) + ".pgm"), 100)
          << "job " << job + 1 << " page " << page;
    }
  }
  for (const fs::path& pdf : pdfs) fs::remove(pdf);
}

}  // namespace
}  // namespace morfeta::testing
