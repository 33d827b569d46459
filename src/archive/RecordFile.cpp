/*
 * Reads and writes fixed 74-byte records at offsets worked out from their numbers, so no file
 * position is shared between calls. Reads go through readRecords, which fills in whatever the file
 * does not hold; writes go through writeLaidOut, which does not flush. write() and writeRun() add
 * the flush and the cutting back themselves, while a caller of writeLaidOut does both on its own.
 * Numbers are checked by recordOffset before the file is touched, and system errors leave as
 * Failures, except in the two noexcept methods.
 */
#include "archive/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "archive/ArchiveLock.h"
#include "archive/ArchivePaths.h"
#include "archive/RegularFile.h"
#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

constexpr std::int64_t kLargestNumber = std::numeric_limits<std::int64_t>::max() / kRecordLength;

const std::string& blankRecord() {
  static const std::string record = std::string(kNoteWidth, ' ') + "\r\n";
  return record;
}

// Gives the byte where record `number` starts: 0 for record 1, 148 for record 3. The limit is
// tested by subtracting `count`, since adding it to a huge number could itself overflow; past this
// check neither the offset nor the end of the run leaves 64 bits.
off_t recordOffset(std::int64_t number, std::int64_t count, const char* site) {
  if (number < 1 || count < 0 || number > kLargestNumber - count) {
    throw Failure(failures::kBadFileNameOrNumber, site);
  }
  return static_cast<off_t>((number - 1) * kRecordLength);
}

// A last record shorter than 74 bytes, as an editor may leave the end of
// a file: the bytes it holds without a line end of their own, padded with
// blanks to 72, then CR LF. The next write of the record completes it.
void completeShortRecord(char* record, std::size_t held) {
  // Ten bytes held, eight letters and CR LF, give a text of 8; blanks then fill places 8 to 71.
  // Only the bytes below `text` are kept, so what the buffer held beyond them does not matter.
  std::size_t text = std::min<std::size_t>(held, kNoteWidth);
  while (text > 0 && (record[text - 1] == '\r' || record[text - 1] == '\n')) --text;
  std::fill(record + text, record + kNoteWidth, ' ');
  record[kNoteWidth] = '\r';
  record[kNoteWidth + 1] = '\n';
}

