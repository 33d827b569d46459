/*
 * Creates a uniquely named directory for a test and deletes it with its contents when the object
 * goes.
 */
#include "support/ScratchDirectory.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morfeta::testing {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morfeta-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the name is read from the buffer afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // A test may have taken its own write permission away, which would block the removal. Errors are
  // dropped because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::readFile(const std::string& name) const {
  return readBytes(path_ / name);
}

void ScratchDirectory::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace morfeta::testing
