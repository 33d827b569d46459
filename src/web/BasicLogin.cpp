/*
 * Reads the password out of an HTTP Basic header, compares it with the expected one, and keeps
 * count of wrong passwords per address. basicPassword yields nothing as soon as the scheme, the
 * base64 or the colon is missing. LoginGuard keeps its records in one map under one mutex; the
 * caller supplies the time to both of its public methods.
 */
#include "web/BasicLogin.h"

#include <algorithm>
#include <cctype>

namespace morfeta {
namespace {

// The value of a base64 digit, or -1.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Padding is optional. For "TWE=" the digits 19, 22 and 4 bring 18 bits: two bytes, "Ma", come out
// and the 2 bits left over are dropped.
std::optional<std::string> base64Decoded(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (char c : text) {
    const int digit = base64Digit(c);
    if (digit < 0) return std::nullopt;
    // Older bits fall off the top of the unsigned value harmlessly, as at most 12 are still
    // needed.
    bits = (bits << 6) | static_cast<unsigned>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::string> basicPassword(std::string_view authorization) {
  constexpr std::string_view kScheme = "Basic ";
  if (authorization.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), authorization.begin(),
                  [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
    return std::nullopt;
  }
  std::string_view encoded = authorization.substr(kScheme.size());
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  const auto credentials = base64Decoded(encoded);
  if (!credentials) return std::nullopt;
  const auto colon = credentials->find(':');
  if (colon == std::string::npos) return std::nullopt;
  // Cut at the first colon, so the password may itself contain colons.
  return credentials->substr(colon + 1);
}

bool samePassword(std::string_view given, std::string_view expected) {
  // The size must count by itself: the loop repeats `expected`, so "abab" against "ab" would
  // otherwise agree.
  unsigned difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // An empty `expected` is handled apart, since a modulo by zero is undefined.
    const char other = expected.empty() ? '\0' : expected[i % expected.size()];
    difference |= static_cast<unsigned char>(given[i] ^ other);
  }
  return difference == 0;
}

bool LoginGuard::banned(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto found = records_.find(address);
  return found != records_.end() && found->second.bannedUntil > now;
}

void LoginGuard::wrongPassword(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Room is made only for a new address; one already tracked never pushes another out.
  if (records_.size() >= kAddressesTracked && !records_.contains(address)) forgetQuietest();
  Record& record = records_[address];
  record.last = now;
  if (++record.wrong >= kTries) {
    record.bannedUntil = now + kBan;
    // The count starts afresh, so once the ban is over it again takes kTries wrong passwords to
    // renew it.
    record.wrong = 0;
  }
}

// Called with mutex_ held and records_ not empty.
void LoginGuard::forgetQuietest() {
  // A banned address is kept while its ban lasts, so that a flood of other
  // addresses cannot lift it.
  auto quietest = records_.end();
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->second.bannedUntil > it->second.last) continue;
    if (quietest == records_.end() || it->second.last < quietest->second.last) quietest = it;
  }
  // When every record was passed over, the first in address order goes, which keeps the map
  // bounded.
  if (quietest == records_.end()) quietest = records_.begin();
  records_.erase(quietest);
}

}  // namespace morfeta
