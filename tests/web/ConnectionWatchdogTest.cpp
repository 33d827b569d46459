// The watchdog's clock and its bound on what a head brings in, on real
// loopback connections with short limits; and the socket it finds for a
// connection just accepted.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Polling.h"
#include "web/ConnectionSocket.h"
#include "web/ConnectionWatchdog.h"
#include "web/LoopbackSockets.h"

namespace morfeta::testing {
namespace {

using namespace std::chrono_literals;
using Step = ConnectionStep;

// The time limit given to the watchdog, short so that waiting for a cut stays quick.
constexpr auto kSlowest = 300ms;
// An upper bound for things expected to happen; a passing test normally uses little of it.
constexpr auto kPatience = 5000ms;

// Holds a listener, one watchdog and the cuts it reports. Tests open a connection, have its server
// side watched and then announce steps through ConnectionWatchdog::reached, while the client side
// shows whether the connection was closed.
class Watchdog : public ::testing::Test {
 protected:
  struct Connection {
    FileHandle client;
    FileHandle server;
  };

  Connection connect() {
    // Both ends live in this one thread: the kernel completes the connection from the listener's
    // queue, so connecting first does not block.
    Connection connection{connectTo(listener_.port()), {}};
    connection.server = listener_.accept();
    return connection;
  }

  // The default bound of 1048576 bytes is far above what the clock tests send, so only the time
  // limit can cut there.
  ConnectionWatchdog& start(std::uint64_t longestIntake = 1 << 20) {
    watchdog_.emplace(ConnectionWatchdog::Limits{kSlowest, longestIntake, 2ms},
                      [this](const std::string& peer, ConnectionCut cut) {
                        // The lock lets the report arrive on another thread than the test's.
                        std::lock_guard lock(mutex_);
                        cuts_.emplace_back(peer, cut);
                      });
    return *watchdog_;
  }

  // The cuts reported, once there are `count` (the report follows the cut).
  std::vector<std::pair<std::string, ConnectionCut>> cuts(std::size_t count = 1) {
    // The result of the wait is not checked: after a timeout the list is returned as it is, and
    // the caller's comparison fails showing it. A count of 0 returns at once.
    eventually(
        [&] {
          std::lock_guard lock(mutex_);
          return cuts_.size() >= count;
        },
        kPatience, 1ms);
    std::lock_guard lock(mutex_);
    return cuts_;
  }

  // The server's side reads `size` bytes, as the library does.
  static void take(int socket, std::size_t size) {
    std::string bytes(size, '\0');
    // MSG_WAITALL waits for the full size, so the tests know exactly how much was read. A failure
    // here leaves only this helper; the calling test goes on.
    ASSERT_EQ(::recv(socket, bytes.data(), size, MSG_WAITALL), static_cast<ssize_t>(size));
  }

