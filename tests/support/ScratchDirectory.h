#pragma once
#include <filesystem>
#include <string>

namespace morfeta::testing {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string readFile(const std::string& name) const;
  void writeFile(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// The whole of a file, empty when it cannot be read.
std::string readBytes(const std::filesystem::path& file);

}  // namespace morfeta::testing
