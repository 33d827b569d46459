#pragma once
#include <cstddef>
#include <string_view>

namespace morfeta {

// Whether `records`, whole records one after the other from a record's
// first byte, hold no control code but the CR LF that ends each: such
// records are drawn as their bytes are, with no look at each text. A text
// that is not a whole number of records is not plain.
bool recordsArePlain(std::string_view records);

// The ways of telling it, chosen by what the processor has; apart for the
// tests, which hold each to the same answers.
namespace plain_records {
// kRecordLength, which the file built for AVX2 does not include: nothing
// built there may stand in, at link time, for code other files share.
inline constexpr std::size_t kRecordBytes = 74;
bool portable(const char* records, std::size_t size);
// Bytes `from` to `size` of whole records, one at a time: the end that a
// vector kernel leaves.
bool plainFrom(const char* records, std::size_t from, std::size_t size);
#if defined(__x86_64__)
bool avx2Available();
bool avx2(const char* records, std::size_t size);
#endif
}  // namespace plain_records

}  // namespace morfeta
