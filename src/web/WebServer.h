#pragma once
#include <httplib.h>
#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "web/AccessLog.h"
#include "web/ConnectionWatchdog.h"
#include "web/WebApp.h"

namespace morfeta {

// The web view on a socket: the library's server (TLS with a certificate)
// bound by its limits, every request handed to one WebApp, and a line of
// the access log for each (and for each connection cut) when `log` is
// given.
class WebServer {
 public:
  static constexpr std::size_t kConnections = 64;
  static constexpr std::size_t kLongestBody = 64 * 1024;
  static constexpr int kSlowClientSeconds = 10;
  // What the library and TLS take in past the end of a head before it is
  // parsed: the library reads 4 KiB at a time, TLS a record of up to 16 KiB
  // after a handshake of a few.
  static constexpr std::size_t kReadAhead = 24 * 1024;
  static constexpr int kIdleSeconds = 5;
  static constexpr int kFinishingSeconds = 5;

  WebServer(WebSettings settings, const std::string& certificate, const std::string& key,
            std::FILE* log);
  // Binds the listening socket (port 0: a free one) and returns the address
  // to open; a ServeRefusal naming the address when it cannot.
  std::string bind();
  // Serves until stop(); false when the library could not listen.
  bool listen();
  void stop();

 private:
  void cut(const std::string& peer, ConnectionCut cut);

  // Before the server, so that it outlives the connections it watches.
  std::unique_ptr<ConnectionWatchdog> watchdog_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<WebApp> app_;
  std::unique_ptr<AccessLog> log_;
  std::atomic<bool> listenEnded_ = false;
  // The inode of the listening socket, so that the watchdog knows it from
  // the connections.
  std::atomic<ino_t> listening_ = 0;
  std::atomic<int> listeningSocket_ = -1;
};

}  // namespace morfeta
