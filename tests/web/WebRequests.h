#pragma once
// Requests handed to the web view's handlers as the library would hand
// them, without a socket.
#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

#include "web/WebApp.h"

namespace morfeta::testing {

inline constexpr int kTestPort = 8080;

// The settings of a server on 127.0.0.1:8080 for the archive of `directory`.
inline WebSettings localSettings(const std::filesystem::path& directory) {
  WebSettings settings;
  settings.directory = directory;
  settings.address.host = "127.0.0.1";
  settings.address.port = kTestPort;
  return settings;
}

// A request for `target` ("/path?query"), its query decoded as the library
// decodes it, from 127.0.0.1 with Host 127.0.0.1:8080 unless `headers`
// say otherwise.
inline httplib::Request webRequest(
    const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers = {},
    const std::string& method = "GET") {
  httplib::Request request;
  request.method = method;
  request.target = target;
  request.version = "HTTP/1.1";
  request.remote_addr = "127.0.0.1";
  request.local_addr = "127.0.0.1";
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) {
    httplib::detail::parse_query_text(target.substr(question + 1), request.params);
  }
  bool hostGiven = false;
  for (const auto& [name, value] : headers) {
    request.headers.emplace(name, value);
    hostGiven = hostGiven || name == "Host";
  }
  if (!hostGiven) request.headers.emplace("Host", "127.0.0.1:" + std::to_string(kTestPort));
  return request;
}

inline httplib::Response answer(WebApp& app, const httplib::Request& request) {
  httplib::Response response;
  app.handle(request, response);
  return response;
}

inline httplib::Response get(WebApp& app, const std::string& target,
                             const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  return answer(app, webRequest(target, headers));
}

// A form sent by POST as a browser sends the program's own: `form` as the
// body, decoded into the parameters as the library decodes it, from the
// same origin unless `headers` say otherwise.
inline httplib::Response post(WebApp& app, const std::string& target, const std::string& form,
                              std::vector<std::pair<std::string, std::string>> headers = {
                                  {"Origin", "http://127.0.0.1:8080"},
                                  {"Sec-Fetch-Site", "same-origin"}}) {
  httplib::Request request = webRequest(target, headers, "POST");
  request.body = form;
  request.headers.emplace("Content-Type", "application/x-www-form-urlencoded");
  httplib::detail::parse_query_text(form, request.params);
  return answer(app, request);
}

}  // namespace morfeta::testing
