/*
 * Takes a request through fixed stages: the headers, the admission, the fixed assets, then an
 * archive opened for this request alone and a route picked by method and path. A stage that
 * refuses fills the response itself and ends the work, so nothing after it runs. The writer is
 * made only when writing is allowed, and its presence is what the routing tests before any write.
 */
#include "web/WebApp.h"

#include <algorithm>
#include <cctype>

#include "archive/SystemFailure.h"
#include "base/Blanks.h"
#include "base/Cp437.h"
#include "base/Failure.h"
#include "web/PageLayout.h"
#include "web/ReadRoutes.h"
#include "web/WebAnswers.h"
#include "web/WriteRoutes.h"

namespace morfeta {
namespace {

constexpr const char* kNoName = "Morfeta";

// Counts the head's bytes from its parsed parts: 4 for the request line's two spaces and CRLF, and
// 4 for each header's colon, space and CRLF. "GET / HTTP/1.1" gives 3 + 1 + 8 + 4 = 16.
std::size_t headSize(const httplib::Request& request) {
  std::size_t size = request.method.size() + request.target.size() + request.version.size() + 4;
  for (const auto& [name, value] : request.headers) size += name.size() + value.size() + 4;
  return size;
}

// tolower is undefined for a negative char, hence the cast to unsigned char first.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Under this policy browsers run no inline script and apply no inline style, so pages must take
// both from /morfeta.js and /stile.css.
void setSecurityHeaders(httplib::Response& response) {
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                      "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("X-Frame-Options", "DENY");
  response.set_header("Cache-Control", "no-store");
}

}  // namespace

// The body reads settings_, since the parameter has already been moved from.
WebApp::WebApp(WebSettings settings) : settings_(std::move(settings)) {
  if (settings_.allowWrite) writer_ = std::make_unique<NoteWriter>(settings_.directory);
}

bool WebApp::hostAllowed(const httplib::Request& request) const {
  const std::string host = lowered(request.get_header_value("Host"));
  const int port = settings_.address.port;
  const int schemePort = settings_.tls ? 443 : 80;
  // A name without a port passes only on the scheme's own port, which browsers leave out of Host:
  // "localhost" is enough with TLS on 443, but not on 8443. The last case takes off the brackets,
  // so that [::1] matches the name ::1.
  const auto names = [&](const std::string& name) {
    return host == lowered(hostAndPort(name, port)) ||
           (port == schemePort && host == lowered(name)) ||
           (port == schemePort && host.size() > 2 && host.front() == '[' && host.back() == ']' &&
            host.substr(1, host.size() - 2) == lowered(name));
  };
  if (names(settings_.address.host) || names("localhost")) return true;
  // The address the connection came in on, for a server on every address:
  // an address in digits, never a name that a stranger's page could make
  // resolve here.
  if (!request.local_addr.empty() && names(request.local_addr)) return true;
  return std::any_of(settings_.hostNames.begin(), settings_.hostNames.end(), names);
}

bool WebApp::admitted(const httplib::Request& request, httplib::Response& response) {
  if (headSize(request) > kLongestHead) {
    answerRefusal(request, response, 431, kNoName, "richiesta troppo lunga");
    return false;
  }
  if (!hostAllowed(request)) {
    answerRefusal(request, response, 403, kNoName, "nome dell'archivio non riconosciuto (Host)");
    return false;
  }
  // The ban is tested before the password, so a banned address is refused even with the right one,
  // and that attempt is not counted.
  if (!settings_.password) return true;
  const Clock::time_point now = now_();
  if (logins_.banned(request.remote_addr, now)) {
    answerRefusal(request, response, 429, kNoName, "troppe password errate: riprova più tardi");
    return false;
  }
  // A request without the header is asked for the password but not counted as wrong, because a
  // browser's first request comes without it. A header that basicPassword gets nothing from does
  // count.
  if (request.has_header("Authorization")) {
    const auto given = basicPassword(request.get_header_value("Authorization"));
    if (given && samePassword(*given, *settings_.password)) return true;
    logins_.wrongPassword(request.remote_addr, now);
  }
  response.set_header("WWW-Authenticate", "Basic realm=\"Morfeta\", charset=\"UTF-8\"");
  answerRefusal(request, response, 401, kNoName, "serve la password");
  return false;
}

void WebApp::handle(const httplib::Request& request, httplib::Response& response) {
  setSecurityHeaders(response);
  // The assets below come after this check, so with a password set they need it too.
  if (!admitted(request, response)) return;
  if (request.path == "/stile.css") {
    response.set_content(kStyleSheet, "text/css; charset=utf-8");
    return;
  }
  if (request.path == "/morfeta.js") {
    response.set_content(kPageScript, "text/javascript; charset=utf-8");
    return;
  }
  if (request.path == "/icona.svg") {
    response.set_content(kPageIcon, "image/svg+xml");
    return;
  }
  // Only these two kinds of exception become answers here; others leave handle(). The text of a
  // Failure is in code page 437 and must become UTF-8 before it enters the answer.
  try {
    route(request, response);
  } catch (const Failure& failure) {
    answerRefusal(request, response, 500, kNoName,
                  "errore " + std::to_string(failure.number()) + ": " +
                      cp437ToUtf8Glyphs(failureText(failure.number())));
  } catch (const std::bad_alloc&) {
    answerRefusal(request, response, 503, kNoName, "memoria esaurita");
  }
}

void WebApp::route(const httplib::Request& request, httplib::Response& response) {
  OpenArchive archive(settings_.directory);
  // The count is read afresh for every request, so notes that the full
  // screen or an import add meanwhile are found at once.
  openArchiveForReading(archive);
  // The token stays empty when there is no writer.
  RouteRequest route{request,
                     response,
                     archive,
                     settings_,
                     cp437ToUtf8Glyphs(withoutTrailingBlanks(archive.descriptor.name)),
                     writer_ ? writeGuard_.token() : std::string(),
                     pages_};
  const std::string& path = request.path;
  const bool api = isApiRequest(request);
  // Drops "/api" but keeps the slash after it, so /api/note and /note both become "/note" and
  // share a branch.
  const std::string local = api ? path.substr(4) : path;
  // The insertion page counts as a write even on GET, because its form is of no use without a
  // writer.
  const bool writes = request.method == "POST" || path == "/inserisci";
  if (writes && !writer_) {
    answerRefusal(request, response, 403, route.archiveName,
                  "questo server permette solo di leggere (--allow-write per scrivere)");
  } else if (writes && path == "/inserisci") {
    insertionRoute(route, {*writer_, writeGuard_});
  } else if (writes && path.starts_with("/nota/")) {
    // "/nota/" is 6 characters long, so /nota/12 passes on "12", still unchecked text.
    updateRoute(route, {*writer_, writeGuard_}, path.substr(6));
  } else if (writes || (request.method != "GET" && request.method != "HEAD")) {
    // The writes that get this far are POSTs to paths that take none, such as /api/nota/5.
    answerRefusal(request, response, 405, route.archiveName, "metodo non ammesso");
  } else if (path == "/" || path == "/api/cerca") {
    // The search tests the whole path, as its two addresses differ by more than the prefix: /cerca
    // and /api/ are both answered 404.
    searchRoute(route, api);
  } else if (local.starts_with("/nota/")) {
    noteRoute(route, local.substr(6), api);
  } else if (local == "/note") {
    listingRoute(route, api);
  } else if (!api && local == "/archivio") {
    archiveRoute(route);
  } else {
    answerRefusal(request, response, 404, route.archiveName, "pagina inesistente");
  }
}

}  // namespace morfeta
