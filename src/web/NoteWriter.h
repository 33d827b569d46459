#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "archive/NoteUpdate.h"
#include "archive/OpenArchive.h"

namespace morfeta {

// The archive opened for writing, held under its lock for as long as the
// server runs, so that no full screen or import changes it meanwhile. A
// new note is stored as the insertion stores it (the import's note rules,
// then appendRecords); a note is replaced by the update's rules. Every
// change is on the disk before the call returns. Safe from several
// threads: one change at a time.
class NoteWriter {
 public:
  // Failure 70 when another program holds the archive.
  explicit NoteWriter(const std::filesystem::path& directory);

  struct Outcome {
    std::optional<UpdateRefusal> refusal;
    std::int64_t number = 0;  // the note's number (its last record)
  };
  // `utf8` as a new note after the last one.
  Outcome insert(std::string_view utf8);
  // The note that holds record `number` replaced by `utf8`; empty blanks it.
  Outcome replace(std::int64_t number, std::string_view utf8);

 private:
  std::mutex mutex_;
  OpenArchive archive_;
};

}  // namespace morfeta
