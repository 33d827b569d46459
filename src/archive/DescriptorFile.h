#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

// The four lines as written: name, count in number format, path, marker,
// each ended by CR LF.
std::string formatDescriptor(const ArchiveDescriptor& descriptor);
// Reads the four items; throws Failure 62 when the text ends too early.
ArchiveDescriptor parseDescriptor(std::string_view bytes);

// Reads DESCRIVE.MRF in `directory`; a missing file is Failure 53.
ArchiveDescriptor readDescriptor(const std::filesystem::path& directory);
// Replaces DESCRIVE.MRF in `directory` whole.
void writeDescriptor(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor);

}  // namespace morfeta
