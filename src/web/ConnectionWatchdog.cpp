#include "web/ConnectionWatchdog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "web/ConnectionSocket.h"

namespace morfeta {
namespace {

// The connection the library serves on this thread: set for the whole of
// its life, so that the handlers and the logger, which the library calls
// on that thread without the socket, can move its clock.
thread_local ConnectionWatchdog::Watch* servedHere = nullptr;

}  // namespace

ConnectionWatchdog::ConnectionWatchdog(Limits limits, CutReport report)
    : limits_(limits), report_(std::move(report)) {
  thread_ = std::thread([this] { run(); });
}

ConnectionWatchdog::~ConnectionWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

ConnectionWatchdog::Watch::~Watch() { ::close(copy_); }

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::adopt(int socket) {
  const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  auto watch = std::make_shared<Watch>(*this, copy, inodeOf(copy), peerAddress(copy));
  watches_.push_back(watch);
  changed_.notify_all();
  return watch;
}

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::watch(int socket) {
  std::lock_guard lock(mutex_);
  return adopt(socket);
}

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::watchAccepted(int port,
                                                                             ino_t listening) {
  // Under the lock, so that the new watch is counted before the next
  // search; a watch that ends meanwhile has closed its copy, or is known.
  std::lock_guard lock(mutex_);
  const auto socket = unknownConnection(port, [this, listening](ino_t inode) {
    return inode == listening ||
           std::any_of(watches_.begin(), watches_.end(), [inode](const std::weak_ptr<Watch>& held) {
             const auto watch = held.lock();
             return watch && watch->inode_ == inode;
           });
  });
  return socket ? adopt(*socket) : nullptr;
}

ConnectionWatchdog::Serving::Serving(Watch* watch) {
  servedHere = watch;
  reached(ConnectionStep::Request);
}

ConnectionWatchdog::Serving::~Serving() { servedHere = nullptr; }

bool ConnectionWatchdog::reached(ConnectionStep step) {
  return servedHere == nullptr || servedHere->owner_.move(*servedHere, step);
}

bool ConnectionWatchdog::move(Watch& watch, ConnectionStep step) {
  const Clock::rep later = (Clock::now() + limits_.slowest).time_since_epoch().count();
  switch (step) {
    case ConnectionStep::Request:
      watch.intakeStart_ = bytesTaken(watch.copy_).value_or(Watch::kNoIntake);
      watch.deadline_ = later;
      break;
    case ConnectionStep::HeadRead:
      break;
    case ConnectionStep::Working:
      watch.deadline_ = Watch::kNoDeadline;
      break;
    case ConnectionStep::Answering:
      watch.deadline_ = later;
      break;
  }
  watch.step_ = step;
  ++watch.moves_;
  return !watch.cut_;
}

std::optional<ConnectionCut> ConnectionWatchdog::due(Watch& watch, Clock::time_point now) {
  if (watch.cut_) return std::nullopt;
  const std::uint64_t moves = watch.moves_;
  const ConnectionStep step = watch.step_;
  const Clock::rep deadline = watch.deadline_;
  const std::uint64_t intakeStart = watch.intakeStart_;
  std::optional<ConnectionCut> cut;
  if (deadline != Watch::kNoDeadline && now.time_since_epoch().count() >= deadline) {
    cut =
        step == ConnectionStep::Answering ? ConnectionCut::SlowAnswer : ConnectionCut::SlowRequest;
  } else if (step == ConnectionStep::Request && intakeStart != Watch::kNoIntake) {
    const auto taken = bytesTaken(watch.copy_);
    // With no move since the values were read, every byte counted was
    // read for the head: the body is read only after the move past it.
    if (taken && *taken > intakeStart + limits_.longestIntake && watch.moves_ == moves) {
      cut = ConnectionCut::LongHead;
    }
  }
  if (cut) {
    // Marked before the shutdown, which the library's blocked read or
    // write sees at once: what it says of the request after is not logged.
    watch.cut_ = true;
    ::shutdown(watch.copy_, SHUT_RDWR);
  }
  return cut;
}

void ConnectionWatchdog::run() {
  std::unique_lock lock(mutex_);
  std::vector<std::shared_ptr<Watch>> looked;
  while (!stopping_) {
    std::erase_if(watches_, [](const std::weak_ptr<Watch>& held) { return held.expired(); });
    if (watches_.empty()) {
      changed_.wait(lock);
      continue;
    }
    for (const std::weak_ptr<Watch>& held : watches_) {
      if (auto watch = held.lock()) looked.push_back(std::move(watch));
    }
    // Looked at without the lock, so that neither an accept nor the end of
    // a connection waits for the system's answers about the others.
    lock.unlock();
    const Clock::time_point now = Clock::now();
    for (const std::shared_ptr<Watch>& watch : looked) {
      if (const auto cut = due(*watch, now); cut && report_) report_(watch->peer_, *cut);
    }
    looked.clear();
    lock.lock();
    // Looking every few milliseconds while there is a connection costs
    // less than having each request wake the watchdog.
    changed_.wait_until(lock, now + limits_.intakeCheck, [this] { return stopping_; });
  }
}

}  // namespace morfeta
