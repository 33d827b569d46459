/*
 * Compares the descriptor's note count with the number of records the file holds and throws when
 * the count is the larger.
 */
#include "archive/ArchiveChecks.h"

#include <string>

#include "archive/SystemFailure.h"
#include "base/Failure.h"

namespace morfeta {

void checkCountWithinRecordFile(const ArchiveDescriptor& descriptor, const RecordFile& records) {
  const std::int64_t held = records.recordsHeld();
  // A longer file passes: a count of 5 over 7 records is accepted, as records past the count are
  // no notes.
  if (descriptor.noteCount <= held) return;
  throw Failure(failures::kInputPastEnd, "record count",
                failureDetail(shownFileName(records.file()),
                              "il descrittore conta " + std::to_string(descriptor.noteCount) +
                                  " note, il file ne contiene " + std::to_string(held)));
}

}  // namespace morfeta
