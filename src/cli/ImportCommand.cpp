#include "cli/ImportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "archive/ArchiveChange.h"
#include "archive/ArchiveDescriptor.h"
#include "archive/ArchivePaths.h"
#include "archive/NewArchive.h"
#include "archive/NoteRecords.h"
#include "archive/OpenArchive.h"
#include "archive/RecordFile.h"
#include "archive/SystemFailure.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"
#include "base/DescriptorFields.h"
#include "base/NumberText.h"
#include "base/PosixFile.h"
#include "cli/CommandOutput.h"
#include "cli/ImportFormats.h"
#include "cli/InputSource.h"
#include "cli/NoteImport.h"
#include "cli/NoteRestore.h"
#include "cli/RecordBatchWriter.h"

namespace morfeta {
namespace {

// How many bytes of records an import writes at a time: large writes, while
// the memory they take stays a few MiB whatever the size of the input.
constexpr std::size_t kBatchBytes = std::size_t{4} << 20;

std::string placeOf(const InputProblem& problem) {
  std::string place = "riga " + std::to_string(problem.line);
  if (problem.column > 0) place += ", colonna " + std::to_string(problem.column);
  return place;
}

// The archive a new name makes, as the creation dialogue makes it: the
// name padded to its field's 8 characters, an empty path. Refuses what
// that field would not take.
std::optional<ArchiveDescriptor> newArchiveNamed(const std::string& utf8, std::FILE* err) {
  const Cp437Conversion name = utf8ToCp437(utf8);
  const bool unusable = name.problem != Cp437Conversion::Problem::None ||
                        std::any_of(name.text.begin(), name.text.end(), isRefusedInField) ||
                        name.text.size() > static_cast<std::size_t>(kArchiveNameWidth) ||
                        std::any_of(name.text.begin(), name.text.end(), isControlCode);
  if (unusable) {
    reportMessage(err, "--name " + utf8 +
                           ": al massimo 8 caratteri della code page 437, senza , : \" "
                           "né caratteri di controllo");
    return std::nullopt;
  }
  ArchiveDescriptor descriptor;
  descriptor.name = name.text;
  descriptor.name.resize(kArchiveNameWidth, ' ');
  descriptor.configurationMarker = kNewConfigurationMarker;
  return descriptor;
}

// An import under way: the notes of the input laid out as records and
// written in batches after the archive's last note as they are read, the
// count raised once at the end by commit(). Dropped without a commit, it
// takes back what it wrote (and the archive it created), so a refused or
// failed import leaves the archive as it found it. Once a line is refused
// without --skip-bad nothing more is written, but the input is read on, so
// that every refused line is told.
class ImportRun : public ImportSink {
 public:
  ImportRun(OpenArchive& archive, std::optional<ArchiveDescriptor> fresh, const CommandLine& line,
            std::FILE* err)
      : archive_(archive), fresh_(std::move(fresh)), skipBad_(line.skipBad), err_(err) {
    const auto refused = [err](const InputProblem& problem) {
      reportMessage(err, placeOf(problem) + ": " + problem.message);
    };
    if (line.restore) {
      maker_ = std::make_unique<NoteRestoration>(refused);
    } else {
      maker_ = std::make_unique<NotePreparation>(refused);
    }
    // Before the input is read: a directory that cannot take the
    // descriptor refuses the import at once.
    if (!fresh_) begin();
  }
  ~ImportRun() override {
    writer_.reset();
    if (change_ && change_->committed()) return;
    change_.reset();
    if (created_) removeNewArchive(archive_.directory, *fresh_, recordFileMade_);
  }
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  void note(const InputNoteText& note) override {
    maker_->add(note);
    if (maker_->records().size() >= kBatchBytes) writeBatch();
  }
  void problem(const InputProblem& problem) override { maker_->refuse(problem); }
  void warning(const InputProblem& warning) override {
    reportMessage(err_, "avviso: " + placeOf(warning) + ": " + warning.message);
  }

  // After the last entry.
  const NoteRecordMaker& finish() {
    maker_->finish();
    return *maker_;
  }
  // Writes the rest and makes every note part of the archive; the numbers
  // of the first and the last record added.
  std::pair<std::int64_t, std::int64_t> commit() {
    writeBatch(true);
    if (writer_) writer_->drain();
    if (!change_) begin();
    const JournalEntry entry = change_->commit();
    return {entry.countBefore + 1, entry.countAfter};
  }

