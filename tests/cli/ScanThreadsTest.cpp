// A system that gives the scan fewer threads than it asks for, down to
// none: the search still runs, on the threads that started or on the
// calling one, and finds what it finds with all of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CommandRun.h"
#include "support/ArchiveFiles.h"
#include "support/ThreadStartLimit.h"

namespace morfeta::testing {
namespace {

// Past the size from which the scan takes more threads than the caller's.
constexpr std::size_t kNotes = 70000;

TEST(ScanThreads, EveryScanRunsWhateverNumberOfThreadsTheSystemGives) {
  ScratchDirectory scratch;
  writeArchive(scratch, numberedNotes(kNotes));
  const std::string dir = scratch.path().string();
  const std::vector<std::vector<std::string>> scans = {
      {dir, "--search", "NOTA-AND-6553"}, {dir, "--search", "NOTA 7", "--count"}, {dir, "--check"}};
  for (const std::vector<std::string>& arguments : scans) {
    const CommandRun unbounded = runMorfeta(arguments);
    ASSERT_EQ(unbounded.status, 0) << unbounded.err;
    ASSERT_FALSE(unbounded.out.empty());
    for (const int started : {0, 1, 3}) {
      const CommandRun bounded = runMorfeta(arguments, "", threadsThatStart(started));
      EXPECT_EQ(bounded.status, 0)
          << arguments[1] << ", " << started << " threads: " << bounded.err;
      EXPECT_EQ(bounded.out, unbounded.out) << arguments[1] << ", " << started << " threads";
      EXPECT_EQ(bounded.err, unbounded.err) << arguments[1] << ", " << started << " threads";
    }
  }
}

}  // namespace
}  // namespace morfeta::testing
