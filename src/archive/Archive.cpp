#include "archive/Archive.h"

#include "archive/DescriptorFile.h"
#include "shell/Session.h"

namespace morfeta {

void openArchive(Session& session) {
  session.descriptor = readDescriptor(session.directory);
  session.records = RecordFile::open(recordFilePath(session.directory, session.descriptor));
}

void closeArchive(Session& session) { session.records.close(); }

void openArchiveWithRecovery(Session& session) { openArchive(session); }

void saveDescriptor(Session& session) { writeDescriptor(session.directory, session.descriptor); }

}  // namespace morfeta
