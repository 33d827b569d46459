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

ConnectionWatchdog::Watch::~Watch() { owner_.release(*this); }

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::adopt(int socket) {
  const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  auto watch = std::make_shared<Watch>(*this, copy, peerAddress(copy));
  watch->inode_ = inodeOf(copy);
  watches_.insert(watch.get());
  return watch;
}

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::watch(int socket) {
  std::lock_guard lock(mutex_);
  return adopt(socket);
}

std::shared_ptr<ConnectionWatchdog::Watch> ConnectionWatchdog::watchAccepted(int port,
                                                                             ino_t listening) {
  // Under the lock, so that a watch that ends meanwhile closes its copy
  // either before the search or after the new one is counted.
  std::lock_guard lock(mutex_);
  const auto socket = unknownConnection(port, [this, listening](ino_t inode) {
    return inode == listening ||
           std::any_of(watches_.begin(), watches_.end(),
                       [inode](const Watch* watch) { return watch->inode_ == inode; });
  });
  return socket ? adopt(*socket) : nullptr;
}

void ConnectionWatchdog::release(Watch& watch) {
  std::lock_guard lock(mutex_);
  watches_.erase(&watch);
  ::close(watch.copy_);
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
  const auto taken =
      step == ConnectionStep::Request ? bytesTaken(watch.copy_) : std::optional<std::uint64_t>();
  std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  watch.step_ = step;
  switch (step) {
    case ConnectionStep::Request:
      watch.deadline_ = now + limits_.slowest;
      watch.intakeStart_ = taken;
      break;
    case ConnectionStep::HeadRead:
      break;
    case ConnectionStep::Working:
      watch.deadline_.reset();
      break;
    case ConnectionStep::Answering:
      watch.deadline_ = now + limits_.slowest;
      break;
  }
  const Clock::time_point due = step == ConnectionStep::Request
                                    ? now + limits_.intakeCheck
                                    : watch.deadline_.value_or(Clock::time_point::max());
  if (due < plannedWake_) changed_.notify_all();
  return !watch.cut_;
}

void ConnectionWatchdog::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = Clock::time_point::max();
    std::vector<std::pair<std::string, ConnectionCut>> cuts;
    for (Watch* watch : watches_) {
      if (watch->cut_) continue;
      std::optional<ConnectionCut> cut;
      if (watch->deadline_ && now >= *watch->deadline_) {
        cut = watch->step_ == ConnectionStep::Answering ? ConnectionCut::SlowAnswer
                                                        : ConnectionCut::SlowRequest;
      } else if (watch->step_ == ConnectionStep::Request && watch->intakeStart_) {
        const auto taken = bytesTaken(watch->copy_);
        if (taken && *taken > *watch->intakeStart_ + limits_.longestIntake) {
          cut = ConnectionCut::LongHead;
        } else {
          wake = std::min(wake, now + limits_.intakeCheck);
        }
      }
      if (cut) {
        // The library's blocked read or write returns at once, and it
        // closes the connection as one the client ended.
        ::shutdown(watch->copy_, SHUT_RDWR);
        watch->cut_ = true;
        cuts.emplace_back(watch->peer_, *cut);
      } else if (watch->deadline_) {
        wake = std::min(wake, *watch->deadline_);
      }
    }
    if (!cuts.empty()) {
      // Told without the lock: a slow log must not hold the connections.
      plannedWake_ = Clock::time_point::min();
      lock.unlock();
      for (const auto& [peer, cut] : cuts) {
        if (report_) report_(peer, cut);
      }
      lock.lock();
      continue;
    }
    plannedWake_ = wake;
    if (wake == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, wake);
    }
  }
}

}  // namespace morfeta
