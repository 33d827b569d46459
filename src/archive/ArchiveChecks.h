#pragma once
#include "archive/ArchiveDescriptor.h"
#include "archive/RecordFile.h"

namespace morfeta {

// Failure 62 when the descriptor counts more notes than the record file
// holds (a short last record counts as one), naming the record file, the
// count and the records there. Past its end every note would read as a
// blank one, and the next insertion would write far beyond it.
void checkCountWithinRecordFile(const ArchiveDescriptor& descriptor, const RecordFile& records);

}  // namespace morfeta
