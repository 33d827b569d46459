#include "archive/DescriptorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "archive/ArchivePaths.h"
#include "archive/FileReplacement.h"
#include "archive/RegularFile.h"
#include "archive/SystemFailure.h"
#include "base/Blanks.h"
#include "base/Cp437.h"
#include "base/Failure.h"
#include "base/PosixFile.h"

namespace morfeta {
namespace {

// Keeps (number - 1) * 74 within a 64-bit file offset.
constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max() / kRecordLength;
constexpr std::size_t kMarkerLength = 12;
// A descriptor is a few dozen bytes; a larger file is not one.
constexpr std::size_t kLargestDescriptor = 1 << 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where a field without quotes ends. A field is read without its leading
// blanks, so one that holds one of these or begins with a blank is written
// between double quotes and reads back as it was. Trailing blanks are left
// bare: the creation pads the name with them, and they never name a file.
constexpr std::string_view kUnquotedFieldEnds = ",\r\n";
constexpr char kFieldQuote = '"';

std::string fieldAsWritten(const std::string& value) {
  const bool needsQuotes =
      value.find_first_of(kUnquotedFieldEnds) != std::string::npos || value.starts_with(' ');
  if (!needsQuotes) return value;
  return kFieldQuote + value + kFieldQuote;
}

// The number a count line says, read as a decimal number is: a sign, a
// decimal point and an exponent (E or D) may be there ("+2", "2.0" and
// "2E0" are all 2); a fraction is rounded to the nearest whole number,
// halves to the even one, as record numbers are. Nothing when the text is
// not such a number, or the number is below 0 or beyond the largest count.
std::optional<std::int64_t> readCount(std::string_view text) {
  std::size_t pos = 0;
  auto digits = [&] {
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    return pos - start;
  };
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t mantissa = digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  std::string literal(text.substr(0, pos));
  if (pos < text.size() && std::string_view("EeDd").find(text[pos]) != std::string_view::npos) {
    ++pos;
    literal += 'e';
    const std::size_t signAt = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (digits() == 0) return std::nullopt;
    literal += text.substr(signAt, pos - signAt);
  }
  if (pos != text.size()) return std::nullopt;
  // strtod gives infinity for a number too large, never undefined values.
  const double value = std::nearbyint(std::strtod(literal.c_str(), nullptr));
  if (!(value >= 0) || value > static_cast<double>(kLargestCount)) return std::nullopt;
  return std::min(static_cast<std::int64_t>(value), kLargestCount);
}

class DescriptorReader {
 public:
  DescriptorReader(std::string_view bytes, std::string shown)
      : bytes_(bytes), shown_(std::move(shown)) {}

  // Leading blanks skipped, up to a comma or the line end, trailing blanks
  // dropped; a field opening with a double quote runs to the next double
  // quote. The rest of the line is passed over.
  std::string field() {
    if (atEnd()) endedEarly();
    while (!atEnd() && bytes_[pos_] == ' ') ++pos_;
    std::string value;
    if (!atEnd() && bytes_[pos_] == kFieldQuote) {
      const auto close = bytes_.find(kFieldQuote, ++pos_);
      const auto end = close == std::string_view::npos ? bytes_.size() : close;
      value = bytes_.substr(pos_, end - pos_);
      pos_ = end;
    } else {
      const auto end = std::min(bytes_.find_first_of(kUnquotedFieldEnds, pos_), bytes_.size());
      value = withoutTrailingBlanks(bytes_.substr(pos_, end - pos_));
      pos_ = end;
    }
    skipLine();
    return value;
  }

  // The count of notes, surrounding blanks ignored.
  std::int64_t count() {
    const std::string text = field();
    const std::optional<std::int64_t> value = readCount(text);
    if (!value) {
      throw Failure(
          failures::kInputPastEnd, "descriptor count",
          failureDetail(shown_, "numero delle note non valido: " + cp437ToUtf8Text(text)));
    }
    return *value;
  }

  std::string marker() {
    if (bytes_.size() - pos_ < kMarkerLength) endedEarly();
    return std::string(bytes_.substr(pos_, kMarkerLength));
  }

