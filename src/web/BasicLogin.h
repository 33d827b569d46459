#pragma once
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace morfeta {

// The password of an HTTP Basic "Authorization" header ("Basic " and the
// base64 of "user:password"; any user name), or nothing when the header is
// of another kind or malformed.
std::optional<std::string> basicPassword(std::string_view authorization);

// Whether two passwords are the same, in a time that does not tell how
// much of them agreed.
bool samePassword(std::string_view given, std::string_view expected);

// Addresses that gave a wrong password too often: after kTries wrong ones
// an address is refused for kBan, the right password included. Safe to
// use from several threads. The addresses tracked are bounded: past the
// bound the quietest are forgotten first.
class LoginGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTries = 5;
  static constexpr std::chrono::minutes kBan{10};

  bool banned(const std::string& address, Clock::time_point now);
  void wrongPassword(const std::string& address, Clock::time_point now);

 private:
  static constexpr std::size_t kAddressesTracked = 4096;
  struct Record {
    int wrong = 0;
    Clock::time_point last;
    Clock::time_point bannedUntil;
  };
  void forgetQuietest();

  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace morfeta
