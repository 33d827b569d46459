#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/DescriptorFile.h"
#include "archive/OpenArchive.h"

namespace morfeta {

// New notes after the last one of an open archive, written in as many
// pieces as the caller likes and made part of the archive all at once by
// commit(): the records reach the disk first, then one replacement of the
// descriptor raises the count over them, so a stop at any moment leaves all
// of them in the archive or none, and never a count beyond the notes on the
// disk.
//
// Nothing is written before the descriptor's temporary is made, so a
// directory that cannot take it refuses before the record file changes. A
// short last record (an editor's cut end) is completed, blanks and CR LF, in
// the same write as the first new records. When anything fails before the
// count is raised, or the append is dropped without a commit, the record
// file is cut back to its size before the append.
class RecordAppend {
 public:
  explicit RecordAppend(OpenArchive& archive);
  ~RecordAppend();
  RecordAppend(const RecordAppend&) = delete;
  RecordAppend& operator=(const RecordAppend&) = delete;

  // Writes `records`, whole records as appendRecordLayout lays them out,
  // after those added so far.
  void addLaidOut(std::string_view records);
  // Writes the records holding `texts`, one record each.
  void add(const std::vector<std::string>& texts);
  // How many records were added so far.
  std::int64_t added() const { return next_ - firstNew_; }
  // Brings the records to the disk and raises the archive's count (on the
  // disk and in memory) over them.
  void commit();
  // Whether the raised count is on the disk (a failure flushing the
  // directory afterwards leaves it there).
  bool committed() const { return descriptor_.replaced(); }

 private:
  OpenArchive& archive_;
  DescriptorReplacement descriptor_;
  std::int64_t sizeBefore_;
  std::int64_t firstNew_;
  std::int64_t next_;
  // The short last record, completed, to go out with the first new ones.
  std::string completedLast_;
  bool written_ = false;
};

}  // namespace morfeta
