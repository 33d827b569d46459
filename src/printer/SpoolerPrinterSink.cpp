#include "printer/SpoolerPrinterSink.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "base/Cp437.h"
#include "base/Failure.h"

extern char** environ;

namespace morfeta {

struct SpoolerPrinterSink::Job {
  pid_t pid = -1;
  int input = -1;   // the spooler's standard input, ours without blocking
  int errors = -1;  // a file in memory that takes the spooler's standard error
  Deadline lastProgress;
};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a wait goes without looking whether the program must end.
constexpr milliseconds kSlice{100};
// How often a wait for the spooler's end looks at it.
constexpr milliseconds kExitPoll{5};
// How long a withdrawn spooler has to end before it is killed.
constexpr milliseconds kWithdrawGrace{250};
// Enough of the spooler's first line of complaint to tell the reason.
constexpr std::size_t kLongestMessage = 200;

// Starts the spooler with the job text on its standard input, its standard
// error into `errors`, and nothing else: no shell, no descriptors of ours,
// and a session of its own, so it has no terminal to write on or to take
// signals from. Gives 0 or the error of the start.
int spawnSpooler(const std::vector<std::string>& command, int input, int errors, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  std::vector<char*> arguments;
  for (const auto& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  const int error =
      posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// The job text as the spooler takes it: UTF-8, each code that does not move
// the paper as its glyph.
std::string printout(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char byte : bytes) {
    if (movesPaper(byte)) {
      out += byte;
    } else {
      appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    }
  }
  return out;
}

// The bytes the pipe holds that the spooler has not read yet.
int unreadBytes(int fd) {
  int count = 0;
  return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// The first line the spooler wrote on its standard error, without the
// spooler's own name in front of it ("lp: ").
std::string firstLine(int fd, const std::string& spooler) {
  char buffer[kLongestMessage];
  const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
  std::string line(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  line.erase(std::min(line.find_first_of("\r\n"), line.size()));
  if (line.starts_with(spooler + ": ")) line.erase(0, spooler.size() + 2);
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

int pollMilliseconds(Clock::duration left) {
  const auto slice = std::min<Clock::duration>(left, kSlice);
  return static_cast<int>(std::chrono::ceil<milliseconds>(slice).count());
}

}  // namespace

SpoolerPrinterSink::SpoolerPrinterSink(std::vector<std::string> command, milliseconds patience)
    : command_(std::move(command)), patience_(patience) {
  // A spooler that dies must give a printer failure, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
}

SpoolerPrinterSink::~SpoolerPrinterSink() { withdraw(); }

std::vector<std::string> SpoolerPrinterSink::defaultCommand() {
  return {"lp", "-s", "-t", "Morfeta"};
}

std::string SpoolerPrinterSink::spoolerName() const {
  return std::filesystem::path(command_.front()).filename().string();
}

void SpoolerPrinterSink::fail(int number, const char* site, const std::string& reason) {
  throw Failure(number, site, failureDetail(spoolerName(), reason));
}

void SpoolerPrinterSink::fail(int number, const char* site, int error) {
  throw Failure(number, site, failureDetail(spoolerName(), error));
}

void SpoolerPrinterSink::beginJob() {
  if (job_) return;
  if (command_.empty()) throw Failure(failures::kDeviceUnavailable, "printer open");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail(failures::kTooManyFiles, "printer open", errno);
  const int errors = ::memfd_create("spooler-errors", MFD_CLOEXEC);
  if (errors < 0) {
    const int error = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    fail(failures::kTooManyFiles, "printer open", error);
  }
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  pid_t pid = -1;
  const int error = spawnSpooler(command_, ends[0], errors, pid);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    ::close(errors);
    fail(failures::kDeviceUnavailable, "printer open", error);
  }
  job_ = std::make_unique<Job>(Job{pid, ends[1], errors, Clock::now()});
}

void SpoolerPrinterSink::write(std::string_view bytes) {
  beginJob();
  const std::string text = printout(bytes);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(job_->input, text.data() + done, text.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
      job_->lastProgress = Clock::now();
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN) {
      if (waitWritable(job_->lastProgress + patience_)) continue;
      reap(Ending::Stuck);
    }
    if (error == EPIPE) reap(Ending::PipeBroken);
    withdraw();
    fail(failures::kDeviceIoError, "printer write", error);
  }
}

void SpoolerPrinterSink::endJob() {
  if (job_) reap(Ending::Closed);
}

void SpoolerPrinterSink::checkInterruption() {
  if (!interruptionCheck_) return;
  try {
    interruptionCheck_();
  } catch (...) {
    withdraw();
    throw;
  }
}

// Until the pipe takes more bytes; false when `deadline` comes first. A
// signal (a resized window) does not make the wait start again.
bool SpoolerPrinterSink::waitWritable(Deadline deadline) {
  pollfd watched{job_->input, POLLOUT, 0};
  for (;;) {
    checkInterruption();
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    // Ready, or an error that the next write tells.
    if (::poll(&watched, 1, pollMilliseconds(left)) > 0) return true;
  }
}

// Until the spooler has read every byte the pipe holds, or has stopped
// reading it (its end of the pipe closed); false when it takes nothing for
// `patience`: a slow spooler that still reads is not stuck.
bool SpoolerPrinterSink::waitDrained() {
  pollfd watched{job_->input, 0, 0};  // only the closed end is reported
  int left = unreadBytes(job_->input);
  while (left > 0) {
    checkInterruption();
    const auto now = Clock::now();
    if (now - job_->lastProgress >= patience_) return false;
    if (::poll(&watched, 1, pollMilliseconds(job_->lastProgress + patience_ - now)) > 0) {
      return true;
    }
    const int still = unreadBytes(job_->input);
    if (still < left) job_->lastProgress = Clock::now();
    left = still;
  }
  return true;
}

// Until the spooler ends (its wait status in `status`); false when
// `deadline` comes first.
bool SpoolerPrinterSink::waitExit(Deadline deadline, int& status) {
  for (;;) {
    const pid_t ended = ::waitpid(job_->pid, &status, WNOHANG);
    if (ended == job_->pid) return true;
    if (ended < 0 && errno != EINTR) return false;
    checkInterruption();
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kExitPoll);
  }
}

void SpoolerPrinterSink::reap(Ending ending) {
  int status = 0;
  bool ended = false;
  if (ending != Ending::Stuck && (ending == Ending::PipeBroken || waitDrained())) {
    ::close(std::exchange(job_->input, -1));
    ended = waitExit(Clock::now() + patience_, status);
  }
  const char* site = ending == Ending::Closed ? "printer close" : "printer write";
  if (!ended) {
    // It answers no more: withdraw the job (lp cancels it on SIGTERM).
    withdraw();
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(patience_).count();
    fail(failures::kDeviceTimeout, site,
         "nessuna risposta per " + std::to_string(seconds) + " secondi");
  }
  const std::string message = firstLine(job_->errors, spoolerName());
  ::close(job_->errors);
  job_.reset();
  // A spooler that ends with an error has refused the job, whether or not
  // it had read all of it.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    fail(failures::kDeviceTimeout, site,
         message.empty() ? "stato d'uscita " + std::to_string(WEXITSTATUS(status)) : message);
  }
  if (!WIFEXITED(status)) {
    fail(failures::kDeviceFault, site,
         std::string("terminato dal segnale ") + strsignal(WTERMSIG(status)));
  }
  if (ending == Ending::PipeBroken) {
    fail(failures::kDeviceFault, site, "ha smesso di leggere il lavoro");
  }
}

void SpoolerPrinterSink::withdraw() noexcept {
  if (!job_) return;
  const Job job = *job_;
  job_.reset();
  if (job.input >= 0) ::close(job.input);
  ::close(job.errors);
  ::kill(job.pid, SIGTERM);
  const auto deadline = Clock::now() + kWithdrawGrace;
  int status = 0;
  while (::waitpid(job.pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(job.pid, SIGKILL);
      while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::this_thread::sleep_for(kExitPoll);
  }
}

}  // namespace morfeta
