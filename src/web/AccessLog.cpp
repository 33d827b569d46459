#include "web/AccessLog.h"

#include <ctime>

namespace morfeta {

std::string terminalSafe(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string safe;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7E || c == '"' || c == '\\') {
      safe += '%';
      safe += kHex[code >> 4];
      safe += kHex[code & 0xF];
    } else {
      safe += c;
    }
  }
  return safe;
}

std::string AccessLog::line(const httplib::Request& request, const httplib::Response& response) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(stamp) + " " + terminalSafe(request.remote_addr) + " \"" +
         terminalSafe(request.method) + " " + terminalSafe(request.target) + "\" " +
         std::to_string(response.status) + " " + std::to_string(response.body.size()) + "\n";
}

void AccessLog::write(const httplib::Request& request, const httplib::Response& response) {
  const std::string text = line(request, response);
  std::lock_guard lock(mutex_);
  // A log that cannot be written is no reason to stop serving.
  if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size()) std::fflush(stream_);
}

}  // namespace morfeta
