#pragma once
#include <cstdint>
#include <string>

#include "base/DescriptorFields.h"

namespace morfeta {

inline constexpr int kNoteWidth = 72;
inline constexpr int kRecordLength = kNoteWidth + 2;  // text, CR, LF
// As the 72nd character of a note: the note goes on in the next record.
inline constexpr char kContinuationMark = '@';
inline constexpr const char* kDescriptorFileName = "DESCRIVE.MRF";
inline constexpr const char* kRecordFileExtension = ".MRF";
inline constexpr const char* kNewConfigurationMarker = "ConfiguraPIC";

// The archive as its descriptor file tells it. Counts and record numbers
// are 64-bit throughout; only the four-digit displays wrap.
struct ArchiveDescriptor {
  std::string name;  // at most kArchiveNameWidth characters, as stored (may carry trailing blanks)
  std::int64_t noteCount = 0;
  std::string path;                 // as stored, DOS form allowed
  std::string configurationMarker;  // 12 characters, carried through untouched

  bool operator==(const ArchiveDescriptor&) const = default;
};

}  // namespace morfeta
