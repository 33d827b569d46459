/*
 * Runs the binary named by MORFETA_BINARY as a child whose output and errors go to files in a
 * scratch directory. The constructor polls until the child has printed a whole line, kept as the
 * URL, or has ended. stop() sends a signal and polls for the end, and the destructor kills a child
 * that still runs. Wherever a wait reaps the child, running_ is cleared along with it, so a pid
 * the system may have given away is not signalled later.
 */
#include "web/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/Polling.h"

extern char** environ;

namespace morfeta::testing {

ServerProcess::ServerProcess(const std::vector<std::string>& arguments) {
  const char* binary = std::getenv("MORFETA_BINARY");
  if (binary == nullptr) throw std::runtime_error("MORFETA_BINARY is not set");
  // The pointers borrow the strings of `arguments`, which outlive the spawn; the list must end
  // with a null.
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string out = (files_.path() / "out").string();
  const std::string err = (files_.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int spawned = ::posix_spawn(&pid_, binary, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  running_ = true;
  eventually(
      [&] {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          running_ = false;
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          return true;
        }
        const std::string printed = files_.readFile("out");
        // Only a line with its newline counts, so an address caught half written is read again at
        // the next poll.
        if (const auto end = printed.find('\n'); end != std::string::npos) {
          url_ = printed.substr(0, end);
          return true;
        }
        return false;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(2));
}

ServerProcess::~ServerProcess() {
  if (running_) stop(SIGKILL);
}

int ServerProcess::port() const {
  const auto colon = url_.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(url_.c_str() + colon + 1);
}

int ServerProcess::stop(int signal) {
  if (!running_) return status_;
  ::kill(pid_, signal);
  // A server that does not end within the time it has to finish its
  // requests is killed, and its status tells so.
  const bool ended = eventually(
      [&] {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        running_ = false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(2));
  if (!ended) {
    ::kill(pid_, SIGKILL);
    waitForEnd();
    // Stored after waitForEnd(), which sets status_ itself and would overwrite the -2.
    status_ = -2;
  }
  return status_;
}

void ServerProcess::waitForEnd() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
  }
  running_ = false;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace morfeta::testing
