// How a command's end is told: its failures, and any other exception, each
// as one message on the error stream and status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CommandOutput.h"
#include "cli/CommandRun.h"

namespace morfeta {
namespace {

// The stream has just been written to, so it must be repositioned before it can be read, and the
// text starts at its beginning. The character is held as an int so that a byte 0xFF is not taken
// for EOF.
std::string written(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  return text;
}

TEST(ReportingFailures, EveryExceptionEndsTheCommandWithItsMessage) {
  struct Case {
    std::function<int()> command;
    std::string message;
  };
  // The lambdas name their return type because a body that only throws would be deduced as void,
  // which does not fit a function returning int. A Failure gives two lines, its error and its
  // detail; the others give one.
  const std::vector<Case> cases = {
      {[]() -> int { throw Failure(failures::kDiskFull, "write", "PROVA.MRF: No space left"); },
       "morfeta: errore 61: Disco pieno\nmorfeta: PROVA.MRF: No space left\n"},
      {[]() -> int { throw std::bad_alloc(); }, "morfeta: errore 7: Memoria esaurita\n"},
      {[]() -> int { throw std::logic_error("stato imprevisto"); }, "morfeta: stato imprevisto\n"},
  };
  for (const Case& c : cases) {
    // Each case has its own temporary file, so one message cannot run into the next; it is closed,
    // and with that removed, at the end of the turn.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(reportingFailures(err.get(), c.command), kStatusTrouble) << c.message;
    EXPECT_EQ(written(err.get()), c.message);
  }
}

// A write that fails is a failure, whatever the command prints.
TEST(CommandOutput, EveryCommandIntoAFullDeviceIsStatusTwo) {
  // Every write to this Linux device fails with "no space left".
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string trial = testing::trialArchiveDirectory().string();
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},          {"--version"},      {trial, "--search", "OLIVETTI"},
      {trial, "--export"}, {trial, "--check"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    const testing::CommandRun run = testing::runMorfetaWritingTo("/dev/full", arguments);
    EXPECT_EQ(run.status, kStatusTrouble) << arguments.back();
    // Searching backwards from position 0 can match only at the start, so the detail that follows
    // the first line is left free.
    EXPECT_EQ(run.err.rfind("morfeta: errore 61: Disco pieno\n", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace morfeta
