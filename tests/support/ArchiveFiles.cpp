/*
 * Builds the bytes of a descriptor and a record file in memory, then writes both in binary mode so
 * that the CR LF pairs reach the disk unchanged. The directory under `path` must already exist,
 * since opening a stream creates none.
 */
#include "support/ArchiveFiles.h"

#include <fstream>

#include "archive/ArchiveDescriptor.h"

namespace morfeta::testing {
namespace {

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

std::string storedRecord(const std::string& text) {
  // Cuts first, then pads: "NOTA 1" gains 66 blanks, and with CR LF takes 74 bytes.
  std::string record = text.substr(0, kNoteWidth);
  record.resize(kNoteWidth, ' ');
  return record + "\r\n";
}

std::string storedRecords(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += storedRecord(text);
  return bytes;
}

std::string descriptorText(std::int64_t count, const std::string& name, const std::string& path) {
  return name + "\r\n " + std::to_string(count) + " \r\n" + path + "\r\nConfiguraPIC\r\n";
}

void writeArchive(const std::filesystem::path& directory, const std::vector<std::string>& notes,
                  const std::string& path) {
  writeBytes(directory / kDescriptorFileName,
             descriptorText(static_cast<std::int64_t>(notes.size()), "PROVA", path));
  // An empty `path` adds nothing, so the file lands beside the descriptor.
  writeBytes(directory / path / "PROVA.MRF", storedRecords(notes));
}

std::vector<std::string> numberedNotes(std::size_t count, const std::string& prefix) {
  std::vector<std::string> notes;
  for (std::size_t n = 1; n <= count; ++n) notes.push_back(prefix + std::to_string(n));
  return notes;
}

}  // namespace morfeta::testing
