#pragma once
#include <httplib.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace morfeta {

// One line a request on a stream (the standard error): the time in UTC,
// the client's address, the method and the address asked for, the status
// and the size of the answer. What the request brings is written with
// every byte outside printable ASCII (and " and \) as %XX, so that no
// request can move the terminal's cursor or forge a line.
class AccessLog {
 public:
  explicit AccessLog(std::FILE* stream) : stream_(stream) {}
  void write(const httplib::Request& request, const httplib::Response& response);
  static std::string line(const httplib::Request& request, const httplib::Response& response);
  // A line about a connection rather than a request: the time, the
  // client's address and `what` happened to it.
  void note(const std::string& peer, std::string_view what);

 private:
  void put(const std::string& text);

  std::FILE* stream_;
  std::mutex mutex_;
};

// `text` with every byte outside printable ASCII, and " and \, as %XX.
std::string terminalSafe(std::string_view text);

}  // namespace morfeta
