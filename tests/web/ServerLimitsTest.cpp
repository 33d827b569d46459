// The server's bounds on its clients, on the real process: a request must
// come whole within 10 s, an answer be read within 10 s, a head stop at
// 8 KiB before the server has kept much of it, and 64 connections at once.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ArchiveFiles.h"
#include "support/SanitizedBuild.h"
#include "support/ScratchDirectory.h"
#include "web/LoopbackSockets.h"
#include "web/ServerProcess.h"

namespace morfeta::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The status of the next answer on a kept connection, its body read past;
// none when the connection ends first.
std::optional<int> answerStatus(int socket) {
  std::string got;
  std::size_t headEnd = std::string::npos;
  std::size_t wanted = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = got.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const auto length = got.find("Content-Length: ");
        wanted = headEnd + 4 + (length < headEnd ? std::stoul(got.substr(length + 16)) : 0);
      }
    }
    if (headEnd != std::string::npos && got.size() >= wanted) break;
    char bytes[4096];
    const ssize_t read = ::recv(socket, bytes, sizeof bytes, 0);
    if (read <= 0) return std::nullopt;
    got.append(bytes, static_cast<std::size_t>(read));
  }
  return std::stoi(got.substr(got.find(' ') + 1, 3));
}

// The most memory the process has held, in KiB.
long peakMemory(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

class ServerLimits : public ::testing::Test {
 protected:
  ServerLimits()
      : server_(
            {(writeArchive(scratch_, {"UNO", "DUE"}), scratch_.path().string()), "--serve", "0"}) {}

  std::string request(const std::string& target) const {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port()) +
           "\r\n\r\n";
  }

  // As many connections as the server has threads, each answered once and
  // kept open, so that each holds its thread.
  std::vector<FileHandle> holdEveryThread() const {
    std::vector<FileHandle> held;
    for (int k = 0; k < 64; ++k) {
      held.push_back(connectTo(server_.port()));
      EXPECT_TRUE(sendAll(held.back().get(), request("/api/nota/2")));
      EXPECT_EQ(answerStatus(held.back().get()), 200) << k;
    }
    return held;
  }

  ScratchDirectory scratch_;
  ServerProcess server_;
};

TEST_F(ServerLimits, ATricklingClientIsCutAfterTenSecondsAKeptConnectionIsNot) {
  ASSERT_TRUE(server_.running()) << server_.err();
  // Many quick requests on one connection, over more than 10 s in all.
  std::thread kept([&] {
    FileHandle connection = connectTo(server_.port());
    const auto start = Clock::now();
    int answered = 0;
    while (Clock::now() - start < 12s) {
      ASSERT_TRUE(sendAll(connection.get(), request("/api/nota/1")));
      ASSERT_EQ(answerStatus(connection.get()), 200) << "after " << answered << " answers";
      ++answered;
      std::this_thread::sleep_for(500ms);
    }
  });
  // A byte a second: each read of the library's comes well within its own
  // timeout, the request never ends.
  const auto start = Clock::now();
  FileHandle trickling = connectTo(server_.port());
  ASSERT_TRUE(sendAll(trickling.get(), "GET / HTTP/1.1\r\nX-Lenta: "));
  bool cut = false;
  while (!cut && Clock::now() - start < 20s) {
    cut = !sendAll(trickling.get(), "a") || closedWithin(trickling.get(), 1s);
  }
  const auto took = Clock::now() - start;
  kept.join();
  EXPECT_TRUE(cut);
  EXPECT_GE(took, 10s);
  EXPECT_LT(took, 15s);
  EXPECT_EQ(server_.stop(SIGTERM), 0) << server_.err();
  const std::string log = server_.err();
  EXPECT_NE(log.find(" 127.0.0.1 connessione chiusa: richiesta non completa in 10 s\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("\"GET /\""), std::string::npos) << "the cut request is not logged again";
}

TEST_F(ServerLimits, AHeadOfManyShortLinesIsRefusedOrCutBeforeItCostsMemory) {
  ASSERT_TRUE(server_.running()) << server_.err();
  std::string lines;
  for (int k = 0; k < 2048; ++k) lines += "a:b\r\n";
  const std::string start =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port()) + "\r\n";

  // Just over the bound: read whole, and refused.
  FileHandle over = connectTo(server_.port());
  ASSERT_TRUE(sendAll(over.get(), start + lines + "\r\n"));
  EXPECT_EQ(answerStatus(over.get()), 431);

  // Far over it, as fast as the server reads: cut, having cost little.
  const long before = peakMemory(server_.pid());
  FileHandle flood = connectTo(server_.port());
  ASSERT_TRUE(sendAll(flood.get(), start));
  bool cut = false;
  for (int sent = 0; !cut && sent < 800; ++sent) cut = !sendAll(flood.get(), lines);
  EXPECT_TRUE(cut || closedWithin(flood.get(), 5s));
  const long after = peakMemory(server_.pid());
  if (!kSanitized) {
    EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
  }
  // Kept connections would hold the server's end for their idle time.
  over.reset();
  EXPECT_EQ(server_.stop(SIGTERM), 0) << server_.err();
  const std::string log = server_.err();
  EXPECT_NE(log.find(" 127.0.0.1 connessione chiusa: intestazione oltre 8 KiB\n"),
            std::string::npos)
      << log;
}

TEST_F(ServerLimits, SixtyFourConnectionsAtOnceTheNextWaitsForOneToEnd) {
  ASSERT_TRUE(server_.running()) << server_.err();
  std::vector<FileHandle> held = holdEveryThread();
  ASSERT_FALSE(::testing::Test::HasFailure());
  FileHandle next = connectTo(server_.port());
  ASSERT_TRUE(sendAll(next.get(), request("/api/nota/1")));
  pollfd answered{next.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&answered, 1, 300), 0);
  held.pop_back();
  EXPECT_EQ(answerStatus(next.get()), 200);
  held.clear();
  next.reset();
  EXPECT_EQ(server_.stop(SIGTERM), 0) << server_.err();
}

TEST_F(ServerLimits, ClientsConnectingWhileEveryThreadIsBusyAreQueuedNotDropped) {
  ASSERT_TRUE(server_.running()) << server_.err();
  std::vector<FileHandle> held = holdEveryThread();
  ASSERT_FALSE(::testing::Test::HasFailure());
  // No thread takes these, so they wait in the listening socket's queue; a
  // connection the queue has no room for is dropped by the system, and its
  // connect is tried again only a second later.
  std::vector<FileHandle> waiting;
  for (int k = 0; k < 24; ++k) {
    waiting.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in address = loopback(server_.port());
    ::connect(waiting.back().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  for (std::size_t k = 0; k < waiting.size(); ++k) {
    pollfd connected{waiting[k].get(), POLLOUT, 0};
    EXPECT_EQ(::poll(&connected, 1, 500), 1) << "connection " << k << " not queued";
  }
  waiting.clear();
  held.clear();
  EXPECT_EQ(server_.stop(SIGTERM), 0) << server_.err();
}

}  // namespace
}  // namespace morfeta::testing
