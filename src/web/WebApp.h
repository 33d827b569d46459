#pragma once
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/BasicLogin.h"
#include "web/FoundPageCache.h"
#include "web/ListenAddress.h"
#include "web/NoteWriter.h"
#include "web/WriteGuard.h"

namespace morfeta {

// What the server was started with, the port as bound.
struct WebSettings {
  std::filesystem::path directory = ".";
  ListenAddress address;
  std::vector<std::string> hostNames;  // --host
  std::optional<std::string> password;
  bool allowWrite = false;
  bool tls = false;
};

// Every request of the web view, without a socket: the checks that come
// before any page (the head's size, the Host, a banned address, the login),
// the headers every answer carries, then the page or the JSON answer.
class WebApp {
 public:
  using Clock = LoginGuard::Clock;
  static constexpr std::size_t kLongestHead = 8 * 1024;

  // With allowWrite the archive is opened for writing and held: Failure
  // 70 when another program holds it.
  explicit WebApp(WebSettings settings);

  void handle(const httplib::Request& request, httplib::Response& response);
  // For tests: what handle() takes as the time now.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
  const WebSettings& settings() const { return settings_; }
  // The port the system picked for port 0, before the first request.
  void boundTo(int port) { settings_.address.port = port; }

 private:
  bool admitted(const httplib::Request& request, httplib::Response& response);
  bool hostAllowed(const httplib::Request& request) const;
  void route(const httplib::Request& request, httplib::Response& response);

  WebSettings settings_;
  LoginGuard logins_;
  WriteGuard writeGuard_;
  std::unique_ptr<NoteWriter> writer_;
  FoundPageCache pages_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

}  // namespace morfeta
