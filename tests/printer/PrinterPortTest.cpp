/*
 * Checks printing at two levels: PrinterPort, which turns text into printer bytes and counts
 * columns, and SpoolerPrinterSink, which hands each job to a run of lp. The port is tested over a
 * MemoryPrinterSink that keeps the jobs as strings. The sink is tested with shell scripts named
 * lp, found through PATH, that record what they receive or misbehave on purpose. A job goes
 * through beginJob, write and endJob, and trouble with the spooler comes out of these calls as a
 * Failure with a number and a detail.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "base/Failure.h"
#include "printer/PrinterPort.h"
#include "printer/SpoolerPrinterSink.h"
#include "support/ScratchDirectory.h"

namespace morfeta {
namespace {

// The port sends a carriage return as "\r\n" and a line feed as it is, so the "\r\n" that ends a
// record goes out as "\r\n\n".
const std::string kRecord = std::string(72, 'X') + "\r\n";

struct PrinterCase {
  const char* name;
  std::function<void(PrinterPort&)> print;
  std::string expected;
};

TEST(PrinterPort, LineEndsColumnsAndFormFeed) {
  // The line end goes out as soon as the 80th column is filled, without waiting for a further
  // character: 79 letters, a form feed and "B" already end with "\r\n". Strings holding a zero
  // byte are built with their length, since the zero would otherwise end them.
  const PrinterCase cases[] = {
      {"a stored record leaves one empty line", [](PrinterPort& p) { p.printText(kRecord); },
       std::string(72, 'X') + "\r\n\n"},
      {"a record and a line end leave two",
       [](PrinterPort& p) {
         p.printText(kRecord);
         p.lineEnd();
       },
       std::string(72, 'X') + "\r\n\n\r\n"},
      {"a line end is carriage return and line feed", [](PrinterPort& p) { p.lineEnd(); }, "\r\n"},
      {"a line end follows the 80th character",
       [](PrinterPort& p) { p.printText(std::string(85, 'A')); },
       std::string(80, 'A') + "\r\n" + std::string(5, 'A')},
      {"the count runs across items",
       [](PrinterPort& p) {
         // The line has 50 columns taken, so 30 of the 35 letters fit and 5 go to the next line.
         p.printText(std::string(50, 'A'));
         p.printText(std::string(35, 'B'));
       },
       std::string(50, 'A') + std::string(30, 'B') + "\r\n" + std::string(5, 'B')},
      {"a carriage return starts the count again",
       [](PrinterPort& p) { p.printText(std::string(50, 'A') + "\r" + std::string(50, 'B')); },
       std::string(50, 'A') + "\r\n" + std::string(50, 'B')},
      {"a line feed starts the count again",
       [](PrinterPort& p) { p.printText(std::string(50, 'A') + "\n" + std::string(50, 'B')); },
       std::string(50, 'A') + "\n" + std::string(50, 'B')},
      {"a form feed goes out alone and takes no column",
       [](PrinterPort& p) {
         // The form feed leaves the count at 79: "B" becomes the 80th character and brings the
         // line end, and "C" starts the next line.
         p.printText(std::string(79, 'A'));
         p.formFeed();
         p.printText("BC");
       },
       std::string(79, 'A') + "\f" + "B\r\nC"},
      {"code page bytes go out unchanged", [](PrinterPort& p) { p.printText("citt\x85"); },
       "citt\x85"},
      // They go out as glyphs, so each takes its column.
      {"other control codes take a column",
       [](PrinterPort& p) { p.printText(std::string(78, 'A') + std::string("\x1B\0B", 3)); },
       std::string(78, 'A') + std::string("\x1B\0\r\nB", 5)},
      {"a form feed inside a text takes none",
       [](PrinterPort& p) { p.printText(std::string(79, 'A') + "\fB"); },
       std::string(79, 'A') + "\fB\r\n"},
  };
  for (const auto& c : cases) {
    // A new sink and port for each case, so that no column count is carried over. Text printed
    // without a PrintJob is still gathered as one job.
    MemoryPrinterSink sink;
    PrinterPort port(sink);
    c.print(port);
    ASSERT_EQ(sink.jobs().size(), 1u) << c.name;
    EXPECT_EQ(sink.jobs()[0], c.expected) << c.name;
  }
}

TEST(PrinterPort, PrintJobClosesItsJobWhicheverWayTheOperationEnds) {
  MemoryPrinterSink sink;
  PrinterPort port(sink);
  {
    PrintJob job(port);
    port.printText("A");
    // The first job is closed by finish; the second never gets that far and is closed by the
    // destructor while the exception passes.
    job.finish();
  }
  EXPECT_FALSE(sink.jobOpen());
  try {
    PrintJob job(port);
    // The first job stopped at column 1. Had that count been kept, the line end would come after
    // 79 letters and not after 80.
    port.printText(std::string(81, 'B'));
    throw std::runtime_error("stopped");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(sink.jobOpen());
  ASSERT_EQ(sink.jobs().size(), 2u);
  // Each job starts at column 0.
  EXPECT_EQ(sink.jobs()[1], std::string(80, 'B') + "\r\nB");
}

// A directory of fake spoolers put first on PATH.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override { onPath(true); }

  // The fake spoolers first; the system's tools after them only if asked,
  // since the system may have a real lp.
  void onPath(bool withSystem) {
    // Changes PATH for the whole test process, and the scripts inherit it: with the directory
    // alone, a script would not find cat or sleep.
    const std::string path = bin_.path().string() + (withSystem ? ":/usr/bin:/bin" : "");
    ::setenv("PATH", path.c_str(), 1);
  }

  // Replaces any earlier script. The mode has to be set too, as a file without execute permission
  // cannot be run as lp.
  void writeLp(const std::string& body) {
    bin_.writeFile("lp", "#!/bin/sh\n" + body);
    ::chmod((bin_.path() / "lp").c_str(), 0755);
  }

  // Where the recording spooler leaves its arguments and jobs.
  std::string out() const { return jobs_.path().string(); }
  std::string job(int n) const { return jobs_.readFile("job" + std::to_string(n)); }

  // The failure `run` ends with: its number (0 for none) and its detail.
  std::pair<int, std::string> outcomeOf(const std::function<void()>& run) {
    // Other exceptions are let through, so they fail the test instead of passing for an outcome.
    try {
      run();
    } catch (const Failure& failure) {
      return {failure.number(), failure.detail()};
    }
    return {0, ""};
  }
  int failureOf(const std::function<void()>& run) { return outcomeOf(run).first; }

  // Scripts and their results are kept in separate directories, so listing the results never meets
  // lp itself.
  testing::ScratchDirectory bin_;
  testing::ScratchDirectory jobs_;
};

TEST_F(SpoolerTest, EachJobIsOneRunOfLpWithUtf8Text) {
  // The script counts the job files before it creates its own, so the first run writes job1 and
  // the second job2. It also prints on both outputs, which must not disturb a job that ends well.
  writeLp("n=$(ls '" + out() + "' | grep -c job)\n" + "printf '%s\\n' \"$@\" > '" + out() +
          "/args'\n" + "echo chatter; echo more chatter >&2\n" + "cat > '" + out() +
          "/job'$((n + 1))\n");
  SpoolerPrinterSink sink;
  sink.beginJob();
  // Code page bytes reach lp as UTF-8: 85 becomes C3 A0, C9 becomes E2 95 94 and CD becomes E2 95
  // 90. The form feed written next ends up in the same file, so two writes are still one run.
  sink.write("citt\x85 \xC9\xCD\r\n");
  sink.write("\f");
  sink.endJob();
  sink.beginJob();
  sink.write("B");
  sink.endJob();

  EXPECT_EQ(job(1), "citt\xC3\xA0 \xE2\x95\x94\xE2\x95\x90\r\n\f");
  EXPECT_EQ(job(2), "B");
  // The script prints one argument to a line. No file name is among them: the text comes on
  // standard input.
  EXPECT_EQ(jobs_.readFile("args"), "-s\n-t\nMorfeta\n");
}

// A raw print queue would run an escape in a note as a printer command.
TEST_F(SpoolerTest, ControlCodesGoOutAsTheirGlyphsButCrLfAndFormFeedMoveThePaper) {
  writeLp("cat > '" + out() + "/job1'\n");
  SpoolerPrinterSink sink;
  sink.beginJob();
  // The length is given because of the zero byte: 13 characters from "A" to the form feed. Escape,
  // zero, bell and delete come out as an arrow, a blank, a bullet and a small house.
  sink.write(std::string("A\x1B[2JB\0C\a\x7F\r\n\f", 13));
  sink.endJob();
  EXPECT_EQ(job(1), "A\u2190[2JB C\u2022\u2302\r\n\f");
}

// Its own session: no terminal to write on over the screen, and none of
// the terminal's signals.
TEST_F(SpoolerTest, TheSpoolerRunsInASessionOfItsOwn) {
  // $$ is the script's process number and the sixth field of its stat file is its session. A
  // process leads its session when the two are equal. The job is read first, so that the sink can
  // finish writing.
  writeLp("cat > /dev/null; echo $$ $(cut -d' ' -f6 /proc/$$/stat) > '" + out() + "/session'\n");
  SpoolerPrinterSink sink;
  sink.beginJob();
  sink.write("A");
  sink.endJob();
  std::istringstream session(jobs_.readFile("session"));
  long pid = 0;
  long sessionId = 0;
  session >> pid >> sessionId;
  EXPECT_EQ(sessionId, pid) << "the spooler leads its own session";
  EXPECT_NE(sessionId, static_cast<long>(::getsid(0)));
}

// The patience counts from the last byte the spooler took: one that reads
// slowly, all the while, gets the whole job, however long that takes.
TEST_F(SpoolerTest, ASlowSpoolerThatStillReadsIsNotCancelled) {
  // Ten reads of 4000 bytes with 0.1 s after each take about a second, well over the 400 ms of
  // patience, but the gap between two reads stays far below it.
  writeLp(
      "total=0\n"
      "while n=$(head -c 4000 | wc -c); [ \"$n\" -gt 0 ]; do\n"
      "  total=$((total + n)); sleep 0.1\n"
      "done\n"
      "echo $total > '" +
      out() + "/count'\n");
  const std::chrono::milliseconds patience(400);
  SpoolerPrinterSink sink(SpoolerPrinterSink::defaultCommand(), patience);
  // About a second of reading, held whole by the pipe.
  const std::string job(40000, 'A');
  EXPECT_EQ(failureOf([&] {
              sink.beginJob();
              sink.write(job);
              sink.endJob();
            }),
            0);
  EXPECT_EQ(jobs_.readFile("count"), "40000\n");
}

// A signal that interrupts a wait (a resized window) leaves its deadline
// where it was.
TEST_F(SpoolerTest, SignalsDoNotPutOffTheDeadlineOfAWait) {
  // No SA_RESTART in the flags, so a signal really interrupts a blocking call; an ignored signal
  // would not. The handler has nothing else to do.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  ::sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGUSR1, &action, &previous);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A megabyte is more than the pipe holds by default, so the sink is stuck while writing. A
  // single byte fits, and the wait is then for the spooler's end.
  const Case cases[] = {{"the job not taken", std::string(1 << 20, 'A')},
                        {"the end not come", "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeLp("exec sleep 30\n");
    SpoolerPrinterSink sink(SpoolerPrinterSink::defaultCommand(), std::chrono::milliseconds(300));
    std::atomic<bool> waiting{true};
    std::atomic<bool> signalsStopped{false};
    // The signals must go to the thread that waits in the sink; sent to the process, they could be
    // delivered to the other one.
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([&] {
      // A signal every 20 ms would put off a restarted 300 ms deadline for ever. The limit of 10
      // seconds lets the test end even then.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (waiting && std::chrono::steady_clock::now() < until) {
        ::pthread_kill(waiter, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Still waiting at this point means that the limit was reached, not that the sink gave up by
      // itself.
      signalsStopped = waiting.load();
    });
    const int failure = failureOf([&] {
      sink.beginJob();
      sink.write(c.bytes);
      sink.endJob();
    });
    // Cleared before the join, or the thread would go on to its limit. The join has to come before
    // the end of the loop body, because the thread uses its variables by reference.
    waiting = false;
    signaller.join();
    EXPECT_EQ(failure, failures::kDeviceTimeout);
    EXPECT_FALSE(signalsStopped) << "the wait ended only once the signals stopped";
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(SpoolerTest, SpoolerTroublesBecomePrinterFailures) {
  const std::string bigJob(1 << 20, 'A');
  struct Case {
    const char* name;
    const char* lp;  // empty: no lp on PATH
    std::string bytes;
    int failure;
    const char* detail;  // "lp: " and the reason
    // Short only where the spooler is meant to hang, so a slow machine
    // never makes a working spooler look stuck.
    std::chrono::milliseconds patience = SpoolerPrinterSink::kPatience;
  };
  const std::chrono::milliseconds hang(300);
  // The reason is what lp wrote on standard error, or else its exit status, even if it also left
  // the job unread. Just when it ends with 0 before taking the job does the broken pipe become the
  // reason. The 300 ms of patience are reported as 1 second, not as 0. An ignored TERM stays
  // ignored across exec, so in the case with the trap the sleep survives a polite request to end,
  // and the sink must still return.
  const Case cases[] = {
      {"no spooler", "", "A", failures::kDeviceUnavailable, "lp: No such file or directory"},
      {"job refused after reading it", "cat > /dev/null; echo 'lp: no\\tway' >&2; exit 1\n", "A",
       failures::kDeviceTimeout, "lp: no\tway"},
      {"job refused before reading it", "exit 2\n", bigJob, failures::kDeviceTimeout,
       "lp: stato d'uscita 2"},
      {"spooler gone without a word", "exit 0\n", bigJob, failures::kDeviceFault,
       "lp: ha smesso di leggere il lavoro"},
      {"spooler killed", "kill -9 $$\n", "A", failures::kDeviceFault,
       "lp: terminato dal segnale Killed"},
      {"spooler that never reads", "exec sleep 30\n", bigJob, failures::kDeviceTimeout,
       "lp: nessuna risposta per 1 secondi", hang},
      {"spooler that never ends", "cat > /dev/null; exec sleep 30\n", "A", failures::kDeviceTimeout,
       "lp: nessuna risposta per 1 secondi", hang},
      {"spooler that will not be withdrawn", "trap '' TERM; cat > /dev/null; exec sleep 30\n", "A",
       failures::kDeviceTimeout, "lp: nessuna risposta per 1 secondi", hang},
      {"job accepted", "cat > /dev/null\n", bigJob, 0, ""},
  };
  for (const auto& c : cases) {
    // The script of the case before must go, or "no spooler" would depend on its place in the
    // table. Removing a file that is not there is no error.
    std::filesystem::remove(bin_.path() / "lp");
    if (*c.lp != '\0') writeLp(c.lp);
    // Without a script the system's directories are left out as well, so that a real lp is not
    // found and given the job.
    onPath(*c.lp != '\0');
    SpoolerPrinterSink sink(SpoolerPrinterSink::defaultCommand(), c.patience);
    const auto [failure, detail] = outcomeOf([&] {
      sink.beginJob();
      sink.write(c.bytes);
      sink.endJob();
    });
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    // A failed job is forgotten: closing it again reports nothing.
    EXPECT_EQ(failureOf([&] { sink.endJob(); }), 0) << c.name;
  }
}

}  // namespace
}  // namespace morfeta
