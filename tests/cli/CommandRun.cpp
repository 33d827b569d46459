/*
 * Runs a program as a child process with its three standard streams tied to files. The capturing
 * runs put the input in a scratch directory, spawn the child, wait for it to end and only then
 * read back what it wrote, so that directory has to outlive the wait. A started process is the
 * exception: its id is returned at once, and waiting for it is left to the caller.
 */
#include "cli/CommandRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

// POSIX has the program declare this variable itself.
extern char** environ;

namespace morfeta::testing {
namespace {

std::string binary() {
  const char* path = std::getenv("MORFETA_BINARY");
  if (path == nullptr) throw std::runtime_error("MORFETA_BINARY is not set");
  return path;
}

// Runs argv[0], found on the PATH.
pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& input,
            const std::filesystem::path& out, const std::filesystem::path& err,
            const std::vector<std::string>& environment = {}) {
  // The arrays hold pointers into the caller's strings, not copies, so those strings must live
  // until the spawn call returns. Both arrays end with a null pointer, which is how the child's
  // end is found.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited entry is dropped when a given one has the same name. "HOME=/tmp/x" is cut to
    // "HOME=", and keeping the equals sign spares a variable such as HOMEPAGE.
    if (!std::ranges::any_of(environment, [&](const std::string& given) {
          return std::string_view(*entry).starts_with(given.substr(0, given.find('=') + 1));
        })) {
      envp.push_back(*entry);
    }
  }
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens take place in the child before the program starts, so the test's own streams stay
  // as they are. The mode 0600 counts only for a file that is created.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // The error comes back as the result, not in errno. It is kept so that the actions can be
  // released before a failure throws.
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  return pid;
}

std::vector<std::string> withBinary(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{binary()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// The run of `pid` once it has ended, its outputs read from `files`.
CommandRun finished(pid_t pid, const ScratchDirectory& files) {
  int status = 0;
  // A wait interrupted by a signal returns -1 and is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  CommandRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readBytes(files.path() / "out");
  run.err = readBytes(files.path() / "err");
  return run;
}

}  // namespace

CommandRun runMorfeta(const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& environment) {
  return runProgram(withBinary(arguments), input, environment);
}

CommandRun runProgram(const std::vector<std::string>& argv, const std::string& input,
                      const std::vector<std::string>& environment) {
  ScratchDirectory files;
  // Written even when the input is empty, since the child opens it for reading without creating
  // it.
  files.writeFile("in", input);
  return finished(
      spawn(argv, files.path() / "in", files.path() / "out", files.path() / "err", environment),
      files);
}

CommandRun runMorfetaWritingTo(const std::filesystem::path& output,
                               const std::vector<std::string>& arguments) {
  ScratchDirectory files;
  files.writeFile("in", "");
  return finished(spawn(withBinary(arguments), files.path() / "in", output, files.path() / "err"),
                  files);
}

pid_t startMorfeta(const std::vector<std::string>& arguments,
                   const std::filesystem::path& inputFile) {
  return spawn(withBinary(arguments), inputFile, "/dev/null", "/dev/null");
}

std::filesystem::path trialArchiveDirectory() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
}

// The directory must exist and hold neither file yet: copy_file throws rather than overwrite.
void copyTrialArchive(const std::filesystem::path& directory) {
  for (const char* name : {"DESCRIVE.MRF", "RIVISTE.MRF"}) {
    std::filesystem::copy_file(trialArchiveDirectory() / name, directory / name);
  }
}

}  // namespace morfeta::testing
