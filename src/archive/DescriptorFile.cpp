#include "archive/DescriptorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>

#include "archive/ArchivePaths.h"
#include "archive/SystemFailure.h"
#include "base/Blanks.h"
#include "base/Failure.h"
#include "base/PosixFile.h"

namespace morfeta {
namespace {

// Keeps (number - 1) * 74 within a 64-bit file offset.
constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max() / kRecordLength;
constexpr std::size_t kMarkerLength = 12;
// A descriptor is a few dozen bytes; a larger file is not one.
constexpr std::size_t kLargestDescriptor = 1 << 16;

class DescriptorReader {
 public:
  explicit DescriptorReader(std::string_view bytes) : bytes_(bytes) {}

  // Leading blanks skipped, up to a comma or the line end, trailing blanks
  // dropped; a field opening with a double quote runs to the next double
  // quote. The rest of the line is passed over.
  std::string field() {
    if (atEnd()) endedEarly();
    while (!atEnd() && bytes_[pos_] == ' ') ++pos_;
    std::string value;
    if (!atEnd() && bytes_[pos_] == '"') {
      const auto close = bytes_.find('"', ++pos_);
      const auto end = close == std::string_view::npos ? bytes_.size() : close;
      value = bytes_.substr(pos_, end - pos_);
      pos_ = end;
    } else {
      const auto end = std::min(bytes_.find_first_of(",\r\n", pos_), bytes_.size());
      value = withoutTrailingBlanks(bytes_.substr(pos_, end - pos_));
      pos_ = end;
    }
    skipLine();
    return value;
  }

  // A whole number of 0 or more, surrounding blanks ignored.
  std::int64_t count() {
    const std::string text = field();
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = !text.empty() && text.front() != '-' && error == std::errc() &&
                       end == text.data() + text.size();
    if (!whole || value > kLargestCount) {
      throw Failure(failures::kInputPastEnd, "descriptor count");
    }
    return value;
  }

  std::string marker() {
    if (bytes_.size() - pos_ < kMarkerLength) endedEarly();
    return std::string(bytes_.substr(pos_, kMarkerLength));
  }

 private:
  bool atEnd() const { return pos_ >= bytes_.size(); }
  [[noreturn]] void endedEarly() { throw Failure(failures::kInputPastEnd, "descriptor read"); }
  void skipLine() {
    while (!atEnd() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    if (!atEnd() && bytes_[pos_] == '\r') ++pos_;
    if (!atEnd() && bytes_[pos_] == '\n') ++pos_;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::string readWholeFile(const std::filesystem::path& file) {
  FileHandle handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!handle.isOpen()) {
    throwSystemFailure(errno, FileOperation::ReadDescriptor, "descriptor open");
  }
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < kLargestDescriptor) {
    const ssize_t got = ::read(handle.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadDescriptor, "descriptor read");
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// What follows the descriptor file's name in the name of a save's temporary.
constexpr std::string_view kTemporaryMark = ".new-";

// A new file beside `target` that no other writer uses.
std::filesystem::path createTemporaryBeside(const std::filesystem::path& target, FileHandle& out) {
  for (unsigned attempt = 0;; ++attempt) {
    std::filesystem::path temporary = target;
    temporary += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(attempt);
    out = FileHandle(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            static_cast<mode_t>(kNewFileMode)));
    if (out.isOpen()) return temporary;
    if (errno != EEXIST || attempt > 100) {
      throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor create");
    }
  }
}

// The new descriptor never grants more than the one it replaces did.
void keepPermissionsOf(const std::filesystem::path& previous, int fd) {
  struct stat old {};
  struct stat fresh {};
  if (::stat(previous.c_str(), &old) == 0 && ::fstat(fd, &fresh) == 0) {
    ::fchmod(fd, fresh.st_mode & old.st_mode & 0777);
  }
}

}  // namespace

std::string formatDescriptor(const ArchiveDescriptor& descriptor) {
  std::string marker = descriptor.configurationMarker.substr(0, kMarkerLength);
  marker.resize(kMarkerLength, ' ');
  return descriptor.name + "\r\n" + " " + std::to_string(descriptor.noteCount) + " \r\n" +
         descriptor.path + "\r\n" + marker + "\r\n";
}

ArchiveDescriptor parseDescriptor(std::string_view bytes) {
  DescriptorReader reader(bytes);
  ArchiveDescriptor descriptor;
  descriptor.name = reader.field();
  descriptor.noteCount = reader.count();
  descriptor.path = reader.field();
  descriptor.configurationMarker = reader.marker();
  return descriptor;
}

bool isDescriptorTemporary(std::string_view fileName) {
  const std::string prefix = std::string(kDescriptorFileName) + std::string(kTemporaryMark);
  return fileName.size() > prefix.size() &&
         equalIgnoringCase(fileName.substr(0, prefix.size()), prefix);
}

std::filesystem::path descriptorFilePath(const std::filesystem::path& directory) {
  return matchIgnoringCase(directory / kDescriptorFileName);
}

ArchiveDescriptor readDescriptor(const std::filesystem::path& directory) {
  return parseDescriptor(readWholeFile(descriptorFilePath(directory)));
}

void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  const std::filesystem::path target = descriptorFilePath(directory);
  FileHandle handle;
  const std::filesystem::path temporary = createTemporaryBeside(target, handle);
  keepPermissionsOf(target, handle.get());

  const char* site = "descriptor write";
  int error = writeAll(handle.get(), formatDescriptor(descriptor));
  if (error == 0 && ::fsync(handle.get()) != 0) {
    error = errno;
    site = "descriptor flush";
  }
  if (error == 0) {
    error = handle.closeReportingError();
    site = "descriptor close";
  }
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    site = "descriptor replace";
  }
  if (error != 0) {
    handle.reset();
    ::unlink(temporary.c_str());
    throwSystemFailure(error, FileOperation::WriteDescriptor, site);
  }
  if (const int syncError = syncDirectory(directory); syncError != 0) {
    throwSystemFailure(syncError, FileOperation::WriteDescriptor, "descriptor directory flush");
  }
}

}  // namespace morfeta
