#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "search/PlainRecords.h"

namespace morfeta {
namespace {

constexpr std::size_t kRecordBytes = plain_records::kRecordBytes;

std::string plainRecords(std::size_t count) {
  std::string records;
  for (std::size_t k = 0; k < count; ++k) {
    std::string text(kRecordBytes - 2, 'A');
    for (std::size_t at = 0; at < text.size(); ++at)
      text[at] = static_cast<char>(' ' + (k * 7 + at) % 95);    // every printable byte
    text[k % text.size()] = static_cast<char>(0x80 + k % 128);  // above 127: code page 437
    records += text + "\r\n";
  }
  return records;
}

// Each way the processor offers, held to the answer byte by byte.
std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> ways() {
  std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> all;
  all.emplace_back("portable", [](const std::string& text) {
    return plain_records::portable(text.data(), text.size());
  });
#if defined(__x86_64__)
  if (plain_records::avx2Available()) {
    all.emplace_back("avx2", [](const std::string& text) {
      return plain_records::avx2(text.data(), text.size());
    });
  }
#endif
  all.emplace_back("chosen", [](const std::string& text) { return recordsArePlain(text); });
  return all;
}

TEST(PlainRecords, AnyControlCodeOrWrongLineEndAnywhereMakesTheRecordsNotPlain) {
  // Lengths across the sixteen and the thirty-two records after which the
  // line ends' places repeat in vectors of 32 and of 64 bytes, and texts
  // that end inside a vector's width.
  for (const std::size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 70u}) {
    const std::string plain = plainRecords(count);
    for (const auto& [name, isPlain] : ways()) {
      SCOPED_TRACE(::testing::Message() << name << ", " << count << " records");
      ASSERT_TRUE(isPlain(plain));
      // A wrong byte at every place of the first, the sixteenth, the
      // thirty-second and the last record.
      for (const std::size_t record :
           {std::size_t{0}, std::size_t{15}, std::size_t{31}, count - 1}) {
        if (record >= count) continue;
        for (std::size_t place = 0; place < kRecordBytes; ++place) {
          const std::size_t at = record * kRecordBytes + place;
          for (const char wrong : {'\0', '\t', '\r', '\n', '\x1b', '\x1f', '\x7f', 'X'}) {
            const bool lineEnd = place >= kRecordBytes - 2;
            if (wrong == plain[at] || (!lineEnd && wrong == 'X')) continue;
            std::string text = plain;
            text[at] = wrong;
            ASSERT_FALSE(isPlain(text)) << "record " << record << ", place " << place << ", byte "
                                        << static_cast<int>(wrong);
          }
        }
      }
      if (count > 0) {
        // Line ends swapped, and a text that is not whole records.
        std::string swapped = plain;
        std::swap(swapped[kRecordBytes - 2], swapped[kRecordBytes - 1]);
        ASSERT_FALSE(isPlain(swapped));
        ASSERT_FALSE(isPlain(plain.substr(0, plain.size() - 1)));
        ASSERT_FALSE(isPlain(plain + "A"));
      }
    }
  }
}

}  // namespace
}  // namespace morfeta
