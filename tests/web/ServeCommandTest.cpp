// morfeta --serve as a whole process: its start and its refusals to start,
// its end on a signal, TLS, the library's limits and the access log.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/ArchiveLock.h"
#include "base/Failure.h"
#include "support/ArchiveFiles.h"
#include "support/ScratchDirectory.h"
#include "support/ThreadStartLimit.h"
#include "web/ServerProcess.h"

namespace morfeta::testing {
namespace {

// Each test starts its own server process on a scratch archive of two notes, where DUE is note 2,
// as the expected answers show.
class Serve : public ::testing::Test {
 protected:
  Serve() { writeArchive(scratch_, {"UNO", "DUE"}); }
  std::string dir() const { return scratch_.path().string(); }
  // The mode is part of the name, in decimal (0600 gives password-384), so one test can hold files
  // of several modes side by side. chmod comes after the write and sets the bits exactly, whatever
  // the umask.
  std::string passwordFile(unsigned mode) const {
    const std::string name = "password-" + std::to_string(mode);
    scratch_.writeFile(name, "segreta\n");
    const auto file = scratch_.path() / name;
    ::chmod(file.c_str(), mode);
    return file.string();
  }

  ScratchDirectory scratch_;
};

TEST_F(Serve, ServesOnLoopbackUntilASignalAndExitsZero) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // "0" asks for any free port, so tests do not collide; the client must take the real number
    // from port().
    ServerProcess server({dir(), "--serve", "0"});
    ASSERT_TRUE(server.running()) << server.err();
    EXPECT_TRUE(server.url().starts_with("http://127.0.0.1:")) << server.url();
    EXPECT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    const auto found = client.Get("/api/cerca?q=DUE");
    // The result is false when no answer came at all; stopping here keeps the lines below from
    // reading an answer that is not there.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body,
              "{\"trovati\": 1, \"pagina\": 1, \"note\": [{\"numero\": 2, \"nota\": \"DUE\"}]}\n");
    // The exit status is checked before the log is read, so the line of the request is looked for
    // once the server has ended.
    EXPECT_EQ(server.stop(signal), 0) << signal;
    // One line a request, without the password or anything raw.
    EXPECT_NE(server.err().find(" 127.0.0.1 \"GET /api/cerca?q=DUE\" 200 "), std::string::npos)
        << server.err();
  }
}

TEST_F(Serve, ASignalRightAfterTheStartEndsItToo) {
  // The signal races with the end of the server's start, and one round could miss the bad moment;
  // hence twenty, with no request in between.
  for (int k = 0; k < 20; ++k) {
    ServerProcess server({dir(), "--serve", "0", "--quiet"});
    ASSERT_TRUE(server.running()) << server.err();
    EXPECT_EQ(server.stop(SIGTERM), 0) << k;
  }
}

