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
  auto watch = std::make_shared<Watch>(*this, copy, inodeOf(copy), peerAddress(copy));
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
  const Clock::time_point now = Clock::now();
  const Clock::rep later = (now + limits_.slowest).time_since_epoch().count();
  {
    std::lock_guard lock(watch.mutex_);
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
    if (watch.cut_) return false;
  }
  if (step == ConnectionStep::Request) {
    wakeBy(now + limits_.intakeCheck);
  } else if (step != ConnectionStep::Working) {
    wakeBy(now + limits_.slowest);
  }
  return true;
}

void ConnectionWatchdog::wakeBy(Clock::time_point due) {
  // Under the lock, so that the watchdog is either waiting, and woken, or
  // looking, and sees the change; rare, as it looks every few milliseconds
  // while a request is being read.
  if (due.time_since_epoch().count() >= plannedWake_) return;
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

std::optional<ConnectionCut> ConnectionWatchdog::due(Watch& watch, Clock::time_point now,
                                                     Clock::time_point& wake) {
  // Under the connection's lock: a head's bytes are counted while it is
  // still a head, never together with a body read after it.
  std::lock_guard lock(watch.mutex_);
  if (watch.cut_) return std::nullopt;
  std::optional<ConnectionCut> cut;
  if (watch.deadline_ != Watch::kNoDeadline && now.time_since_epoch().count() >= watch.deadline_) {
    cut = watch.step_ == ConnectionStep::Answering ? ConnectionCut::SlowAnswer
                                                   : ConnectionCut::SlowRequest;
  } else if (watch.step_ == ConnectionStep::Request && watch.intakeStart_ != Watch::kNoIntake) {
    const auto taken = bytesTaken(watch.copy_);
    if (taken && *taken > watch.intakeStart_ + limits_.longestIntake) {
      cut = ConnectionCut::LongHead;
    } else {
      wake = std::min(wake, now + limits_.intakeCheck);
    }
  }
  if (cut) {
    // The library's blocked read or write returns at once, and it closes
    // the connection as one the client ended.
    ::shutdown(watch.copy_, SHUT_RDWR);
    watch.cut_ = true;
  } else if (watch.deadline_ != Watch::kNoDeadline) {
    wake = std::min(wake, Clock::time_point(Clock::duration(watch.deadline_)));
  }
  return cut;
}

void ConnectionWatchdog::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    plannedWake_ = std::numeric_limits<Clock::rep>::min();
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = Clock::time_point::max();
    std::vector<std::pair<std::string, ConnectionCut>> cuts;
    for (Watch* watch : watches_) {
      if (const auto cut = due(*watch, now, wake)) cuts.emplace_back(watch->peer_, *cut);
    }
    if (!cuts.empty()) {
      // Told without the lock: a slow log must not hold the connections.
      lock.unlock();
      for (const auto& [peer, cut] : cuts) {
        if (report_) report_(peer, cut);
      }
      lock.lock();
      continue;
    }
    plannedWake_ = wake.time_since_epoch().count();
    if (wake == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, wake);
    }
  }
}

}  // namespace morfeta
