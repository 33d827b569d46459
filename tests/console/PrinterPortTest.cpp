/*
 * Tests printing at two levels. PrinterPort writes to a sink in memory, which shows the exact
 * bytes of each job. SpoolerPrinterSink runs shell scripts named lp, which the fixture writes to a
 * scratch directory and puts on PATH. There a job is begun, written and ended, and the tests look
 * at what the script received or at the failure number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/Failure.h"
#include "console/printer/PrinterPort.h"
#include "console/printer/SpoolerPrinterSink.h"
#include "support/SessionFixture.h"

namespace morfeta {
namespace {

// The port sends a carriage return as CR LF and a line feed as itself, so the end of this record
// goes out as CR LF LF, which leaves an empty line.
const std::string kRecord = std::string(72, 'X') + "\r\n";

struct PrinterCase {
  const char* name;
  std::function<void(PrinterPort&)> print;
  std::string expected;
};

TEST(PrinterPort, LineEndsColumnsAndFormFeed) {
  // The column count passes over item boundaries: 50 A and 35 B break after the 30th B. A form
  // feed leaves it alone: after 79 characters and a form feed, B is the 80th and C starts a new
  // line.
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
         p.printText(std::string(79, 'A'));
         p.formFeed();
         p.printText("BC");
       },
       std::string(79, 'A') + "\f" + "B\r\nC"},
      {"code page bytes go out unchanged", [](PrinterPort& p) { p.printText("citt\x85"); },
       "citt\x85"},
  };
  for (const auto& c : cases) {
    // The port keeps a column count, so a shared one would carry it from case to case.
    MemoryPrinterSink sink;
    PrinterPort port(sink);
    c.print(port);
    // No case opens a job itself, yet the bytes must arrive as exactly one.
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
    job.finish();
  }
  EXPECT_FALSE(sink.jobOpen());
  try {
    // The exception skips finish here, so leaving the block has to close the job.
    PrintJob job(port);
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
  // The fake scripts call tools such as cat and ls, so the system directories are normally kept.
  void SetUp() override { onPath(true); }

  // The fake spoolers first; the system's tools after them only if asked,
  // since the system may have a real lp.
  void onPath(bool withSystem) {
    const std::string path = bin_.path().string() + (withSystem ? ":/usr/bin:/bin" : "");
    ::setenv("PATH", path.c_str(), 1);
  }

  void writeLp(const std::string& body) {
    bin_.writeFile("lp", "#!/bin/sh\n" + body);
    ::chmod((bin_.path() / "lp").c_str(), 0755);
  }

  // Where the recording spooler leaves its arguments and jobs.
  std::string out() const { return jobs_.path().string(); }
  // Numbers start at 1, because the recording script adds one to the count of job files it finds.
  std::string job(int n) const { return jobs_.readFile("job" + std::to_string(n)); }

  // Returns 0 when nothing is thrown. Only a Failure becomes a number; other exceptions pass
  // through and fail the test.
  int failureOf(const std::function<void()>& run) {
    try {
      run();
    } catch (const Failure& failure) {
      return failure.number();
    }
    return 0;
  }

  testing::ScratchDirectory bin_;
  testing::ScratchDirectory jobs_;
};

TEST_F(SpoolerTest, EachJobIsOneRunOfLpWithUtf8Text) {
  // The script writes to both of its output streams before it reads, so the job must also survive
  // a talkative spooler.
  writeLp("n=$(ls '" + out() + "' | grep -c job)\n" + "printf '%s\\n' \"$@\" > '" + out() +
          "/args'\n" + "echo chatter; echo more chatter >&2\n" + "cat > '" + out() +
          "/job'$((n + 1))\n");
  SpoolerPrinterSink sink;
  sink.beginJob();
  // The code page bytes must reach lp as UTF-8: 0x85 becomes C3 A0. Both writes belong to one job.
  sink.write("citt\x85 \xC9\xCD\r\n");
  sink.write("\f");
  sink.endJob();
  sink.beginJob();
  sink.write("B");
  sink.endJob();

  EXPECT_EQ(job(1), "citt\xC3\xA0 \xE2\x95\x94\xE2\x95\x90\r\n\f");
  EXPECT_EQ(job(2), "B");
  // The script overwrites args in each run, so these are the arguments of the second job.
  EXPECT_EQ(jobs_.readFile("args"), "-s\n-t\nMorfeta\n");
}

TEST_F(SpoolerTest, SpoolerTroublesBecomePrinterFailures) {
  // Far more than a pipe usually buffers, so a script that does not read leaves bytes unsent.
  const std::string bigJob(1 << 20, 'A');
  struct Case {
    const char* name;
    const char* lp;  // empty: no lp on PATH
    std::string bytes;
    int failure;
    // Short only where the spooler is meant to hang, so a slow machine
    // never makes a working spooler look stuck.
    std::chrono::milliseconds patience = SpoolerPrinterSink::kPatience;
  };
  const std::chrono::milliseconds hang(300);
  // A nonzero exit status and a hanging script share one failure number. A script that exits with
  // 0 without taking the bytes, or dies by a signal, gives another.
  const Case cases[] = {
      {"no spooler", "", "A", failures::kDeviceUnavailable},
      {"job refused after reading it", "cat > /dev/null; exit 1\n", "A", failures::kDeviceTimeout},
      {"job refused before reading it", "exit 2\n", bigJob, failures::kDeviceTimeout},
      {"spooler gone without a word", "exit 0\n", bigJob, failures::kDeviceFault},
      {"spooler killed", "kill -9 $$\n", "A", failures::kDeviceFault},
      {"spooler that never reads", "exec sleep 30\n", bigJob, failures::kDeviceTimeout, hang},
      {"spooler that never ends", "cat > /dev/null; exec sleep 30\n", "A", failures::kDeviceTimeout,
       hang},
      {"spooler that will not be withdrawn", "trap '' TERM; cat > /dev/null; exec sleep 30\n", "A",
       failures::kDeviceTimeout, hang},
      {"job accepted", "cat > /dev/null\n", bigJob, 0},
  };
  for (const auto& c : cases) {
    // Without this a script from the round before could still be found. In the first round there
    // is no file, which remove reports without throwing.
    std::filesystem::remove(bin_.path() / "lp");
    if (*c.lp != '\0') writeLp(c.lp);
    onPath(*c.lp != '\0');
    SpoolerPrinterSink sink(SpoolerPrinterSink::defaultCommand(), c.patience);
    // The failure may surface in any of the three calls, so they are judged together.
    EXPECT_EQ(failureOf([&] {
                sink.beginJob();
                sink.write(c.bytes);
                sink.endJob();
              }),
              c.failure)
        << c.name;
    // A failed job is forgotten: closing it again reports nothing.
    EXPECT_EQ(failureOf([&] { sink.endJob(); }), 0) << c.name;
  }
}

}  // namespace
}  // namespace morfeta