// NAME=VALUE settings of this process's environment for as long as it
// lives, the values they replace put back after.
class ScopedEnvironment {
 public:
  // Each setting must contain a "="; without one, the value would be cut from beyond the end and
  // substr would throw. Only the first "=" separates, so A=b=c sets A to b=c.
  explicit ScopedEnvironment(const std::vector<std::string>& settings) {
    for (const std::string& setting : settings) {
      const std::string name = setting.substr(0, setting.find('='));
      const char* old = std::getenv(name.c_str());
      // The old value is copied before setenv, which may invalidate the pointer getenv gave.
      // nullopt stands for a variable that was not set, which the destructor must remove rather
      // than leave empty.
      saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
      ::setenv(name.c_str(), setting.substr(name.size() + 1).c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // A copy would put the old values back a second time, perhaps over later changes.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A system that gives the server fewer threads than it asks for: it serves
// with those; with none to serve a connection (the first thread watches the
// connections' clocks, the second waits for the signals) it says so and
// ends, with no abort.
TEST_F(Serve, ServesWithTheThreadsTheSystemGives) {
  for (const int started : {0, 1, 2, 3, 5}) {
    // The optional lets the server be started inside the inner block and live on after it, when
    // this process's environment is already restored.
    std::optional<ServerProcess> startedServer;
    {
      // The server takes this process's environment.
      ScopedEnvironment limit(threadsThatStart(started));
      startedServer.emplace(std::vector<std::string>{dir(), "--serve", "0", "--quiet"});
    }
    ServerProcess& server = *startedServer;
    // Two threads go to the clocks and the signals, so the third is the first that can serve a
    // connection. 0, 1 and 2 must therefore end in status 2 with a single line of error, while 3
    // and 5 must answer a search.
    if (started < 3) {
      // The server may still be running at this point or have ended by itself; both ways must lead
      // to the same status.
      const int status = server.running() ? server.stop(SIGTERM) : server.status();
      const std::string err = server.err();
      EXPECT_EQ(status, 2) << started << " threads: " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      continue;
    }
    ASSERT_TRUE(server.running()) << started << " threads: " << server.err();
    httplib::Client client("127.0.0.1", server.port());
    const auto found = client.Get("/api/cerca?q=DUE");
    ASSERT_TRUE(found) << started << " threads";
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(server.stop(SIGTERM), 0) << started << " threads";
  }
}

TEST_F(Serve, QuietWritesNoLog) {
  ServerProcess server({dir(), "--serve", "0", "--quiet"});
  ASSERT_TRUE(server.running()) << server.err();
  httplib::Client client("127.0.0.1", server.port());
  // A request is made first, so that there is something the log would have shown.
  ASSERT_TRUE(client.Get("/"));
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(server.err(), "");
}

TEST_F(Serve, RefusesToStartWithOneLineAndStatusTwo) {
  // A port another socket holds.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind takes a free one, and getsockname below reads its number for the
  // busy case. The socket is closed only after the loop, as the port must be held while the
  // servers try it.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(held, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string busy = std::to_string(ntohs(address.sin_port));
  ScratchDirectory empty;

  struct RefusalCase {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<RefusalCase> cases{
      {{dir(), "--serve", "70000"}, "indirizzo non valido"},
      {{dir(), "--serve", "localhost:8080"}, "indirizzo non valido"},
      {{dir(), "--serve", busy}, "porta già in uso"},
      {{dir(), "--serve", "192.0.2.1:0", "--password-file", passwordFile(0600)},
       "indirizzo non di questo computer"},
      {{empty.path().string(), "--serve", "0"}, "errore 53"},
      {{dir(), "--serve", "0.0.0.0:0"}, "ci vuole --password-file"},
      {{dir(), "--serve", "0", "--password-file", passwordFile(0644)}, "chmod 600"},
      {{dir(), "--serve", "0.0.0.0:0", "--password-file", passwordFile(0600), "--allow-write"},
       "--insecure"},
      {{dir(), "--serve", "0", "--cert", "/nessuno.pem", "--key", "/nessuna.pem"}, "--cert"},
  };
  for (const RefusalCase& c : cases) {
    ServerProcess server(c.arguments);
    ASSERT_FALSE(server.running()) << c.message;
    EXPECT_EQ(server.status(), 2) << c.message;
    const std::string err = server.err();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(err.starts_with("morfeta: ")) << err;
    // A refusal goes to the error output alone.
    EXPECT_EQ(server.out(), "") << c.message;
  }
  ::close(held);
}

TEST_F(Serve, WritingHoldsTheArchiveAndRefusesOneHeldByAnother) {
  {
    // This process plays the other holder of the archive. The lock lives in the inner block, so it
    // is released before the writing server further down needs it.
    ArchiveLock fullScreen;
    fullScreen.acquire(scratch_.path());
    ServerProcess refused({dir(), "--serve", "0", "--allow-write"});
    ASSERT_FALSE(refused.running());
    EXPECT_EQ(refused.status(), 2);
    EXPECT_NE(refused.err().find("morfeta: errore 70"), std::string::npos) << refused.err();
    // Reading alone needs no lock.
    ServerProcess reader({dir(), "--serve", "0"});
    EXPECT_TRUE(reader.running()) << reader.err();
  }
  ServerProcess server({dir(), "--serve", "0", "--allow-write", "--quiet"});
  ASSERT_TRUE(server.running()) << server.err();
  ArchiveLock fullScreen;
  // Now the roles are reversed: the server holds the archive and this process is refused. The last
  // acquire, on the same object, shows that the server's end gives the archive back.
  EXPECT_THROW(fullScreen.acquire(scratch_.path()), Failure);
  EXPECT_EQ(server.stop(SIGTERM), 0);
  fullScreen.acquire(scratch_.path());
}

TEST_F(Serve, OffLoopbackAPasswordAndAWarningWithoutTls) {
  ServerProcess server({dir(), "--serve", "0.0.0.0:0", "--password-file", passwordFile(0600)});
  ASSERT_TRUE(server.running()) << server.err();
  EXPECT_NE(server.err().find("senza TLS"), std::string::npos);
  httplib::Client client("127.0.0.1", server.port());
  const auto refused = client.Get("/");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  client.set_basic_auth("chiunque", "segreta");
  const auto admitted = client.Get("/");
  ASSERT_TRUE(admitted);
  EXPECT_EQ(admitted->status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_F(Serve, TlsWithTheGivenCertificate) {
  const std::string cert = (scratch_.path() / "cert.pem").string();
  const std::string key = (scratch_.path() / "key.pem").string();
  // The certificate signs itself and the key has no passphrase (-nodes), so nothing has to be
  // typed when the server loads them.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout " + key +
      " -out " + cert + " >/dev/null 2>&1";
  // Without a working openssl command the test is skipped, not failed.
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
  ServerProcess server({dir(), "--serve", "0", "--cert", cert, "--key", key});
  ASSERT_TRUE(server.running()) << server.err();
  EXPECT_TRUE(server.url().starts_with("https://127.0.0.1:")) << server.url();
  httplib::SSLClient client("127.0.0.1", server.port());
  // No authority stands behind a self-signed certificate, so the client's check of it would fail.
  client.enable_server_certificate_verification(false);
  const auto found = client.Get("/api/nota/1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, "{\"numero\": 1, \"nota\": \"UNO\"}\n");
  httplib::Client plain("127.0.0.1", server.port());
  // No answer and an answer with another status both pass; what must not come over plain HTTP is a
  // 200.
  EXPECT_FALSE(plain.Get("/") && plain.Get("/")->status == 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_F(Serve, TheLibrarysLimitsOnHeadAndBody) {
  ServerProcess server({dir(), "--serve", "0", "--quiet"});
  ASSERT_TRUE(server.running()) << server.err();
  httplib::Client client("127.0.0.1", server.port());
  // The body is 71680 bytes. The header checked below shows that a refusal for size still carries
  // the security headers.
  const auto longBody = client.Post("/inserisci", std::string(70 * 1024, 'x'), "text/plain");
  ASSERT_TRUE(longBody);
  EXPECT_EQ(longBody->status, 413);
  EXPECT_EQ(longBody->get_header_value("X-Content-Type-Options"), "nosniff");
  const auto longAddress = client.Get("/?q=" + std::string(9000, 'A'));
  ASSERT_TRUE(longAddress);
  EXPECT_EQ(longAddress->status, 414);
  // Neither header is long alone; their 10000 bytes together bring the 431, here over a real
  // connection.
  const auto longHead =
      client.Get("/", {{"X-Uno", std::string(5000, 'a')}, {"X-Due", std::string(5000, 'b')}});
  ASSERT_TRUE(longHead);
  EXPECT_EQ(longHead->status, 431);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace morfeta::testing