 private:
  // The import as one change of the journal; its records go past the
  // count batch by batch.
  void begin() {
    if (fresh_) {
      const std::filesystem::path records = recordFilePath(archive_.directory, *fresh_);
      recordFileMade_ = !entryExists(records);
      created_ = true;
      createArchive(archive_.directory, *fresh_);
      openArchive(archive_);
    }
    change_.emplace(archive_, ChangeKind::Import);
    change_->beginAppend();
  }
  // The records made so far, written unless a refusal means nothing is to
  // be stored; on the writer's thread, but the last ones of an import that
  // needed no other batch on this one.
  void writeBatch(bool last = false) {
    std::string& records = maker_->records();
    if (records.empty() || (!skipBad_ && maker_->refusals() > 0)) {
      records.clear();
      return;
    }
    if (!change_) begin();
    if (!writer_ && last) {
      change_->appendLaidOut(records);
      records.clear();
      return;
    }
    if (!writer_) {
      writer_.emplace([this](std::string_view batch) { change_->appendLaidOut(batch); });
    }
    writer_->hand(records);
  }

  OpenArchive& archive_;
  std::optional<ArchiveDescriptor> fresh_;
  bool skipBad_;
  std::FILE* err_;
  std::unique_ptr<NoteRecordMaker> maker_;
  std::optional<ArchiveChange> change_;
  std::optional<RecordBatchWriter> writer_;  // after change_, which it writes through
  bool created_ = false;
  bool recordFileMade_ = false;
};

int importNotes(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err) {
  OpenArchive archive(line.directory);
  // Held from here on, before anything is read or written, like the full
  // screen's: a second program on the archive gets failure 70.
  archive.lock.acquire(archive.directory);
  const bool present = openArchiveIfPresent(archive);
  std::optional<ArchiveDescriptor> fresh;
  if (present && line.restore) {
    reportMessage(err, line.directory.string() +
                           ": c'è già un archivio; --restore ne crea uno in una directory che "
                           "non ne ha");
    return kStatusTrouble;
  }
  if (present && line.name) {
    reportMessage(err, "--name " + *line.name + " ignorato: l'archivio esiste già e si chiama " +
                           cp437ToUtf8Text(trimmedArchiveName(archive.descriptor.name)));
  }
  if (!present) {
    if (!line.name) {
      reportMessage(err, noArchiveIn(line.directory) + "; --name NOME per crearlo");
      return kStatusTrouble;
    }
    fresh = newArchiveNamed(*line.name, err);
    if (!fresh) return kStatusTrouble;
  }

  // A last record ending in the mark waits for a continuation that never
  // came; the first imported note would be read as it.
  const std::int64_t last = archive.descriptor.noteCount;
  if (present && last > 0 && continuesInNextRecord(archive.records.read(last))) {
    reportMessage(err, "record " + fullRecordNumber(last) +
                           ": finisce con il segno di continuazione @ e la prima nota importata "
                           "vi si unirebbe");
    reportMessage(err, "nessuna nota scritta");
    return kStatusNothing;
  }

  FileHandle file;
  if (line.importSource != "-") {
    file = FileHandle(::open(line.importSource.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) throwSystemFailure(errno, FileOperation::ReadInput, "input open");
  }
  InputSource source(file.isOpen() ? file.get() : ::fileno(in));
  ImportRun run(archive, fresh, line, err);
  if (const auto broken = readImportInput(source, line.format, line.delimiter, run)) {
    reportMessage(err, placeOf(*broken) + ": " + broken->message);
    reportMessage(err, "nessuna nota scritta: il testo non si legge oltre questo punto");
    return kStatusNothing;
  }
  const NoteRecordMaker& prepared = run.finish();
  if (prepared.refusals() > 0 && !line.skipBad) {
    reportMessage(err,
                  "nessuna nota scritta, righe rifiutate: " + std::to_string(prepared.refusals()) +
                      (line.restore ? "" : " (--skip-bad per tralasciarle)"));
    return kStatusNothing;
  }
  const auto [first, lastAdded] = run.commit();
  closeArchive(archive);

  std::string report =
      (line.restore ? "Note ripristinate: " : "Note aggiunte: ") + std::to_string(prepared.notes());
  if (prepared.notes() > 0) {
    report += ", record da " + fullRecordNumber(first) + " a " + fullRecordNumber(lastAdded);
  }
  report += "\n";
  if (prepared.blankLines() > 0) {
    report += "Righe vuote saltate: " + std::to_string(prepared.blankLines()) + "\n";
  }
  if (prepared.refusals() > 0) {
    report += "Righe errate tralasciate: " + std::to_string(prepared.refusals()) + "\n";
  }
  OutputBuffer output(out);
  output.text() = std::move(report);
  output.flush();
  return kStatusDone;
}

}  // namespace

int runImportCommand(const CommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return importNotes(line, in, out, err); });
}

}  // namespace morfeta
