#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "archive/JournalHistory.h"
#include "archive/OpenArchive.h"

namespace morfeta {

// The journal of an open archive (or one opened for reading), read and
// checked against it; Failure 75 for a journal that cannot be trusted.
JournalHistory archiveHistory(const OpenArchive& archive);

// What taking back the newest change did: the change taken back, or why
// nothing was (in Italian).
struct UndoOutcome {
  std::optional<HistoryEntry> takenBack;
  std::string refusal;
};
// Takes back the newest change of the archive (opened under its lock) that
// is still in effect: an update gets its old bytes back, an insertion or an
// import the count it had before (its records stay in the file past the
// count). The restore is one more change of the journal. Refused, with
// nothing changed, when no change is left to take back or when the archive
// no longer holds what that change left (another program changed it).
UndoOutcome undoNewestChange(OpenArchive& archive);

// Removes from the journal of the archive (opened under its lock) the
// entries older than `time` (seconds since 1970 UTC): those before the
// first entry made at or after it. The journal is replaced whole, as the
// descriptor is saved. Gives how many entries were removed and how many
// are kept.
struct ForgetOutcome {
  std::int64_t removed = 0;
  std::int64_t kept = 0;
};
ForgetOutcome forgetEntriesBefore(OpenArchive& archive, std::int64_t time);

}  // namespace morfeta
