#include "archive/RecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "archive/SystemFailure.h"

namespace morfeta {
namespace {

std::string blankRecord() { return std::string(kNoteWidth, ' ') + "\r\n"; }

}  // namespace

RecordFile::~RecordFile() { close(); }

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
  }
  return *this;
}

RecordFile RecordFile::open(const std::filesystem::path& file) {
  RecordFile records;
  records.fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (records.fd_ < 0) throwSystemFailure(errno, FileOperation::OpenRecordFile, "record file open");
  records.file_ = file;
  return records;
}

void RecordFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string RecordFile::read(std::int64_t number) const {
  std::string out;
  readBlock(number, 1, out);
  return out;
}

void RecordFile::readBlock(std::int64_t first, std::int64_t count, std::string& out) const {
  const std::size_t start = out.size();
  const auto bytes = static_cast<std::size_t>(count) * kRecordLength;
  out.resize(start + bytes);
  std::size_t done = 0;
  const off_t offset = static_cast<off_t>(first - 1) * kRecordLength;
  while (done < bytes) {
    const ssize_t got = ::pread(fd_, out.data() + start + done, bytes - done,
                                offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadRecord, "record read");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Records cut short by the end of the file read as blank notes.
  const std::size_t whole = done / kRecordLength * kRecordLength;
  for (std::size_t at = whole; at < bytes; at += kRecordLength) {
    out.replace(start + at, kRecordLength, blankRecord());
  }
}

void RecordFile::write(std::int64_t number, std::string_view text) {
  std::string record(text.substr(0, kNoteWidth));
  record.resize(kNoteWidth, ' ');
  record += "\r\n";
  const off_t offset = static_cast<off_t>(number - 1) * kRecordLength;
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t put = ::pwrite(fd_, record.data() + done, record.size() - done,
                                 offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::WriteRecord, "record write");
    }
    done += static_cast<std::size_t>(put);
  }
  if (::fdatasync(fd_) != 0) throwSystemFailure(errno, FileOperation::WriteRecord, "record flush");
}

std::filesystem::path recordFilePath(const std::filesystem::path& directory,
                                     const ArchiveDescriptor& descriptor) {
  std::string name = descriptor.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return directory / (descriptor.path + name + kRecordFileExtension);
}

}  // namespace morfeta
