#include "archive/DescriptorFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "archive/SystemFailure.h"
#include "console/Failure.h"

namespace morfeta {
namespace {

class DescriptorReader {
 public:
  explicit DescriptorReader(std::string_view bytes) : bytes_(bytes) {}

  // A field: leading blanks skipped, up to a comma or the line end,
  // trailing blanks dropped; a field opening with a double quote runs to
  // the next double quote.
  std::string field() {
    if (pos_ >= bytes_.size()) fail();
    while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
    std::string value;
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
      ++pos_;
      while (pos_ < bytes_.size() && bytes_[pos_] != '"') value += bytes_[pos_++];
      if (pos_ < bytes_.size()) ++pos_;
      skipToLineEnd();
      return value;
    }
    while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' &&
           bytes_[pos_] != '\n') {
      value += bytes_[pos_++];
    }
    while (!value.empty() && value.back() == ' ') value.pop_back();
    skipToLineEnd();
    return value;
  }

  std::int64_t count() {
    const std::string text = field();
    std::size_t used = 0;
    // A count that is not a whole number of 0 or more cannot be trusted.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18) {
      fail();
    }
    const long long value = std::stoll(text, &used);
    return value;
  }

  std::string marker() {
    if (bytes_.size() - pos_ < 12) fail();
    std::string value(bytes_.substr(pos_, 12));
    pos_ += 12;
    return value;
  }

 private:
  [[noreturn]] void fail() { throw Failure(failures::kInputPastEnd, "descriptor read"); }
  void skipToLineEnd() {
    while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string formatDescriptor(const ArchiveDescriptor& descriptor) {
  std::string text = descriptor.name + "\r\n";
  text += " " + std::to_string(descriptor.noteCount) + " \r\n";
  text += descriptor.path + "\r\n";
  text += descriptor.configurationMarker;
  return text;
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

ArchiveDescriptor readDescriptor(const std::filesystem::path& directory) {
  const std::filesystem::path file = directory / kDescriptorFileName;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwSystemFailure(errno, FileOperation::ReadDescriptor, "descriptor open");
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throwSystemFailure(error, FileOperation::ReadDescriptor, "descriptor read");
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > 1 << 20) break;  // a descriptor is a few dozen bytes
  }
  ::close(fd);
  return parseDescriptor(bytes);
}

void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  const std::filesystem::path file = directory / kDescriptorFileName;
  const std::string text = formatDescriptor(descriptor);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor create");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throwSystemFailure(error, FileOperation::WriteDescriptor, "descriptor write");
    }
    done += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor flush");
  }
}

}  // namespace morfeta
