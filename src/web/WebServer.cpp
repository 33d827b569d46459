#include "web/WebServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/PosixFile.h"
#include "web/ConnectionPool.h"
#include "web/ConnectionSocket.h"
#include "web/PageLayout.h"
#include "web/ServeRefusal.h"
#include "web/WatchedConnections.h"
#include "web/WebAnswers.h"

namespace morfeta {
namespace {

// Why the address cannot be bound, in the system's words, found by binding
// it once as the library will: the library itself only says that it failed.
std::string bindProblem(const ListenAddress& address) {
  addrinfo hints{};
  hints.ai_family = address.ipv6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    return "indirizzo non valido";
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> held(found, freeaddrinfo);
  FileHandle probe(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.isOpen()) return std::strerror(errno);
  const int yes = 1;
  ::setsockopt(probe.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(probe.get(), found->ai_addr, found->ai_addrlen) != 0) {
    if (errno == EADDRINUSE) return "porta già in uso";
    if (errno == EADDRNOTAVAIL) return "indirizzo non di questo computer";
    return std::strerror(errno);
  }
  return "non si apre";
}

}  // namespace

WebServer::WebServer(WebSettings settings, const std::string& certificate, const std::string& key,
                     std::FILE* log) {
  if (settings.tls) {
    auto secure = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!secure->is_valid()) {
      throw ServeRefusal("--cert " + certificate + " --key " + key +
                         ": certificato o chiave non leggibili o non validi");
    }
    server_ = std::move(secure);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  app_ = std::make_unique<WebApp>(std::move(settings));
  if (log) log_ = std::make_unique<AccessLog>(log);
  // A head is cut when the server has read more for it than its bound and
  // what is read ahead of its end: before the library keeps it all.
  watchdog_ = std::make_unique<ConnectionWatchdog>(
      ConnectionWatchdog::Limits{std::chrono::seconds(kSlowClientSeconds),
                                 WebApp::kLongestHead + kReadAhead, std::chrono::milliseconds(5)},
      [this](const std::string& peer, ConnectionCut how) { cut(peer, how); });

  httplib::Server& server = *server_;
  server.new_task_queue = [this] {
    return new WatchedConnections(
        std::make_unique<ConnectionPool>(kConnections, std::chrono::seconds(kFinishingSeconds)),
        *watchdog_, app_->settings().address.port, listening_.load());
  };
  server.set_socket_options([this](socket_t socket) {
    httplib::default_socket_options(socket);
    listening_ = inodeOf(socket);
    listeningSocket_ = socket;
  });
  server.set_read_timeout(kSlowClientSeconds, 0);
  server.set_write_timeout(kSlowClientSeconds, 0);
  server.set_keep_alive_timeout(kIdleSeconds);
  // A browser or a script asks many pages on one connection; the library's
  // default of 5 would make it connect again and again.
  server.set_keep_alive_max_count(1000);
  server.set_payload_max_length(kLongestBody);
  // The head and the body go out in two writes; without this the second
  // waits for the client's delayed acknowledgement of the first.
  server.set_tcp_nodelay(true);
  // The library calls these on the connection's own thread, which is how
  // the watchdog learns where each request is.
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    ConnectionWatchdog::reached(ConnectionStep::HeadRead);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    ConnectionWatchdog::reached(ConnectionStep::Working);
    app_->handle(request, response);
    ConnectionWatchdog::reached(ConnectionStep::Answering);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  // What the library refuses by itself (a body too long, a request it
  // cannot read) carries the same headers and the same kind of page.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request,
                                                                   httplib::Response& response) {
    ConnectionWatchdog::reached(ConnectionStep::Answering);
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    answerRefusal(request, response, response.status, "Morfeta",
                  "richiesta rifiutata (" + std::to_string(response.status) + ")");
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The library logs an answer once it is written, and also the refusal it
  // makes of a request cut halfway, which the cut's own line tells better.
  server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    if (ConnectionWatchdog::reached(ConnectionStep::Request) && log_) {
      log_->write(request, response);
    }
  });
}

void WebServer::cut(const std::string& peer, ConnectionCut how) {
  if (!log_) return;
  const std::string seconds = std::to_string(kSlowClientSeconds) + " s";
  switch (how) {
    case ConnectionCut::SlowRequest:
      log_->note(peer, "connessione chiusa: richiesta non completa in " + seconds);
      break;
    case ConnectionCut::SlowAnswer:
      log_->note(peer, "connessione chiusa: risposta non letta in " + seconds);
      break;
    case ConnectionCut::LongHead:
      log_->note(peer, "connessione chiusa: intestazione oltre " +
                           std::to_string(WebApp::kLongestHead / 1024) + " KiB");
      break;
  }
}

std::string WebServer::bind() {
  ListenAddress address = app_->settings().address;
  const std::string shown = hostAndPort(address.host, address.port);
  const std::string problem = bindProblem(address);
  bool bound = false;
  if (address.port == 0) {
    const int port = server_->bind_to_any_port(address.host);
    bound = port > 0;
    if (bound) address.port = port;
    if (bound) app_->boundTo(port);
  } else {
    bound = server_->bind_to_port(address.host, address.port);
  }
  if (!bound) throw ServeRefusal("--serve " + shown + ": " + problem);
  // The library listens with a queue of 5 connections not yet accepted;
  // more clients connecting at once (a browser opens several) would have
  // their connection dropped and tried again by their system a second
  // later. Listening again on the bound socket only lengthens the queue.
  ::listen(listeningSocket_.load(), SOMAXCONN);
  return std::string(app_->settings().tls ? "https://" : "http://") +
         hostAndPort(address.host, address.port) + "/";
}

bool WebServer::listen() {
  const bool served = server_->listen_after_bind();
  listenEnded_ = true;
  return served;
}

void WebServer::stop() {
  // The library forgets a stop asked before its loop runs, so a signal that
  // comes right after the start waits for the loop.
  while (!server_->is_running() && !listenEnded_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_->stop();
}

}  // namespace morfeta
