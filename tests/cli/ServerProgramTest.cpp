/*
 * Checks where the server program is looked for, which shared libraries the main binary names, and
 * how a binary without its server answers a request to serve. The lookup test works on stub
 * scripts in a scratch directory. The other two run the real binary, whose path they take from
 * MORFETA_BINARY, so that variable has to be set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"
#include "cli/ServerProgram.h"
#include "support/ScratchDirectory.h"

namespace morfeta {
namespace {

namespace fs = std::filesystem;

void makeProgram(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  // A newly written file has no execute permission; owner_all adds it.
  fs::permissions(file, fs::perms::owner_all);
}

TEST(ServerProgram, IsFoundBesideTheProgramFirstThenWhereTheInstallPutsIt) {
  testing::ScratchDirectory scratch;
  const fs::path bin = scratch.path() / "bin";
  const fs::path self = bin / "morfeta";
  makeProgram(self);
  EXPECT_FALSE(serverProgramFor(self));

  // Not executable: as good as missing.
  const fs::path installed = scratch.path() / "libexec" / "morfeta" / "morfeta-serve";
  fs::create_directories(installed.parent_path());
  std::ofstream(installed) << "#!/bin/sh\n";
  EXPECT_FALSE(serverProgramFor(self));

  // The file is already there, so the execute permission alone changes the answer.
  makeProgram(installed);
  EXPECT_EQ(serverProgramFor(self), installed);
  // Now both places hold a server, and the one beside the program must win.
  makeProgram(bin / "morfeta-serve");
  EXPECT_EQ(serverProgramFor(self), bin / "morfeta-serve");
}

TEST(ServerProgram, TheCommandsStartWithoutTheWebViewsLibraries) {
  const testing::CommandRun dynamic =
      testing::runProgram({"readelf", "--dynamic", std::getenv("MORFETA_BINARY")});
  ASSERT_EQ(dynamic.status, 0) << dynamic.err;
  // Without this, empty output from readelf would pass the searches below.
  EXPECT_NE(dynamic.out.find("(NEEDED)"), std::string::npos);
  for (const char* library : {"httplib", "libssl", "libcrypto", "brotli"}) {
    EXPECT_EQ(dynamic.out.find(library), std::string::npos) << library << " in\n" << dynamic.out;
  }
}

TEST(ServerProgram, AProgramWithoutItsServerSaysSoWithStatus2) {
  testing::ScratchDirectory scratch;
  const fs::path alone = scratch.path() / "morfeta";
  fs::copy_file(std::getenv("MORFETA_BINARY"), alone);
  testing::copyTrialArchive(scratch.path());
  const testing::CommandRun run =
      testing::runProgram({alone.string(), scratch.path().string(), "--serve", "127.0.0.1:0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("morfeta-serve"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

}  // namespace
}  // namespace morfeta
