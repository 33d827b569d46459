/*
 * Asks for the name and path of a new archive, has the user confirm, then makes its files. The
 * record file comes first and the descriptor last, so a descriptor is not written for an archive
 * whose record file could not be made. The session takes over the new descriptor only when both
 * steps have succeeded.
 */
#include "archive/ArchiveCreation.h"

#include <unistd.h>

#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/PathInput.h"
#include "archive/RecordFile.h"
#include "archive/SystemFailure.h"
#include "editor/LineEditor.h"
#include "shell/Session.h"
#include "shell/widgets/YesNoPrompt.h"

namespace morfeta {
namespace {

constexpr int kNameWidth = 8;

// Removes the record file this creation made when the creation fails after
// it, so a failed creation leaves the disk as it found it.
class CreatedFileGuard {
 public:
  // `armed` tells whether this creation made the file; a record file that was there before is left
  // alone on failure.
  CreatedFileGuard(std::filesystem::path file, bool armed)
      : file_(std::move(file)), armed_(armed) {}
  ~CreatedFileGuard() {
    if (armed_) ::unlink(file_.c_str());
  }
  CreatedFileGuard(const CreatedFileGuard&) = delete;
  CreatedFileGuard& operator=(const CreatedFileGuard&) = delete;
  void keep() { armed_ = false; }

 private:
  std::filesystem::path file_;
  bool armed_;
};

}  // namespace

void createArchive(const std::filesystem::path& directory, const ArchiveDescriptor& descriptor) {
  // Must come before the open below, which can create a file: a refused name then leaves nothing
  // behind.
  checkArchiveName(directory, descriptor);
  const std::filesystem::path records = recordFilePath(directory, descriptor);
  RecordFile file = RecordFile::open(records);
  file.close();
  CreatedFileGuard guard(records, file.created());
  if (file.created()) {
    // A bare file name has an empty parent path, which cannot be opened as a directory, so "."
    // stands in for it.
    const std::filesystem::path parent = records.has_parent_path() ? records.parent_path() : ".";
    if (const int error = syncDirectory(parent); error != 0) {
      throwSystemFailure(error, FileOperation::OpenRecordFile, "record file create");
    }
  }
  writeDescriptor(directory, descriptor);
  // Reached only when the descriptor was written without a throw; from here the record file stays.
  guard.keep();
}

void ArchiveCreation(Session& session) {
  TextScreen& screen = session.screen();
  screen.clear();
  screen.locate(2, 30);
  screen.printText("FORMAZIONE ARCHIVIO");
  screen.locate(5, 1);
  screen.printText(" -Nome dell'archivio ? ");
  LineEditor(session.console, session.answer, kNameWidth, EntryMode::TextMode);
  if (session.answer.text.empty()) return;

  ArchiveDescriptor fresh;
  fresh.name = session.answer.text;
  // With a count of 0, whatever records an existing record file holds lie past the count and are
  // no notes.
  fresh.noteCount = 0;
  fresh.configurationMarker = kNewConfigurationMarker;

  screen.lineEnd();
  screen.printText("Path  es. A:\\     : ");
  fresh.path = PathInput(session.console);

  screen.lineEnd();
  screen.locate(screen.row(), 5);
  screen.printLine("ATTENTO: se vi \x8A gi\x85 un archivio Morfeta, verr\x85 cancellato !!");
  screen.lineEnd();
  screen.locate(screen.row(), 30);
  screen.printText("Devo procedere ? ");
  // Up to here nothing on disk or in the session's descriptor has changed, so leaving needs no
  // cleanup.
  if (YesNoPrompt(session.console, session.answer) != YesNoAnswer::Yes) return;

  createArchive(session.directory, fresh);
  session.descriptor = fresh;
}

}  // namespace morfeta
