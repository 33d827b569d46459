#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"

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
// Replaces the descriptor file of `directory` whole. The new text goes to a
// temporary file beside it, reaches the disk, and then takes the old file's
// place in one rename: after a crash or a full disk the old descriptor or
// the new one is there, never a torn one.
void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor);

}  // namespace morfeta
