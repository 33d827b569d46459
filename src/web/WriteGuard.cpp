/*
 * Draws the token from the system's random source, and checks a write by Sec-Fetch-Site, then
 * Origin, then the token; the two headers are tested only when present, the token on every write.
 */
#include "web/WriteGuard.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "web/BasicLogin.h"

namespace morfeta {

WriteGuard::WriteGuard() {
  unsigned char bytes[32];
  std::size_t held = 0;
  // getrandom may be interrupted by a signal or give fewer bytes than asked, so the loop goes on
  // from those held.
  while (held < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + held, sizeof bytes - held, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("getrandom failed");
    held += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // The high half goes first: byte 0x3F becomes "3f", and 32 bytes make 64 digits.
  for (unsigned char byte : bytes) {
    token_ += kHex[byte >> 4];
    token_ += kHex[byte & 0xF];
  }
}

std::optional<std::string> WriteGuard::refusal(const httplib::Request& request,
                                               const std::string& ownOrigin) const {
  const std::string site = request.get_header_value("Sec-Fetch-Site");
  if (request.has_header("Sec-Fetch-Site") && site != "same-origin") {
    return "scrittura da un altro sito rifiutata (Sec-Fetch-Site: " + site + ")";
  }
  const std::string origin = request.get_header_value("Origin");
  if (request.has_header("Origin")) {
    if (origin == "null") {
      // Without Sec-Fetch-Site the string is empty, so a null Origin is refused here.
      if (site != "same-origin") return "scrittura da un'origine sconosciuta rifiutata";
    } else if (origin != ownOrigin) {
      return "scrittura da un altro sito rifiutata (Origin: " + origin + ")";
    }
  }
  const std::string given = request.get_param_value("token");
  if (given.empty() || !samePassword(given, token_)) {
    return "modulo scaduto o non di questo server: ricaricare la pagina";
  }
  return std::nullopt;
}

}  // namespace morfeta
