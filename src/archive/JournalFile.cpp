/*
 * Finds, opens, reads, appends to, cuts and replaces the journal beside an archive's descriptor. A
 * JournalPlace, built from a path or from a held directory handle, tells the open, unlink and
 * rename calls where to act. A JournalFile then keeps the open handle together with the device and
 * inode seen at opening, so that it can later tell whether the name still leads to the same file.
 * scanJournal works on bytes alone and reports how far the whole entries reach, an offset of the
 * kind appendAt and cutTo take. Failures are thrown, but a journal missing on reading gives an
 * object that is not open.
 */
#include "archive/JournalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/FileReplacement.h"
#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {
namespace {

// A journal is its entries' few hundred bytes each; a file past this size
// is not read into memory.
constexpr std::int64_t kLargestJournal = std::int64_t{256} << 20;

// A name without any letters does not count as lower case, hence the second test.
bool lowerCaseName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

[[noreturn]] void refuse(const std::filesystem::path& file, const char* site,
                         const std::string& reason) {
  throw Failure(failures::kPathFileAccessError, site, failureDetail(shownFileName(file), reason));
}

// A bare file name has an empty parent path, which cannot be opened as a directory; "." stands for
// it.
std::filesystem::path parentOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

std::filesystem::path journalFilePath(const std::filesystem::path& directory) {
  std::string name = kJournalFileName;
  // The journal follows the letter case of the descriptor's name on the disk, so a directory with
  // lower-case names gets a lower-case journal.
  if (lowerCaseName(descriptorFilePath(directory).filename().string())) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  }
  return matchIgnoringCase(directory / name);
}

// Collects entries up to the first line that is not whole or not in sequence. A bad last line is
// reported as torn, a bad line before it as damage, and `entries` and `wholeEnd` keep what came
// before either.
JournalScan scanJournal(std::string_view bytes) {
  JournalScan scan;
  std::int64_t lineNumber = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    ++lineNumber;
    const std::size_t end = bytes.find('\n', at);
    // True for a line without LF and for one whose LF is the final byte.
    const bool last = end == std::string_view::npos || end + 1 == bytes.size();
    const std::string_view line =
        bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    std::optional<JournalEntry> entry;
    if (end != std::string_view::npos) entry = parseJournalEntry(line);
    // Numbers must rise by exactly one, so 5 must follow 4. The first entry may carry any number,
    // as it has nothing to follow.
    if (entry && !scan.entries.empty() && entry->sequence != scan.entries.back().sequence + 1) {
      scan.damage = "voce " + std::to_string(lineNumber) + ": numerata " +
                    std::to_string(entry->sequence) + " dopo la " +
                    std::to_string(scan.entries.back().sequence);
      return scan;
    }
    if (!entry) {
      if (last) {
        // Its beginning tells what it was about; an entry is never longer.
        scan.torn = std::string(line.substr(0, kLongestJournalLine));
      } else {
        scan.damage = "voce " + std::to_string(lineNumber) + " danneggiata";
      }
      return scan;
    }
    scan.entries.push_back(std::move(*entry));
    at = end + 1;
    // Two entries of 100 bytes, LF included, followed by 30 torn bytes leave this at 200.
    scan.wholeEnd = static_cast<std::int64_t>(at);
  }
  return scan;
}

JournalPlace journalPlace(const std::filesystem::path& directory, int directoryHandle) {
  // Without a handle the place is a plain path, and AT_FDCWD makes the *at calls treat it as one.
  if (directoryHandle < 0) {
    const std::filesystem::path file = journalFilePath(directory);
    return {AT_FDCWD, file.string(), file};
  }
  // Names are matched within the held directory, wherever it now lies.
  const std::filesystem::path held = "/proc/self/fd/" + std::to_string(directoryHandle);
  const std::string name = journalFilePath(held).filename().string();
  // Only the bare name found through /proc is kept for use with the handle; the caller's path
  // serves for messages.
  return {directoryHandle, name, directory / name};
}

