#include "support/SessionFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "archive/DescriptorFile.h"

namespace morfeta::testing {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morfeta-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::readFile(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScratchDirectory::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string storedRecord(const std::string& text) {
  std::string record = text.substr(0, 72);
  record.resize(72, ' ');
  return record + "\r\n";
}

SessionFixture::SessionFixture() = default;

void SessionFixture::makeArchive(const std::vector<std::string>& notes, const std::string& name) {
  ArchiveDescriptor descriptor{name, static_cast<std::int64_t>(notes.size()), "", "ConfiguraPIC"};
  writeDescriptor(scratch.path(), descriptor);
  std::string bytes;
  for (const auto& note : notes) bytes += storedRecord(note);
  scratch.writeFile(name + ".MRF", bytes);
  session.archive.descriptor = descriptor;
  session.archive.records = RecordFile::open(recordFilePath(scratch.path(), descriptor));
}

std::string SessionFixture::recordBytes() const {
  return scratch.readFile(
      recordFilePath(scratch.path(), session.archive.descriptor).filename().string());
}

}  // namespace morfeta::testing
