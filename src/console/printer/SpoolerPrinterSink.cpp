#include "console/printer/SpoolerPrinterSink.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <thread>

#include "base/Cp437.h"
#include "base/Failure.h"

extern char** environ;

namespace morfeta {

struct SpoolerPrinterSink::Job {
  pid_t pid = -1;
  int input = -1;  // the spooler's standard input, ours without blocking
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

// Waits until `fd` takes more bytes; false when `patience` runs out first.
bool writable(int fd, std::chrono::milliseconds patience) {
  pollfd watched{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, static_cast<int>(patience.count()));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the write that follows tells what is wrong
  }
}

// The spooler's end within `patience`, or nothing when it is still running.
std::optional<int> exitWithin(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

SpoolerPrinterSink::SpoolerPrinterSink(std::vector<std::string> command,
                                       std::chrono::milliseconds patience)
    : command_(std::move(command)), patience_(patience) {
  // A spooler that dies must give a printer failure, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
}

SpoolerPrinterSink::~SpoolerPrinterSink() {
  if (job_) reap(Ending::Closed);
}

std::vector<std::string> SpoolerPrinterSink::defaultCommand() {
  return {"lp", "-s", "-t", "Morfeta"};
}

void SpoolerPrinterSink::beginJob() {
  if (job_) return;
  if (command_.empty()) throw Failure(failures::kDeviceUnavailable, "printer open");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Failure(failures::kTooManyFiles, "printer open");
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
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
    if (errno == EAGAIN) {
      if (writable(job_->input, patience_)) continue;
      throw Failure(reap(Ending::Stuck), "printer write");
    }
    if (errno == EPIPE) throw Failure(reap(Ending::PipeBroken), "printer write");
    reap(Ending::Closed);
    throw Failure(failures::kDeviceIoError, "printer write");
  }
}

void SpoolerPrinterSink::endJob() {
  if (!job_) return;
  const int number = reap(Ending::Closed);
  if (number != 0) throw Failure(number, "printer close");
}

int SpoolerPrinterSink::reap(Ending ending) {
  const Job job = *job_;
  job_.reset();
  ::close(job.input);
  std::optional<int> status =
      ending == Ending::Stuck ? std::nullopt : exitWithin(job.pid, patience_);
  if (!status) {
    // It answers no more: withdraw the job (lp cancels it on SIGTERM), and
    // if even that hangs, end it.
    ::kill(job.pid, SIGTERM);
    if (!exitWithin(job.pid, patience_)) {
      ::kill(job.pid, SIGKILL);
      int ignored = 0;
      while (::waitpid(job.pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }
    return failures::kDeviceTimeout;
  }
  // A spooler that ends with an error has refused the job, whether or not
  // it had read all of it.
  if (WIFEXITED(*status) && WEXITSTATUS(*status) != 0) return failures::kDeviceTimeout;
  if (!WIFEXITED(*status) || ending == Ending::PipeBroken) return failures::kDeviceFault;
  return 0;
}

}  // namespace morfeta