namespace {

// Brings a new name in the journal's directory to the disk.
void syncDirectoryOf(const JournalPlace& place, const char* site) {
  int error = 0;
  if (place.directory == AT_FDCWD) {
    // EINVAL from fsync means that the file system cannot flush a directory, and is not counted as
    // a failure below.
    error = syncDirectory(parentOf(place.shown));
  } else if (::fsync(place.directory) != 0 && errno != EINVAL) {
    error = errno;
  }
  if (error != 0)
    throwSystemFailure(error, FileOperation::WriteJournal, site, parentOf(place.shown));
}

// The journal's entry, looked at without following a link: a link, a FIFO,
// a device or a directory is refused before it is opened (opening some
// already acts).
void refuseWhatIsNoFile(const JournalPlace& place) {
  struct stat seen {};
  // A failed look is no refusal: a missing file or other error is left for the open that follows
  // to meet.
  if (::fstatat(place.directory, place.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISLNK(seen.st_mode)) refuse(place.shown, "journal open", "\xC3\xA8 un collegamento");
  if (!S_ISREG(seen.st_mode)) refuse(place.shown, "journal open", "non \xC3\xA8 un file regolare");
}

}  // namespace

JournalFile JournalFile::openToRead(const JournalPlace& place) {
  JournalFile journal;
  journal.place_ = place;
  refuseWhatIsNoFile(place);
  // The entry may be swapped after the look above: O_NOFOLLOW then fails with ELOOP on a link, and
  // O_NONBLOCK keeps the open from waiting on a FIFO.
  journal.handle_ = FileHandle(::openat(place.directory, place.name.c_str(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!journal.isOpen()) {
    // No journal is a normal answer here, so the caller must test isOpen() before reading.
    if (errno == ENOENT) return journal;
    if (errno == ELOOP) refuse(place.shown, "journal open", "\xC3\xA8 un collegamento");
    throwSystemFailure(errno, FileOperation::ReadJournal, "journal open", place.shown);
  }
  journal.checkOpened(FileOperation::ReadJournal);
  return journal;
}

JournalFile JournalFile::openToWrite(const JournalPlace& place) {
  JournalFile journal;
  journal.place_ = place;
  refuseWhatIsNoFile(place);
  // O_EXCL makes the call succeed only if it creates the file, which is how `created_` is known
  // for certain. A file already there gives EEXIST and is opened by the second call.
  journal.handle_ = FileHandle(::openat(place.directory, place.name.c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        static_cast<mode_t>(kNewFileMode)));
  if (journal.isOpen()) {
    journal.created_ = true;
  } else if (errno == EEXIST) {
    journal.handle_ = FileHandle(::openat(place.directory, place.name.c_str(),
                                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  }
  if (!journal.isOpen()) {
    if (errno == ELOOP) refuse(place.shown, "journal open", "\xC3\xA8 un collegamento");
    throwSystemFailure(errno, FileOperation::WriteJournal, "journal open", place.shown);
  }
  journal.checkOpened(FileOperation::WriteJournal);
  // Flushing the file does not by itself bring its name to the disk, so the directory of a new
  // journal is flushed too.
  if (journal.created_) syncDirectoryOf(place, "journal create");
  return journal;
}

void JournalFile::checkOpened(FileOperation operation) {
  struct stat info {};
  if (::fstat(handle_.get(), &info) != 0) {
    throwSystemFailure(errno, operation, "journal open", place_.shown);
  }
  // The entry may have changed between the look and the open.
  if (!S_ISREG(info.st_mode)) refuse(place_.shown, "journal open", "non \xC3\xA8 un file regolare");
  ::fcntl(handle_.get(), F_SETFL, ::fcntl(handle_.get(), F_GETFL) & ~O_NONBLOCK);
  // Kept for unchangedSince, which compares them with the file that the name leads to later.
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

std::int64_t JournalFile::size() const {
  struct stat info {};
  if (::fstat(handle_.get(), &info) != 0) {
    throwSystemFailure(errno, FileOperation::ReadJournal, "journal size", place_.shown);
  }
  return static_cast<std::int64_t>(info.st_size);
}

std::string JournalFile::readAll() const {
  const std::int64_t expected = size();
  if (expected > kLargestJournal) {
    refuse(place_.shown, "journal read", "troppo grande (--history --forget-before per sfoltirlo)");
  }
  std::string bytes(static_cast<std::size_t>(expected), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(handle_.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadJournal, "journal read", place_.shown);
    }
    // The file became shorter after its size was taken; the buffer is then trimmed to what was
    // read. Bytes added after that moment are not read.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// False when the name is gone, leads to another file or a link, or the open file's size differs.
// After replaceJournal a JournalFile opened earlier fails this test, because the rename put a new
// inode under the name.
bool JournalFile::unchangedSince(std::int64_t expectedSize) const {
  struct stat now {};
  struct stat opened {};
  return ::fstatat(place_.directory, place_.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(handle_.get(), &opened) == 0 && now.st_dev == device_ && now.st_ino == inode_ &&
         opened.st_size == expectedSize;
}

void JournalFile::appendAt(std::int64_t offset, std::string_view bytes) {
  const char* site = "journal write";
  // The first error is held in `error`, since the clean-up calls below may overwrite errno.
  int error = writeAll(handle_.get(), bytes, offset);
  if (error == 0 && ::fdatasync(handle_.get()) != 0) {
    error = errno;
    site = "journal flush";
  }
  if (error != 0) {
    // Half an entry would read as a torn one; none is better, and no
    // journal better than an empty one this open made.
    [[maybe_unused]] const int ignored = ::ftruncate(handle_.get(), static_cast<off_t>(offset));
    if (created_ && offset == 0) ::unlinkat(place_.directory, place_.name.c_str(), 0);
    throwSystemFailure(error, FileOperation::WriteJournal, site, place_.shown);
  }
  // An entry is now on the disk, so a later failure at offset 0 must not delete the file as one
  // just made.
  created_ = false;
}

void JournalFile::cutTo(std::int64_t newSize) {
  if (::ftruncate(handle_.get(), static_cast<off_t>(newSize)) != 0 ||
      ::fdatasync(handle_.get()) != 0) {
    throwSystemFailure(errno, FileOperation::WriteJournal, "journal cut", place_.shown);
  }
}

constexpr std::string_view kJournalTemporaryMark = ".new-";

// The name must be longer than the prefix: the mark with nothing after it does not count. What
// follows the mark is not examined.
bool isJournalTemporary(std::string_view fileName) {
  const std::string prefix = std::string(kJournalFileName) + std::string(kJournalTemporaryMark);
  return fileName.size() > prefix.size() &&
         equalIgnoringCase(fileName.substr(0, prefix.size()), prefix);
}

void replaceJournal(const JournalPlace& place, std::string_view bytes) {
  // The process id keeps two running processes apart. A leftover under the same name, from an
  // earlier process with that id, is unlinked first, as O_EXCL would otherwise fail on it.
  const std::string temporary =
      place.name + std::string(kJournalTemporaryMark) + std::to_string(::getpid());
  ::unlinkat(place.directory, temporary.c_str(), 0);
  FileHandle handle(::openat(place.directory, temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(kNewFileMode)));
  if (!handle.isOpen()) {
    throwSystemFailure(errno, FileOperation::WriteJournal, "journal create", place.shown);
  }
  // The temporary lies in the journal's own directory, so the rename stays within one file system.
  const ReplacementFailure failed =
      putInPlace(handle, bytes, place.directory, temporary, place.name, "journal");
  if (failed.error != 0) {
    handle.reset();
    ::unlinkat(place.directory, temporary.c_str(), 0);
    throwSystemFailure(failed.error, FileOperation::WriteJournal, failed.site, place.shown);
  }
  // The rename itself must reach the disk. If this flush fails the new journal is already in
  // place, although the caller gets a failure.
  syncDirectoryOf(place, "journal directory flush");
}

}  // namespace morfeta
