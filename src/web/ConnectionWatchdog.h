#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morfeta {

// Where a connection is in serving one request.
enum class ConnectionStep {
  Request,   // ready for a request: accepted, or the last answer sent
  HeadRead,  // its head read, its body (if any) still coming
  Working,   // the answer being made, which takes what it takes
  Answering  // the answer made, being written
};

// Why a connection was cut.
enum class ConnectionCut { SlowRequest, SlowAnswer, LongHead };

// Cuts the connections that take too long: a request not read whole
// within `slowest` of the connection being ready for it, an answer not
// written within `slowest` of being made, and a head that has brought in
// more than `longestIntake` bytes before it ends. The library's own
// timeouts are for each read and each write, so a client trickling a byte
// at a time would hold a connection for ever; this one thread looks at
// every connection instead, and shuts its socket down when it is due.
class ConnectionWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    std::chrono::milliseconds slowest;
    std::uint64_t longestIntake;
    // How often the connections are looked at: the most a head can grow
    // past its bound is what the server reads in this time.
    std::chrono::milliseconds intakeCheck;
  };
  using CutReport = std::function<void(const std::string& peer, ConnectionCut cut)>;

  class Watch;

  ConnectionWatchdog(Limits limits, CutReport report);
  ~ConnectionWatchdog();
  ConnectionWatchdog(const ConnectionWatchdog&) = delete;
  ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

  // Watches the connection on `socket` until the watch is dropped, through
  // a copy of the descriptor of its own, so that the number cannot come to
  // name another file while the library closes its own. Null when the
  // system gives no copy. The clock starts with serve().
  std::shared_ptr<Watch> watch(int socket);
  // Watches the connection last accepted on the local `port`, found as
  // the one socket there that no watch holds, other than the `listening`
  // one (its inode); null when there is none.
  std::shared_ptr<Watch> watchAccepted(int port, ino_t listening);

  // Marks the connection served on this thread as having reached `step`;
  // nothing on a thread that serves none. False when the connection has
  // been cut: what the library says of it after never reached the client.
  static bool reached(ConnectionStep step);

  // The connection of `watch` (null: none) is served on this thread while
  // the Serving lives, ready for its first request.
  class Serving {
   public:
    explicit Serving(Watch* watch);
    ~Serving();
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
  };

 private:
  bool move(Watch& watch, ConnectionStep step);
  std::optional<ConnectionCut> due(Watch& watch, Clock::time_point now);
  void run();
  std::shared_ptr<Watch> adopt(int socket);

  Limits limits_;
  CutReport report_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Held weakly: a watch ends with its connection, and the watchdog holds
  // it only while it looks at it, without the lock.
  std::vector<std::weak_ptr<Watch>> watches_;
  bool stopping_ = false;
  std::thread thread_;
};

class ConnectionWatchdog::Watch {
 public:
  Watch(ConnectionWatchdog& owner, int copy, ino_t inode, std::string peer)
      : owner_(owner), copy_(copy), inode_(inode), peer_(std::move(peer)) {}
  // Closes the copy: the last holder is the connection's thread, or the
  // watchdog looking at it as it ends.
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  friend class ConnectionWatchdog;
  static constexpr Clock::rep kNoDeadline = std::numeric_limits<Clock::rep>::max();
  static constexpr std::uint64_t kNoIntake = std::numeric_limits<std::uint64_t>::max();

  ConnectionWatchdog& owner_;
  const int copy_;
  const ino_t inode_;
  const std::string peer_;
  // Moved by the connection's thread without any lock, so that it never
  // waits for the watchdog nor for another connection; `moves_` counts
  // the moves, each told after its values, so that the watchdog can tell
  // a head's bytes from those of the body read after it.
  std::atomic<ConnectionStep> step_ = ConnectionStep::Working;
  std::atomic<Clock::rep> deadline_ = kNoDeadline;
  std::atomic<std::uint64_t> intakeStart_ = kNoIntake;
  std::atomic<std::uint64_t> moves_ = 0;
  std::atomic<bool> cut_ = false;
};

}  // namespace morfeta
