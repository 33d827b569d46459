/*
 * Takes the watch in the lambda's capture, on the calling thread, so it exists before a pool
 * thread serves the connection.
 */
#include "web/WatchedConnections.h"

#include <utility>

namespace morfeta {

void WatchedConnections::enqueue(std::function<void()> connection) {
  pool_->enqueue(
      [watch = watchdog_.watchAccepted(port_, listening_), connection = std::move(connection)] {
        ConnectionWatchdog::Serving serving(watch.get());
        connection();
      });
}

}  // namespace morfeta
