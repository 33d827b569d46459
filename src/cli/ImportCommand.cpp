#include "cli/ImportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "archive/ArchiveDescriptor.h"
#include "archive/ArchivePaths.h"
#include "archive/NewArchive.h"
#include "archive/NoteRecords.h"
#include "archive/OpenArchive.h"
#include "archive/SystemFailure.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"
#include "base/DescriptorFields.h"
#include "base/NumberText.h"
#include "base/PosixFile.h"
#include "cli/CommandOutput.h"
#include "cli/ImportFormats.h"
#include "cli/NoteImport.h"
#include "cli/NoteRestore.h"

namespace morfeta {
namespace {

std::string readWhole(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwSystemFailure(errno, FileOperation::ReadInput, "input read");
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string readInput(const std::string& source, std::FILE* in) {
  if (source == "-") return readWhole(::fileno(in));
  FileHandle file(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) throwSystemFailure(errno, FileOperation::ReadInput, "input open");
  return readWhole(file.get());
}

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

  const ImportInput input =
      readImportInput(readInput(line.importSource, in), line.format, line.delimiter);
  if (input.warning) {
    reportMessage(err, "avviso: " + placeOf(*input.warning) + ": " + input.warning->message);
  }
  const PreparedNotes prepared = line.restore ? restoredRecords(input) : prepareNotes(input);
  for (const InputProblem& problem : prepared.problems) {
    reportMessage(err, placeOf(problem) + ": " + problem.message);
  }
  if (input.broken) {
    reportMessage(err, placeOf(*input.broken) + ": " + input.broken->message);
    reportMessage(err, "nessuna nota scritta: il testo non si legge oltre questo punto");
    return kStatusNothing;
  }
  if (!prepared.problems.empty() && !line.skipBad) {
    reportMessage(
        err, "nessuna nota scritta, righe rifiutate: " + std::to_string(prepared.problems.size()) +
                 (line.restore ? "" : " (--skip-bad per tralasciarle)"));
    return kStatusNothing;
  }

  if (fresh) {
    createArchive(archive.directory, *fresh);
    openArchive(archive);
  }
  const std::int64_t first = archive.descriptor.noteCount + 1;
  if (!prepared.records.empty()) appendRecords(archive, prepared.records);
  const std::int64_t lastAdded = archive.descriptor.noteCount;
  closeArchive(archive);

  std::string report =
      (line.restore ? "Note ripristinate: " : "Note aggiunte: ") + std::to_string(prepared.notes);
  if (prepared.notes > 0) {
    report += ", record da " + fullRecordNumber(first) + " a " + fullRecordNumber(lastAdded);
  }
  report += "\n";
  if (prepared.blankLines > 0) {
    report += "Righe vuote saltate: " + std::to_string(prepared.blankLines) + "\n";
  }
  if (!prepared.problems.empty()) {
    report += "Righe errate tralasciate: " + std::to_string(prepared.problems.size()) + "\n";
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