// Tells a missing record file from a missing directory, which open() reports differently. A bare
// file name has no parent path and stands in the current directory.
bool parentExists(const std::filesystem::path& file) {
  const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
  struct stat info {};
  return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

RecordFile RecordFile::open(const std::filesystem::path& file, RecordFileOptions options) {
  RecordFile records;
  records.file_ = file;
  const auto mode = static_cast<mode_t>(kNewFileMode);
  if (options.readOnly) {
    options.createIfMissing = false;
    records.handle_ = FileHandle(openRegularFile(file, O_RDONLY, "record file open"));
  } else if (options.createIfMissing) {
    // O_EXCL makes the open fail when the file is there, so created_ is true only if this very
    // call made it.
    records.handle_ =
        FileHandle(openRegularFile(file, O_RDWR | O_CREAT | O_EXCL, "record file open", mode));
    records.created_ = records.isOpen();
  }
  // Reached when creation was not asked for, or when it met a file already there (EEXIST), which
  // is then opened as it is. Any other creation error skips this and is reported below.
  if (!records.isOpen() && !options.readOnly && (!options.createIfMissing || errno == EEXIST)) {
    records.handle_ = FileHandle(openRegularFile(file, O_RDWR, "record file open"));
  }
  if (!records.isOpen()) {
    // Kept aside because parentExists calls stat, which may change errno.
    const int error = errno;
    if (error == ENOENT && !options.createIfMissing && parentExists(file)) {
      throw Failure(failures::kPathFileAccessError, "record file missing",
                    failureDetail(shownFileName(file), error));
    }
    throwSystemFailure(error, FileOperation::OpenRecordFile, "record file open", file);
  }
  if (options.lock) lockExclusively(records.handle_.get(), "record file lock", file);
  return records;
}

RecordFile RecordFile::reader() const {
  RecordFile copy;
  copy.file_ = file_;
  // Through the open descriptor, not the name, which may name another file
  // by now; a separate open, so that closing it leaves this one's lock be.
  const std::string self = "/proc/self/fd/" + std::to_string(handle_.get());
  copy.handle_ = FileHandle(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
  // Where /proc is not mounted, the name is the only way left to reach the file.
  if (!copy.isOpen()) copy.handle_ = FileHandle(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!copy.isOpen()) {
    throwSystemFailure(errno, FileOperation::OpenRecordFile, "record file open", file_);
  }
  return copy;
}

std::string RecordFile::read(std::int64_t number) const {
  std::string out;
  readBlock(number, 1, out);
  return out;
}

void RecordFile::readBlock(std::int64_t first, std::int64_t count, std::string& out) const {
  // Checked before the resize, so that a bad number or a negative count throws with `out`
  // unchanged.
  recordOffset(first, count, "record read");
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(count) * kRecordLength);
  readRecords(first, count, out.data() + start);
}

void RecordFile::readRecords(std::int64_t first, std::int64_t count, char* out) const {
  const off_t offset = recordOffset(first, count, "record read");
  if (count == 0) return;
  const auto bytes = static_cast<std::size_t>(count) * kRecordLength;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got =
        ::pread(handle_.get(), out + done, bytes - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadRecord, "record read", file_);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Past the end of the file (which may have shrunk since it was opened)
  // the records read as blank notes; a short last record keeps its text.
  const std::size_t whole = done / kRecordLength * kRecordLength;
  const std::size_t held = done - whole;
  for (std::size_t at = whole + (held > 0 ? kRecordLength : 0); at < bytes; at += kRecordLength) {
    blankRecord().copy(out + at, kRecordLength);
  }
  if (held > 0) completeShortRecord(out + whole, held);
}

std::int64_t RecordFile::recordsHeld() const {
  // Rounds up: 148 bytes are 2 records, 149 are 3, and an empty file holds none.
  return (size() + kRecordLength - 1) / kRecordLength;
}

void RecordFile::write(std::int64_t number, std::string_view text) {
  writeRun(number, {std::string(text)});
}

void RecordFile::writeRun(std::int64_t first, const std::vector<std::string>& texts) {
  if (texts.empty()) {
    // Nothing to write, but a bad number is refused all the same.
    recordOffset(first, 0, "record write");
    return;
  }
  std::string run;
  run.reserve(texts.size() * kRecordLength);
  for (const std::string& text : texts) appendRecordLayout(run, text);
  // Measured before the write, which may lengthen the file; a failed run is cut back to this size
  // only if it reaches past it, so records that were there before are not cut off.
  const std::int64_t sizeBefore = size();
  try {
    writeLaidOut(first, run);
    flush();
  } catch (const Failure&) {
    // A half-written record beyond the old end would read as a torn note.
    if (recordOffset(first, 0, "record write") + static_cast<off_t>(run.size()) > sizeBefore) {
      cutBack(sizeBefore);
    }
    throw;
  }
}

void RecordFile::writeLaidOut(std::int64_t first, std::string_view records) {
  const off_t offset = recordOffset(
      first, static_cast<std::int64_t>(records.size() / kRecordLength), "record write");
  if (records.empty()) return;
  struct stat before {};
  if (::fstat(handle_.get(), &before) != 0) {
    throwSystemFailure(errno, FileOperation::WriteRecord, "record write", file_);
  }
  // The file (or its directory) was removed while open: a note written now
  // would be lost with it, though reported as stored.
  if (before.st_nlink == 0) {
    throw Failure(failures::kPathNotFound, "record write",
                  failureDetail(shownFileName(file_), ENOENT));
  }
  if (const int error = writeAll(handle_.get(), records, offset); error != 0) {
    throwSystemFailure(error, FileOperation::WriteRecord, "record write", file_);
  }
}

void RecordFile::flush() {
  // fdatasync also brings out a changed file size, without which appended records could not be
  // read back, but may leave the timestamps for later.
  if (::fdatasync(handle_.get()) != 0) {
    throwSystemFailure(errno, FileOperation::WriteRecord, "record flush", file_);
  }
}

void RecordFile::startFlush(std::int64_t first, std::int64_t count) noexcept {
  // Tests the range itself, since recordOffset throws and an exception leaving a noexcept method
  // ends the program. This is only a head start: the records count as stored after flush(), not
  // before.
  if (first < 1 || count < 1 || first > kLargestNumber - count) return;
  [[maybe_unused]] const int ignored =
      ::sync_file_range(handle_.get(), static_cast<off_t>((first - 1) * kRecordLength),
                        static_cast<off_t>(count * kRecordLength), SYNC_FILE_RANGE_WRITE);
}

void RecordFile::cutBack(std::int64_t size) noexcept {
  [[maybe_unused]] const int ignored = ::ftruncate(handle_.get(), static_cast<off_t>(size));
}

char* appendBlankRecord(std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + kRecordLength, ' ');
  out[start + kNoteWidth] = '\r';
  out[start + kNoteWidth + 1] = '\n';
  // The pointer leads into `out` and holds only until the string next grows.
  return out.data() + start;
}

void appendRecordLayout(std::string& out, std::string_view text) {
  text = text.substr(0, kNoteWidth);
  // `text` must not be a view into `out`, whose growth may move its characters before they are
  // copied.
  text.copy(appendBlankRecord(out), text.size());
}

std::int64_t RecordFile::size() const {
  struct stat info {};
  if (::fstat(handle_.get(), &info) != 0) {
    throwSystemFailure(errno, FileOperation::ReadRecord, "record file size", file_);
  }
  return static_cast<std::int64_t>(info.st_size);
}

std::filesystem::path recordFilePath(const std::filesystem::path& directory,
                                     const ArchiveDescriptor& descriptor) {
  return matchIgnoringCase(hostRecordFile(directory, descriptor.path, descriptor.name));
}

}  // namespace morfeta
