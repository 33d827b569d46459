// What every request meets before any page: the head's size, the Host, the
// login and its bans, and the headers of every answer.
#include <gtest/gtest.h>

#include <string>

#include "support/ArchiveFiles.h"
#include "support/ScratchDirectory.h"
#include "web/BasicLogin.h"
#include "web/WebRequests.h"

namespace morfeta::testing {
namespace {

// The pair holds the header's name and value; only the value is kept, as the tests write the name
// "Authorization" themselves.
std::string basic(const std::string& user, const std::string& password) {
  return httplib::make_basic_authentication_header(user, password).second;
}

// googletest builds a new fixture for each test, so each one has its own scratch archive with the
// single note UNO. settings() returns a fresh value, which a test may change without touching
// another's.
class Gate : public ::testing::Test {
 protected:
  Gate() { writeArchive(scratch_, {"UNO"}); }
  WebSettings settings() const { return localSettings(scratch_.path()); }

  ScratchDirectory scratch_;
};

TEST_F(Gate, EveryAnswerCarriesTheSecurityHeaders) {
  WebSettings withPassword = settings();
  withPassword.password = "segreta";
  WebApp open(settings());
  WebApp closed(withPassword);
  // The refusals count as much as the pages: a Host that is not accepted and a missing password
  // must carry the same headers as the start page and the style sheet.
  for (const httplib::Response& response :
       {get(open, "/"), get(open, "/nulla"), get(open, "/", {{"Host", "altro:8080"}}),
        get(closed, "/"), get(open, "/stile.css")}) {
    EXPECT_EQ(response.get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(response.get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(response.get_header_value("X-Frame-Options"), "DENY");
    const std::string policy = response.get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
    // One search for "unsafe" rules out 'unsafe-inline' and 'unsafe-eval' alike, in whichever
    // directive they might stand.
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
  }
}

TEST_F(Gate, OnlyTheListeningAddressLocalhostAndGivenNamesAsHost) {
  WebSettings named = settings();
  named.hostNames = {"archivio.casa"};
  WebApp app(named);
  struct HostCase {
    const char* host;
    int status;
  };
  // The port is part of the match, so 8081 and a bare localhost are refused. Letter case is not,
  // and the name is compared whole: 127.0.0.1.nip.io only begins like the accepted address.
  for (const HostCase& c : {HostCase{"127.0.0.1:8080", 200}, HostCase{"localhost:8080", 200},
                            HostCase{"LOCALHOST:8080", 200}, HostCase{"archivio.casa:8080", 200},
                            HostCase{"127.0.0.1:8081", 403}, HostCase{"localhost", 403},
                            HostCase{"attacker.example:8080", 403},
                            HostCase{"127.0.0.1.nip.io:8080", 403}, HostCase{"", 403}}) {
    EXPECT_EQ(get(app, "/", {{"Host", c.host}}).status, c.status) << c.host;
  }
  // A server on every address also answers to the address in digits that
  // the connection came in on.
  WebSettings everywhere = settings();
  everywhere.address.host = "0.0.0.0";
  WebApp wide(everywhere);
  httplib::Request request = webRequest("/", {{"Host", "192.168.1.5:8080"}});
  request.local_addr = "192.168.1.5";
  EXPECT_EQ(answer(wide, request).status, 200);
  request.local_addr = "192.168.1.6";
  EXPECT_EQ(answer(wide, request).status, 403);
}

TEST_F(Gate, AHeadBeyond8KiBIsRefused) {
  WebApp app(settings());
  EXPECT_EQ(get(app, "/", {{"X-Lungo", std::string(7000, 'a')}}).status, 200);
  // Each header alone would fit in 8192 bytes, but together they hold 10000, so the limit is on
  // the whole head.
  EXPECT_EQ(
      get(app, "/", {{"X-Lungo", std::string(5000, 'a')}, {"X-Altro", std::string(5000, 'b')}})
          .status,
      431);
}

TEST_F(Gate, PasswordAnyUserAndFiveWrongOnesBanTheAddressForTenMinutes) {
  WebSettings withPassword = settings();
  withPassword.password = "segreta";
  WebApp app(withPassword);
  WebApp::Clock::time_point now{};
  // The clock reads `now` by reference, so adding minutes to it below moves the app's time without
  // waiting.
  app.setClock([&now] { return now; });
  const httplib::Response none = get(app, "/");
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(none.get_header_value("WWW-Authenticate"),
            "Basic realm=\"Morfeta\", charset=\"UTF-8\"");
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("chiunque", "segreta")}}).status, 200);
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("", "segreta")}}).status, 200);
  // Requests without any password do not count.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(get(app, "/").status, 401);
  // Four wrong passwords here and the one with a trailing blank after them make five. The fifth
  // still gets 401; the ban shows on the next request, where even the right password gets 429.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(get(app, "/", {{"Authorization", basic("io", "sbagliata")}}).status, 401);
  }
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("io", "segreta ")}}).status, 401);
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("io", "segreta")}}).status, 429);
  // Another address is not refused.
  httplib::Request other = webRequest("/", {{"Authorization", basic("io", "segreta")}});
  // Wrong passwords are held against the remote address, so the same login from another one
  // passes.
  other.remote_addr = "127.0.0.2";
  EXPECT_EQ(answer(app, other).status, 200);
  now += std::chrono::minutes(9);
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("io", "segreta")}}).status, 429);
  // The ban ends at ten minutes exactly, and the attempt refused at nine has not prolonged it.
  now += std::chrono::minutes(1);
  EXPECT_EQ(get(app, "/", {{"Authorization", basic("io", "segreta")}}).status, 200);
}

TEST(BasicLogin, ReadsThePasswordOfTheHeader) {
  EXPECT_EQ(basicPassword("Basic dXRlbnRlOnNlZ3JldGE="), "segreta");  // utente:segreta
  // The scheme is matched in either case, several blanks may follow it, and only the first colon
  // separates user from password.
  EXPECT_EQ(basicPassword("basic   dTpwOmFzcw=="), "p:ass");          // u:p:ass
  EXPECT_EQ(basicPassword("Bearer dXRlbnRlOnNlZ3JldGE="), std::nullopt);
  EXPECT_EQ(basicPassword("Basic senza-due-punti!"), std::nullopt);
  EXPECT_EQ(basicPassword("Basic"), std::nullopt);
  EXPECT_TRUE(samePassword("abc", "abc"));
  EXPECT_FALSE(samePassword("abc", "abd"));
  // A password that is a prefix of the other, in either direction, must not match.
  EXPECT_FALSE(samePassword("ab", "abc"));
  EXPECT_FALSE(samePassword("abcd", "abc"));
  EXPECT_FALSE(samePassword("", "abc"));
}

}  // namespace
}  // namespace morfeta::testing
