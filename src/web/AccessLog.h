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

 private:
  std::FILE* stream_;
  std::mutex mutex_;
};

// `text` with every byte outside printable ASCII, and " and \, as %XX.
std::string terminalSafe(std::string_view text);

}  // namespace morfeta
