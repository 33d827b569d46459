/*
 * Turns the parameters of a request into bounded values that the routes can calculate with. Each
 * reader records its refusal in the shared result, a later one replacing an earlier, and at the
 * end a refusal clears everything else.
 */
#include "web/RequestParameters.h"

namespace morfeta {
namespace {

constexpr std::int64_t kLastPage = 10'000'000'000;

std::optional<std::int64_t> optionalNumber(const httplib::Params& parameters, const char* name,
                                           RequestParameters& read) {
  const auto found = parameters.find(name);
  // An empty value counts as not given, because a form sends its empty fields too.
  if (found == parameters.end() || found->second.empty()) return std::nullopt;
  const auto number = recordNumberText(found->second);
  if (!number) read.refusal = std::string(name) + ": non è un numero: " + found->second;
  return number;
}

}  // namespace

std::optional<std::int64_t> recordNumberText(const std::string& digits) {
  // Eighteen digits stay below the 64-bit limit of about 9.2 × 10^18, so the sum can't overflow;
  // leading zeros count as digits. Signs and blanks are refused, so no result is negative, but 0
  // passes and is left to the caller.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

RequestParameters readRequestParameters(const httplib::Params& parameters) {
  RequestParameters read;
  // Params is a multimap, which keeps equal keys in the order they were added, so the chain
  // follows the address.
  const auto [first, last] = parameters.equal_range("q");
  for (auto it = first; it != last; ++it) {
    if (it->second.empty()) continue;
    // Tested before adding and after skipping empty ones, so the 65th expression with text is the
    // one refused.
    if (read.chain.size() == RequestParameters::kLongestChain) {
      read.refusal = "al più " + std::to_string(RequestParameters::kLongestChain) +
                     " ricerche una dopo l'altra";
      break;
    }
    read.chain.push_back(it->second);
  }
  if (const auto page = optionalNumber(parameters, "pagina", read)) {
    // A page beyond a trillion notes can hold nothing; the bound keeps the
    // position of its first note within range.
    if (*page < 1 || *page > kLastPage)
      read.refusal = "pagina: da 1 a " + std::to_string(kLastPage);
    // A page out of bounds is stored here too, but its refusal sets it back to 1 below.
    read.page = *page;
  }
  read.from = optionalNumber(parameters, "da", read);
  read.to = optionalNumber(parameters, "a", read);
  if (read.refusal) {
    read.chain.clear();
    read.page = 1;
    read.from.reset();
    read.to.reset();
  }
  return read;
}

}  // namespace morfeta
