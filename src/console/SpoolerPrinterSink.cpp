#include "console/SpoolerPrinterSink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/Cp437.h"
#include "console/Failure.h"

extern char** environ;

namespace morfeta {

struct SpoolerPrinterSink::Job {
  pid_t pid = -1;
  int input = -1;  // the spooler's standard input
};

namespace {

// Opens the spooler with the job text on its standard input and nothing
// else: no shell, no descriptors of ours, its own messages kept off the
// full-screen terminal.
pid_t spawnSpooler(const std::vector<std::string>& command, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  std::vector<char*> arguments;
  for (const auto& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  pid_t pid = -1;
  const int error = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

SpoolerPrinterSink::SpoolerPrinterSink(std::vector<std::string> command)
    : command_(std::move(command)) {
  // A spooler that dies must give a printer failure, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
}

SpoolerPrinterSink::~SpoolerPrinterSink() {
  if (job_) reap(false);
}

std::vector<std::string> SpoolerPrinterSink::defaultCommand() {
  return {"lp", "-s", "-t", "Morfeta"};
}

void SpoolerPrinterSink::beginJob() {
  if (job_) return;
  if (command_.empty()) throw Failure(failures::kDeviceUnavailable, "printer open");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Failure(failures::kTooManyFiles, "printer open");
  const pid_t pid = spawnSpooler(command_, ends[0]);
  ::close(ends[0]);
  if (pid < 0) {
    ::close(ends[1]);
    throw Failure(failures::kDeviceUnavailable, "printer open");
  }
  job_ = std::make_unique<Job>(Job{pid, ends[1]});
}

void SpoolerPrinterSink::write(std::string_view bytes) {
  beginJob();
  const std::string text = cp437ToUtf8Text(bytes);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(job_->input, text.data() + done, text.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    const bool broken = errno == EPIPE;
    const int number = reap(broken);
    throw Failure(broken ? number : failures::kDeviceIoError, "printer write");
  }
}

void SpoolerPrinterSink::endJob() {
  if (!job_) return;
  const int number = reap(false);
  if (number != 0) throw Failure(number, "printer close");
}

int SpoolerPrinterSink::reap(bool pipeBroken) {
  const Job job = *job_;
  job_.reset();
  ::close(job.input);
  int status = 0;
  while (::waitpid(job.pid, &status, 0) < 0) {
    if (errno != EINTR) return failures::kDeviceFault;
  }
  // A spooler that ends with an error has refused the job, whether or not
  // it had read all of it.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return failures::kDeviceTimeout;
  if (!WIFEXITED(status) || pipeBroken) return failures::kDeviceFault;
  return 0;
}

}  // namespace morfeta
