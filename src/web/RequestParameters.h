#pragma once
#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morfeta {

// What a page's address asks for, read from its decoded query (or form)
// parameters, within bounds: a chain of at most kLongestChain expressions
// (`q`, empty ones left out), a page (`pagina`, from 1), the bounds of a
// listing (`da`, `a`: empty for the listing's defaults). `refusal` says
// in Italian what could not be read; the rest is then unset.
struct RequestParameters {
  static constexpr std::size_t kLongestChain = 64;
  std::vector<std::string> chain;
  std::int64_t page = 1;
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  std::optional<std::string> refusal;
};
RequestParameters readRequestParameters(const httplib::Params& parameters);

// A record number as a page's address writes it: decimal digits, at most
// 18; nothing otherwise.
std::optional<std::int64_t> recordNumberText(const std::string& digits);

}  // namespace morfeta
