// The query string of a page's address, or the body of a form, of arbitrary
// bytes: decoded as the library decodes both, read into a chain, a page and
// a listing's bounds within their limits, and answered by the search page
// over a small archive, where no text of the request opens a tag.
#include <httplib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "web/HtmlText.h"
#include "web/RequestParameters.h"
#include "web/WebApp.h"

namespace {

constexpr std::size_t kLongestInput = 16 * 1024;

void check(bool condition) {
  if (!condition) std::abort();
}

// An archive of three notes in a directory made at the first input and
// removed when the run ends.
class FuzzArchive {
 public:
  FuzzArchive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morfeta-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::ofstream(path_ / "DESCRIVE.MRF", std::ios::binary)
        << "PROVA\r\n 3 \r\n\r\nConfiguraPIC\r\n";
    std::ofstream records(path_ / "PROVA.MRF", std::ios::binary);
    for (std::string note : {"<SCRIPT>UNO</SCRIPT>", "DUE \"&'", "TRE"}) {
      note.resize(72, ' ');
      records << note << "\r\n";
    }
  }
  ~FuzzArchive() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzArchive(const FuzzArchive&) = delete;
  FuzzArchive& operator=(const FuzzArchive&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

morfeta::WebApp& app() {
  static const FuzzArchive archive;
  static morfeta::WebApp web([] {
    morfeta::WebSettings settings;
    settings.directory = archive.path();
    settings.address.port = 8080;
    return settings;
  }());
  return web;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return 0;
  const std::string query(reinterpret_cast<const char*>(data), size);
  httplib::Params parameters;
  httplib::detail::parse_query_text(query, parameters);

  const morfeta::RequestParameters read = morfeta::readRequestParameters(parameters);
  check(read.chain.size() <= morfeta::RequestParameters::kLongestChain);
  check(read.page >= 1);
  if (read.refusal) check(read.chain.empty() && !read.from && !read.to);
  for (const std::string& expression : read.chain) {
    check(!expression.empty());
    check(morfeta::htmlText(expression).find_first_of("<>\"'") == std::string::npos);
  }

  httplib::Request request;
  request.method = "GET";
  request.path = size > 0 && data[0] % 2 == 1 ? "/api/cerca" : "/";
  request.target = request.path + "?" + query;
  request.version = "HTTP/1.1";
  request.remote_addr = "127.0.0.1";
  request.headers.emplace("Host", "127.0.0.1:8080");
  request.params = parameters;
  httplib::Response response;
  app().handle(request, response);
  check(response.status == 200 || response.status == 303 || response.status == 400);
  // The page's own script is the only one; no note or expression adds one.
  if (request.path == "/" && response.status != 303) {
    check(occurrences(response.body, "<script") == 1);
    check(occurrences(response.body, "<SCRIPT") == 0);
  }
  return 0;
}
