// The units of the server's start: the address of --serve, the password
// file, the parameters of an address and the access log's line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/ScratchDirectory.h"
#include "web/AccessLog.h"
#include "web/ListenAddress.h"
#include "web/PasswordFile.h"
#include "web/RequestParameters.h"
#include "web/ServeRefusal.h"

namespace morfeta::testing {
namespace {

TEST(ListenAddress, PortAloneMeansLoopback) {
  struct AddressCase {
    const char* text;
    bool valid;
    const char* host;
    int port;
    bool loopback;
  };
  for (const AddressCase& c :
       {AddressCase{"8080", true, "127.0.0.1", 8080, true},
        AddressCase{"0", true, "127.0.0.1", 0, true},
        AddressCase{"127.0.0.2:80", true, "127.0.0.2", 80, true},
        AddressCase{"0.0.0.0:8080", true, "0.0.0.0", 8080, false},
        AddressCase{"192.168.1.5:8080", true, "192.168.1.5", 8080, false},
        AddressCase{"[::1]:8080", true, "::1", 8080, true},
        AddressCase{"[::]:8080", true, "::", 8080, false},
        AddressCase{"65536", false, "", 0, false}, AddressCase{"-1", false, "", 0, false},
        AddressCase{"localhost:8080", false, "", 0, false},
        AddressCase{"::1:8080", false, "", 0, false},
        AddressCase{"1.2.3:8080", false, "", 0, false}, AddressCase{"", false, "", 0, false},
        AddressCase{"127.0.0.1:", false, "", 0, false}}) {
    const auto address = parseListenAddress(c.text);
    ASSERT_EQ(address.has_value(), c.valid) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(isLoopback(*address), c.loopback) << c.text;
  }
  // The way back adds the brackets again, for IPv6 only.
  EXPECT_EQ(hostAndPort("::1", 80), "[::1]:80");
  EXPECT_EQ(hostAndPort("127.0.0.1", 80), "127.0.0.1:80");
}

TEST(PasswordFile, TheOwnersAloneWithoutTheTrailingLineEnd) {
  ScratchDirectory scratch;
  // Writes the file, sets its mode and returns its path, all before readPasswordFile is called
  // with it. Every call uses the same name.
  const auto file = [&](const std::string& bytes, unsigned mode) {
    scratch.writeFile("password", bytes);
    ::chmod((scratch.path() / "password").c_str(), mode);
    return (scratch.path() / "password").string();
  };
  EXPECT_EQ(readPasswordFile(file("segreta\n", 0600)), "segreta");
  EXPECT_EQ(readPasswordFile(file("segreta\r\n", 0400)), "segreta");
  // Only one line end is dropped; the blank and the first newline belong to the password.
  EXPECT_EQ(readPasswordFile(file("con spazio \n\n", 0600)), "con spazio \n");
  // Each of these modes gives the group or others some access, and reading or writing by either is
  // enough for a refusal.
  for (unsigned mode : {0640u, 0604u, 0660u, 0644u}) {
    EXPECT_THROW(readPasswordFile(file("segreta\n", mode)), ServeRefusal) << mode;
  }
  // Without its line end this password is empty, which is refused.
  EXPECT_THROW(readPasswordFile(file("\n", 0600)), ServeRefusal);
  EXPECT_THROW(readPasswordFile((scratch.path() / "manca").string()), ServeRefusal);
  // The loop above already requires 0644 to throw; this second reading is there to look at the
  // message.
  try {
    readPasswordFile(file("segreta", 0644));
  } catch (const ServeRefusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("chmod 600"), std::string::npos);
  }
}

TEST(RequestParameters, ChainPageAndBounds) {
  httplib::Params parameters;
  // The query is decoded first, so %23B+C becomes "#B C". An empty q is left out of the chain and
  // an empty da counts as not given.
  httplib::detail::parse_query_text("q=A&q=&q=%23B+C&pagina=3&da=&a=12", parameters);
  const RequestParameters read = readRequestParameters(parameters);
  EXPECT_EQ(read.chain, (std::vector<std::string>{"A", "#B C"}));
  EXPECT_EQ(read.page, 3);
  EXPECT_EQ(read.from, std::nullopt);
  EXPECT_EQ(read.to, 12);
  EXPECT_EQ(read.refusal, std::nullopt);
  // Numbers too large are refused, not wrapped: 99999999999 exceeds 32 bits and the last one
  // exceeds a signed 64-bit integer.
  for (const char* query :
       {"pagina=0", "pagina=x", "pagina=99999999999", "da=1.5", "a=-2", "da=9999999999999999999"}) {
    httplib::Params bad;
    httplib::detail::parse_query_text(query, bad);
    EXPECT_TRUE(readRequestParameters(bad).refusal.has_value()) << query;
  }
  httplib::Params many;
  // Params keeps repeated keys, so this is a chain of 65 searches, which is too long.
  for (int k = 0; k < 65; ++k) many.emplace("q", "A");
  EXPECT_TRUE(readRequestParameters(many).refusal.has_value());
}

TEST(AccessLog, RequestTextCannotReachTheTerminalRaw) {
  // Escape, newline, quote and backslash each become a percent sign and two hex digits. The quote
  // matters because the log puts the request between quotes.
  EXPECT_EQ(terminalSafe("/?q=A\x1b[2J\n\"x\\"), "/?q=A%1B[2J%0A%22x%5C");
  EXPECT_EQ(terminalSafe("CITT\xC3\xA0"), "CITT%C3%A0");
  httplib::Request request;
  request.remote_addr = "127.0.0.1";
  request.method = "GET";
  request.target = "/\r\nfalso";
  httplib::Response response;
  response.status = 404;
  response.body = "12345";
  const std::string line = AccessLog::line(request, response);
  // Only the end of the line is compared; its last number, 5, is the length of the body "12345".
  EXPECT_TRUE(line.ends_with(" 127.0.0.1 \"GET /%0D%0Afalso\" 404 5\n")) << line;
  // The line end inside the request's target must not start a second line in the log.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

}  // namespace
}  // namespace morfeta::testing