 private:
  bool atEnd() const { return pos_ >= bytes_.size(); }
  [[noreturn]] void endedEarly() {
    throw Failure(failures::kInputPastEnd, "descriptor read",
                  failureDetail(shown_, "finisce prima dei quattro dati"));
  }
  void skipLine() {
    while (!atEnd() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    if (!atEnd() && bytes_[pos_] == '\r') ++pos_;
    if (!atEnd() && bytes_[pos_] == '\n') ++pos_;
  }

  std::string_view bytes_;
  std::string shown_;
  std::size_t pos_ = 0;
};

std::string readWholeFile(const std::filesystem::path& file) {
  FileHandle handle(openRegularFile(file, O_RDONLY, "descriptor open"));
  if (!handle.isOpen()) {
    throwSystemFailure(errno, FileOperation::ReadDescriptor, "descriptor open", file);
  }
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < kLargestDescriptor) {
    const ssize_t got = ::read(handle.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadDescriptor, "descriptor read", file);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// What follows the descriptor file's name in the name of a save's temporary.
constexpr std::string_view kTemporaryMark = ".new-";

// The directory `handle` is open on, as a path that reaches it through the
// handle: still the same directory after it is renamed or replaced.
std::filesystem::path pathThrough(int handle) {
  return std::filesystem::path("/proc/self/fd") / std::to_string(handle);
}

// A descriptor linked on purpose stays linked: the file the link names is
// the one replaced. A dangling link is replaced itself.
std::optional<std::filesystem::path> linkedFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return std::nullopt;
  std::filesystem::path named = std::filesystem::canonical(file, error);
  if (error) return std::nullopt;
  return named;
}

int openDirectory(const std::filesystem::path& directory, const std::filesystem::path& shown) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor open", shown);
  return fd;
}

// The new descriptor never grants more than the one it replaces did.
void keepPermissionsOf(int directory, const std::string& previous, int fd) {
  struct stat old {};
  struct stat fresh {};
  if (::fstatat(directory, previous.c_str(), &old, 0) == 0 && ::fstat(fd, &fresh) == 0) {
    ::fchmod(fd, fresh.st_mode & old.st_mode & 0777);
  }
}

}  // namespace

DescriptorReplacement::DescriptorReplacement(const std::filesystem::path& directory,
                                             int directoryHandle) {
  if (directoryHandle < 0) {
    ownDirectory_ = FileHandle(openDirectory(directory, directory / kDescriptorFileName));
    directoryHandle = ownDirectory_.get();
  }
  directory_ = directoryHandle;
  const std::filesystem::path present =
      matchIgnoringCase(pathThrough(directory_) / kDescriptorFileName);
  targetName_ = present.filename().string();
  shown_ = directory / targetName_;
  if (const std::optional<std::filesystem::path> linked = linkedFile(present)) {
    ownDirectory_ = FileHandle(openDirectory(linked->parent_path(), *linked));
    directory_ = ownDirectory_.get();
    targetName_ = linked->filename().string();
    shown_ = *linked;
  }
  for (unsigned attempt = 0;; ++attempt) {
    temporaryName_ = targetName_ + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                     std::to_string(attempt);
    temporary_ = FileHandle(::openat(directory_, temporaryName_.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                     static_cast<mode_t>(kNewFileMode)));
    if (temporary_.isOpen()) break;
    if (errno != EEXIST || attempt > 100) {
      throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor create", shown_);
    }
  }
  keepPermissionsOf(directory_, targetName_, temporary_.get());
}

DescriptorReplacement::~DescriptorReplacement() {
  if (!replaced_) ::unlinkat(directory_, temporaryName_.c_str(), 0);
}

void DescriptorReplacement::commit(const ArchiveDescriptor& descriptor) {
  const ReplacementFailure failed = putInPlace(temporary_, formatDescriptor(descriptor), directory_,
                                               temporaryName_, targetName_, "descriptor");
  if (failed.error != 0) {
    throwSystemFailure(failed.error, FileOperation::WriteDescriptor, failed.site, shown_);
  }
  replaced_ = true;
  // Some file systems cannot flush a directory; the rename itself is done.
  if (::fsync(directory_) != 0 && errno != EINVAL) {
    throwSystemFailure(errno, FileOperation::WriteDescriptor, "descriptor directory flush",
                       shown_.parent_path());
  }
}

std::string formatDescriptor(const ArchiveDescriptor& descriptor) {
  std::string marker = descriptor.configurationMarker.substr(0, kMarkerLength);
  marker.resize(kMarkerLength, ' ');
  return fieldAsWritten(descriptor.name) + "\r\n" + " " + std::to_string(descriptor.noteCount) +
         " \r\n" + fieldAsWritten(descriptor.path) + "\r\n" + marker + "\r\n";
}

ArchiveDescriptor parseDescriptor(std::string_view bytes, std::string shownName) {
  DescriptorReader reader(bytes, std::move(shownName));
  ArchiveDescriptor descriptor;
  descriptor.name = reader.field();
  descriptor.noteCount = reader.count();
  descriptor.path = reader.field();
  descriptor.configurationMarker = reader.marker();
  return descriptor;
}

DescriptorItems inspectDescriptor(std::string_view bytes) {
  DescriptorReader reader(bytes, kDescriptorFileName);
  DescriptorItems items;
  try {
    items.descriptor.name = reader.field();
    ++items.itemsRead;
    items.countText = reader.field();
    ++items.itemsRead;
    const std::optional<std::int64_t> count = readCount(items.countText);
    items.countIsNumber = count.has_value();
    items.descriptor.noteCount = count.value_or(0);
    items.descriptor.path = reader.field();
    ++items.itemsRead;
    items.descriptor.configurationMarker = reader.marker();
    ++items.itemsRead;
  } catch (const Failure&) {
    // The text ended: the items read so far are all there is.
  }
  return items;
}

std::string readDescriptorText(const std::filesystem::path& directory) {
  return readWholeFile(descriptorFilePath(directory));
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
  const std::filesystem::path file = descriptorFilePath(directory);
  return parseDescriptor(readWholeFile(file), shownFileName(file));
}

void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  DescriptorReplacement(directory).commit(descriptor);
}

}  // namespace morfeta