  Listener listener_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, ConnectionCut>> cuts_;
  // Declared last and so destroyed first, while the mutex and the list its callback uses still
  // exist.
  std::optional<ConnectionWatchdog> watchdog_;
};

TEST_F(Watchdog, CutsARequestNotReadWholeInTime) {
  ConnectionWatchdog& watchdog = start();
  Connection connection = connect();
  const auto watch = watchdog.watch(connection.server.get());
  ASSERT_TRUE(watch);
  // Taken before serving begins, so the time measured can't come out shorter than the limit
  // because of a late start.
  const auto ready = std::chrono::steady_clock::now();
  ConnectionWatchdog::Serving serving(watch.get());
  // The blank line that ends a head is left out, so the request stays unfinished.
  ASSERT_TRUE(sendAll(connection.client.get(), "GET / HTTP/1.1\r\n"));
  ASSERT_TRUE(closedWithin(connection.client.get(), kPatience));
  EXPECT_GE(std::chrono::steady_clock::now() - ready, kSlowest);
  EXPECT_EQ(cuts(), (std::vector<std::pair<std::string, ConnectionCut>>{
                        {"127.0.0.1", ConnectionCut::SlowRequest}}));
  // What the library says after the cut is not the client's.
  EXPECT_FALSE(ConnectionWatchdog::reached(Step::Answering));
}

TEST_F(Watchdog, MakingTheAnswerHasNoClockWritingItHasItsOwn) {
  ConnectionWatchdog& watchdog = start();
  Connection connection = connect();
  const auto watch = watchdog.watch(connection.server.get());
  ConnectionWatchdog::Serving serving(watch.get());
  EXPECT_TRUE(ConnectionWatchdog::reached(Step::HeadRead));
  EXPECT_TRUE(ConnectionWatchdog::reached(Step::Working));
  // 600 ms, twice the limit, pass in the Working step without a cut.
  EXPECT_FALSE(closedWithin(connection.client.get(), 2 * kSlowest));
  // Again read before the step is announced, so the lower bound below holds for the answer's own
  // clock.
  const auto answering = std::chrono::steady_clock::now();
  EXPECT_TRUE(ConnectionWatchdog::reached(Step::Answering));
  ASSERT_TRUE(closedWithin(connection.client.get(), kPatience));
  EXPECT_GE(std::chrono::steady_clock::now() - answering, kSlowest);
  EXPECT_EQ(cuts(), (std::vector<std::pair<std::string, ConnectionCut>>{
                        {"127.0.0.1", ConnectionCut::SlowAnswer}}));
}

TEST_F(Watchdog, RequestsOneAfterAnotherEachInTimeAreNotCut) {
  ConnectionWatchdog& watchdog = start();
  Connection connection = connect();
  const auto watch = watchdog.watch(connection.server.get());
  ConnectionWatchdog::Serving serving(watch.get());
  // Longer than the limit in all, each request well within it.
  for (int request = 0; request < 15; ++request) {
    // Each round sleeps 30 ms twice, about 60 ms, and 15 rounds make about 900 ms, three times the
    // limit of 300 ms. A clock not restarted for each request would cut on the way.
    std::this_thread::sleep_for(kSlowest / 10);
    ASSERT_TRUE(ConnectionWatchdog::reached(Step::Working));
    std::this_thread::sleep_for(kSlowest / 10);
    ASSERT_TRUE(ConnectionWatchdog::reached(Step::Answering));
    ASSERT_TRUE(ConnectionWatchdog::reached(Step::Request));
  }
  EXPECT_FALSE(closedWithin(connection.client.get(), 0ms));
  EXPECT_TRUE(cuts(0).empty());
  // The last step announced was Request, so the clock is running for a request that never comes,
  // and the connection is cut after all.
  EXPECT_TRUE(closedWithin(connection.client.get(), kPatience));
}

TEST_F(Watchdog, CutsAHeadOnceTheServerHasReadMoreThanItsBound) {
  // With a bound of 1000 bytes, the first read of 900 stays below it and the next 200 make 1100,
  // which is over.
  ConnectionWatchdog& watchdog = start(1000);
  Connection connection = connect();
  const auto watch = watchdog.watch(connection.server.get());
  {
    ConnectionWatchdog::Serving serving(watch.get());
    ASSERT_TRUE(sendAll(connection.client.get(), std::string(3000, 'a')));
    // Bytes the server has not read yet have cost it nothing.
    take(connection.server.get(), 900);
    // 100 ms is well under the time limit, so a cut in this wait would come from the bytes and not
    // from the clock.
    EXPECT_FALSE(closedWithin(connection.client.get(), 100ms));
    take(connection.server.get(), 200);
    ASSERT_TRUE(closedWithin(connection.client.get(), kPatience));
  }
  EXPECT_EQ(
      cuts(),
      (std::vector<std::pair<std::string, ConnectionCut>>{{"127.0.0.1", ConnectionCut::LongHead}}));

  // A body has a bound of its own; the count starts again with each request.
  Connection body = connect();
  const auto bodyWatch = watchdog.watch(body.server.get());
  ConnectionWatchdog::Serving serving(bodyWatch.get());
  ASSERT_TRUE(sendAll(body.client.get(), std::string(5000, 'b')));
  // A head of 800 bytes and a body of 2200 make 3000, three times the bound, yet no cut may
  // follow, as the head was reported read before the body was taken.
  take(body.server.get(), 800);
  ASSERT_TRUE(ConnectionWatchdog::reached(Step::HeadRead));
  take(body.server.get(), 2200);
  ASSERT_TRUE(ConnectionWatchdog::reached(Step::Working));
  ASSERT_TRUE(ConnectionWatchdog::reached(Step::Answering));
  ASSERT_TRUE(ConnectionWatchdog::reached(Step::Request));
  // These 900 bytes belong to the next request. Added to the 800 of the earlier head they would
  // make 1700 and be cut, so passing shows that the count began again.
  take(body.server.get(), 900);
  EXPECT_FALSE(closedWithin(body.client.get(), 100ms));
  // The one cut is that of the first connection.
  EXPECT_EQ(cuts(1).size(), 1u);
}

TEST_F(Watchdog, FindsTheConnectionJustAcceptedAsTheOneNoWatchHolds) {
  ConnectionWatchdog& watchdog = start();
  Connection first = connect();
  // The watch returned here is dropped at the end of the statement, so the connection has to be
  // watched again below.
  EXPECT_TRUE(watchdog.watchAccepted(listener_.port(), 0)) << "the only one";
  const auto firstWatch = watchdog.watch(first.server.get());
  EXPECT_FALSE(watchdog.watchAccepted(listener_.port(), 0)) << "none unwatched";
  Connection second = connect();
  const auto secondWatch = watchdog.watchAccepted(listener_.port(), 0);
  ASSERT_TRUE(secondWatch);
  {
    // Its clock runs, so the connection it found is cut; the first is not.
    ConnectionWatchdog::Serving serving(secondWatch.get());
    EXPECT_TRUE(closedWithin(second.client.get(), kPatience));
  }
  // The first connection has a watch but is not being served, so no clock runs for it.
  EXPECT_FALSE(closedWithin(first.client.get(), 0ms));
  Connection third = connect();
  Connection fourth = connect();
  // With two candidates the accepted one can't be told apart, so the result is empty.
  EXPECT_FALSE(watchdog.watchAccepted(listener_.port(), 0)) << "two unwatched";
  EXPECT_FALSE(watchdog.watchAccepted(listener_.port() + 1, 0)) << "another port";
}

TEST(ConnectionSocket, BytesTakenAreThoseReadNotThoseWaiting) {
  Listener listener;
  FileHandle client = connectTo(listener.port());
  FileHandle server = listener.accept();
  ASSERT_TRUE(sendAll(client.get(), std::string(3000, 'x')));
  std::string bytes(1000, '\0');
  ASSERT_EQ(::recv(server.get(), bytes.data(), bytes.size(), MSG_WAITALL), 1000);
  // Of 3000 bytes sent, 1000 were read and 2000 still wait; only the 1000 may count.
  EXPECT_TRUE(eventually([&] { return bytesTaken(server.get()) == 1000u; }, 5000ms));
  EXPECT_EQ(peerAddress(server.get()), "127.0.0.1");
  // A descriptor that is not a socket gives an empty result rather than a count of 0.
  EXPECT_FALSE(bytesTaken(-1));
}

}  // namespace
}  // namespace morfeta::testing
