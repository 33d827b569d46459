#pragma once
#include <httplib.h>

#include <optional>
#include <string>

namespace morfeta {

// What keeps another site's page from writing through a browser that is
// logged in: a token of this run of the server in every form that writes,
// and the browser's word on where a request comes from.
class WriteGuard {
 public:
  // A fresh token of 32 random bytes, in hexadecimal.
  WriteGuard();
  explicit WriteGuard(std::string token) : token_(std::move(token)) {}

  const std::string& token() const { return token_; }
  // Why a write is refused (403), or nothing: a token missing or wrong; an
  // Origin that names another site than `ownOrigin` ("http://HOST:PORT");
  // a Sec-Fetch-Site other than same-origin. A form sent under
  // no-referrer may say Origin: null, accepted only with the token and
  // Sec-Fetch-Site: same-origin.
  std::optional<std::string> refusal(const httplib::Request& request,
                                     const std::string& ownOrigin) const;

 private:
  std::string token_;
};

}  // namespace morfeta
