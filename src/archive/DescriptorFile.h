#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"
#include "base/PosixFile.h"

namespace morfeta {

// The four lines as written: name, count in number format (" 12 "), path,
// marker, each ended by CR LF. The marker is always written as 12
// characters, so that it can be read back.
std::string formatDescriptor(const ArchiveDescriptor& descriptor);
// Reads the four items; lines may end in CR LF or LF alone. Failure 62,
// naming `shownName`, when the text ends before the four items or the count
// is not a number of 0 or more (a fraction is rounded to a whole number).
ArchiveDescriptor parseDescriptor(std::string_view bytes,
                                  std::string shownName = kDescriptorFileName);

// A descriptor's text read item by item without failing, for a reader that
// tells what is wrong rather than stopping: how many of the four items the
// text holds, and the count line as written.
struct DescriptorItems {
  ArchiveDescriptor descriptor;  // the items read; a count that is no number reads as 0
  int itemsRead = 0;             // 0 to 4: name, count, path, marker
  bool countIsNumber = false;
  std::string countText;
};
DescriptorItems inspectDescriptor(std::string_view bytes);
// The bytes of the descriptor file of `directory`; a missing file is
// Failure 53.
std::string readDescriptorText(const std::filesystem::path& directory);

// The descriptor file of `directory`: DESCRIVE.MRF, or the existing file
// whose name differs from it only in letter case.
std::filesystem::path descriptorFilePath(const std::filesystem::path& directory);

// Whether `fileName` is a temporary that writeDescriptor leaves behind when
// the run is killed. The temporary is named after the descriptor file as it
// is spelt on the disk, so any letter case of its name counts.
bool isDescriptorTemporary(std::string_view fileName);

// Reads the descriptor file of `directory`; a missing file is Failure 53.
ArchiveDescriptor readDescriptor(const std::filesystem::path& directory);

// A replacement of the descriptor file, begun before the change it is to
// record. Its temporary file is made at once beside the descriptor, so a
// directory that cannot take it refuses before anything else is written;
// commit() fills it, brings it to the disk and puts it in the old file's
// place in one rename: after a crash or a full disk the old descriptor or
// the new one is there, never a torn one. Without a commit the temporary is
// removed. Every step goes through `directoryHandle` (the locked directory
// of the archive) when one is given, so the descriptor is written where the
// lock is even after the directory was renamed; `directory` names files in
// failures, and is opened when no handle is given.
class DescriptorReplacement {
 public:
  explicit DescriptorReplacement(const std::filesystem::path& directory, int directoryHandle = -1);
  ~DescriptorReplacement();
  DescriptorReplacement(const DescriptorReplacement&) = delete;
  DescriptorReplacement& operator=(const DescriptorReplacement&) = delete;

  void commit(const ArchiveDescriptor& descriptor);
  // Whether the new descriptor took the old one's place (a failure after
  // the rename, flushing the directory, leaves it there).
  bool replaced() const { return replaced_; }

 private:
  FileHandle ownDirectory_;
  int directory_ = -1;
  std::string targetName_;
  std::string temporaryName_;
  FileHandle temporary_;
  std::filesystem::path shown_;
  bool replaced_ = false;
};

// Replaces the descriptor file of `directory` whole, as a
// DescriptorReplacement does.
void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor);

}  // namespace morfeta
