#pragma once
#include <httplib.h>
#include <sys/types.h>

#include <functional>
#include <memory>

#include "web/ConnectionPool.h"
#include "web/ConnectionWatchdog.h"

namespace morfeta {

// The library's queue of accepted connections, each handed to the
// watchdog before a thread of the pool serves it. The library gives the
// queue only the work to do, not its socket; but it hands it over on the
// listening thread right after the accept, so the socket is the one on the
// listening port that no watch holds yet.
class WatchedConnections : public httplib::TaskQueue {
 public:
  WatchedConnections(std::unique_ptr<ConnectionPool> pool, ConnectionWatchdog& watchdog, int port,
                     ino_t listening)
      : pool_(std::move(pool)), watchdog_(watchdog), port_(port), listening_(listening) {}

  void enqueue(std::function<void()> connection) override;
  void shutdown() override { pool_->shutdown(); }

 private:
  std::unique_ptr<ConnectionPool> pool_;
  ConnectionWatchdog& watchdog_;
  int port_;
  ino_t listening_;
};

}  // namespace morfeta
