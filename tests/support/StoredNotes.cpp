/*
 * Reads an archive back from its raw bytes, first the descriptor for the count and then that many
 * records, reporting damage as test failures while still returning the notes it can read.
 */
#include "support/StoredNotes.h"

#include <gtest/gtest.h>

#include "archive/ArchiveDescriptor.h"
#include "support/ScratchDirectory.h"

namespace morfeta::testing {
std::vector<std::string> storedNotes(const std::filesystem::path& directory,
                                     const std::string& path) {
  const std::string descriptor = readBytes(directory / kDescriptorFileName);
  const std::string head = "PROVA\r\n ";
  const std::string tail = " \r\n" + path + "\r\nConfiguraPIC\r\n";
  EXPECT_TRUE(descriptor.starts_with(head) && descriptor.ends_with(tail)) << descriptor;
  if (!descriptor.starts_with(head) || !descriptor.ends_with(tail)) return {};
  // With an empty path, "PROVA\r\n 12 \r\n\r\nConfiguraPIC\r\n" leaves "12" between head and tail.
  const std::size_t count =
      std::stoul(descriptor.substr(head.size(), descriptor.size() - head.size() - tail.size()));
  const std::string records = readBytes(directory / path / "PROVA.MRF");
  const auto length = static_cast<std::size_t>(kRecordLength);
  EXPECT_GE(records.size(), count * length);
  EXPECT_EQ(records.size() % length, 0u) << "a record was half written";
  std::vector<std::string> notes;
  // If the count exceeds what the file holds, the loop stops after the last whole record.
  for (std::size_t n = 0; n < count && (n + 1) * length <= records.size(); ++n) {
    const std::string record = records.substr(n * length, length);
    EXPECT_EQ(record.substr(72), "\r\n") << "record " << n + 1;
    // The text is bytes 0 to 71; a record of blanks only gives npos and so an empty note.
    const std::size_t end = record.find_last_not_of(' ', 71);
    notes.push_back(end == std::string::npos ? "" : record.substr(0, end + 1));
  }
  return notes;
}

}  // namespace morfeta::testing
