/*
 * Turns the name and path stored in a descriptor into a file on this system. hostRecordFile builds
 * the file name from the text alone, without looking at the disk; matchIgnoringCase then searches
 * the disk for an entry that fits it. checkArchiveName uses both to refuse a name that would make
 * the record file and the descriptor one file.
 */
#include "archive/ArchivePaths.h"

#include <algorithm>
#include <system_error>

#include "base/Blanks.h"
#include "base/Capitals.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"
#include "base/Failure.h"

namespace morfeta {

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return capitalOf(x) == capitalOf(y);
         });
}

namespace {

bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Resolves links in the part of the path that exists; when that fails, the path is only made
// absolute and tidied as text.
std::filesystem::path absoluteOf(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path result = std::filesystem::weakly_canonical(file, error);
  return error ? std::filesystem::absolute(file, error).lexically_normal() : result;
}

}  // namespace

// The link itself is examined, not its target. A status error other than "not found" also counts
// as existing.
bool entryExists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::symlink_status(file, error).type() !=
         std::filesystem::file_type::not_found;
}

std::string trimmedArchiveName(std::string_view name) { return withoutSurroundingBlanks(name); }

std::filesystem::path hostRecordFile(const std::filesystem::path& descriptorDirectory,
                                     std::string_view storedPath, std::string_view name) {
  const std::string fileName = trimmedArchiveName(name) + kRecordFileExtension;
  std::string path(storedPath);
  if (hasDriveLetter(path) || (!path.empty() && path.front() == '\\')) {
    // The drive goes first, so that "C:DATI", which has no separator, leaves the prefix DATI.
    // "C:\DATI\" ends in its separator and leaves none: LIBRI becomes LIBRI.MRF.
    const std::string rest = hasDriveLetter(path) ? path.substr(2) : path;
    const auto separator = rest.find_last_of("\\/");
    const std::string prefix = separator == std::string::npos ? rest : rest.substr(separator + 1);
    return descriptorDirectory / cp437ToUtf8Text(prefix + fileName);
  }
  // No separator is put between path and name: "DATI\" with LIBRI gives DATI/LIBRI.MRF, but "DATI"
  // gives DATILIBRI.MRF.
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::filesystem::path combined = cp437ToUtf8Text(path + fileName);
  return combined.is_absolute() ? combined : descriptorDirectory / combined;
}

std::filesystem::path matchIgnoringCase(const std::filesystem::path& file) {
  if (entryExists(file)) return file;
  // The directories on the way are matched the same way, from the nearest
  // one that exists as named ("DATI\" finds the folder "dati").
  std::filesystem::path directory =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The recursion ends at a directory that exists, at the root, or at a name with no parent.
  if (file.has_parent_path() && directory != file.root_path()) {
    directory = matchIgnoringCase(directory);
  }
  const std::string wanted = file.filename().string();
  std::string best;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string candidate = entry->path().filename().string();
    // Directory order is not fixed, so the smallest name wins: of "libri.mrf" and "Libri.mrf" the
    // second is taken, as L (76) sorts before l (108).
    if (equalIgnoringCase(candidate, wanted) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  // The matched directory is used even when the file is missing, so a file created under this name
  // lands in the existing folder.
  if (best.empty()) return file.has_parent_path() ? directory / wanted : file;
  return file.has_parent_path() ? directory / best : std::filesystem::path(best);
}

void checkArchiveName(const std::filesystem::path& descriptorDirectory,
                      const ArchiveDescriptor& descriptor) {
  const std::string name = trimmedArchiveName(descriptor.name);
  // A control byte (a NUL above all) would cut or bend the file name the
  // system sees; no typed name or path can hold one.
  auto hasControl = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), isControlCode);
  };
  const bool unusable = name.empty() || name == "." || name == ".." ||
                        name.find_first_of("/\\") != std::string::npos || hasControl(name) ||
                        hasControl(descriptor.path);
  if (unusable) throw Failure(failures::kBadFileName, "archive name");

  const std::filesystem::path records =
      hostRecordFile(descriptorDirectory, descriptor.path, descriptor.name);
  const std::filesystem::path descriptorFile = descriptorDirectory / kDescriptorFileName;
  std::error_code error;
  // equivalent() sees through links but gives false when a file is missing. The comparison by name
  // covers that case: DESCRIVE beside the descriptor is refused before either file exists.
  const bool sameFile = std::filesystem::equivalent(matchIgnoringCase(records),
                                                    matchIgnoringCase(descriptorFile), error) ||
                        (equalIgnoringCase(records.filename().string(), kDescriptorFileName) &&
                         absoluteOf(records.parent_path()) == absoluteOf(descriptorDirectory));
  if (sameFile) throw Failure(failures::kBadFileName, "archive name");
}

}  // namespace morfeta
