#include "web/ServeCommand.h"

#include <pthread.h>
#include <signal.h>

#include <memory>
#include <thread>

#include "archive/OpenArchive.h"
#include "cli/CommandOutput.h"
#include "web/PasswordFile.h"
#include "web/ServeRefusal.h"
#include "web/WebServer.h"

namespace morfeta {
namespace {

WebSettings checkedSettings(const CommandLine& line, std::FILE* err) {
  WebSettings settings;
  settings.directory = line.directory;
  const auto address = parseListenAddress(line.listenAddress);
  if (!address) {
    throw ServeRefusal("--serve " + line.listenAddress +
                       ": indirizzo non valido (PORTA, INDIRIZZO:PORTA o [IPv6]:PORTA)");
  }
  settings.address = *address;
  settings.hostNames = line.hostNames;
  settings.tls = !line.certificateFile.empty();
  settings.allowWrite = line.allowWrite;
  if (!line.passwordFile.empty()) settings.password = readPasswordFile(line.passwordFile);
  if (!isLoopback(settings.address)) {
    if (!settings.password) {
      throw ServeRefusal("--serve " + line.listenAddress +
                         ": fuori da 127.0.0.1 ci vuole --password-file");
    }
    if (!settings.tls) {
      if (line.allowWrite && !line.insecure) {
        throw ServeRefusal(
            "--allow-write fuori da 127.0.0.1 senza TLS: aggiungere --cert e --key (o --insecure)");
      }
      reportMessage(err,
                    "attenzione: senza TLS (--cert, --key) password e note passano in chiaro "
                    "sulla rete");
    }
  }
  return settings;
}

int serve(const CommandLine& line, std::FILE* out, std::FILE* err) {
  WebSettings settings = checkedSettings(line, err);
  // The archive must be there to start; every request reads it afresh.
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);
  archive.records.close();

  // The signals that end the server are taken by one thread of its own;
  // every other thread, the library's included, inherits them blocked.
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGTERM);
  sigaddset(&endings, SIGINT);
  sigaddset(&endings, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);
  signal(SIGPIPE, SIG_IGN);

  WebServer server(std::move(settings), line.certificateFile, line.keyFile,
                   line.quiet ? nullptr : err);
  const std::string url = server.bind();
  std::fprintf(out, "%s\n", url.c_str());
  std::fflush(out);

  std::thread waiter([&server, &endings] {
    int taken = 0;
    sigwait(&endings, &taken);
    server.stop();
  });
  // However the server ends, on a signal, on its own or by a failure, the
  // waiter is woken as a signal would wake it, and joined.
  struct WakeAndJoin {
    std::thread& waiter;
    ~WakeAndJoin() {
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
  } wakeAndJoin{waiter};
  return server.listen() ? kStatusDone : kStatusTrouble;
}

}  // namespace

int runServeCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] {
    try {
      return serve(line, out, err);
    } catch (const ServeRefusal& refusal) {
      reportMessage(err, refusal.what());
      return kStatusTrouble;
    }
  });
}

}  // namespace morfeta
