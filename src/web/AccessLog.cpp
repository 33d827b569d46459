/*
 * Builds log lines and writes them to the stream. Requests go through line() and connection events
 * through note(); both stamp the time, escape the client's address and end in put(), which does
 * the writing.
 */
#include "web/AccessLog.h"

#include <ctime>

namespace morfeta {

std::string terminalSafe(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string safe;
  for (char c : text) {
    // Through unsigned char, bytes from 0x80 up stay positive, as the shifts and the table index
    // need: 0xC3 becomes %C3.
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

namespace {

std::string timeStamp() {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // If the time cannot be converted, the stamp stays empty and the line is still written.
  if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

}  // namespace

std::string AccessLog::line(const httplib::Request& request, const httplib::Response& response) {
  return timeStamp() + " " + terminalSafe(request.remote_addr) + " \"" +
         terminalSafe(request.method) + " " + terminalSafe(request.target) + "\" " +
         std::to_string(response.status) + " " + std::to_string(response.body.size()) + "\n";
}

void AccessLog::write(const httplib::Request& request, const httplib::Response& response) {
  put(line(request, response));
}

void AccessLog::note(const std::string& peer, std::string_view what) {
  put(timeStamp() + " " + terminalSafe(peer) + " " + std::string(what) + "\n");
}

void AccessLog::put(const std::string& text) {
  // Held over both the write and the flush, so lines from different threads do not mix.
  std::lock_guard lock(mutex_);
  // A log that cannot be written is no reason to stop serving.
  if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size()) std::fflush(stream_);
}

}  // namespace morfeta
