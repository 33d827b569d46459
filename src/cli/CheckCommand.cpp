#include "cli/CheckCommand.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchivePaths.h"
#include "archive/DescriptorFile.h"
#include "archive/RecordFile.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CommandOutput.h"

namespace morfeta {
namespace {

constexpr std::int64_t kBlockRecords = 4096;
// Findings of one kind that name records are told one by one up to this
// many; the rest are counted (a file with LF line ends misaligns them all).
constexpr std::int64_t kListedPerKind = 5;

const char* const kItemNames[] = {"il nome", "il numero delle note", "il percorso",
                                  "i 12 caratteri di configurazione"};

class Findings {
 public:
  void add(std::string finding) { lines_.push_back(std::move(finding)); }
  // A finding about one record, listed while few of its kind have been.
  void addForRecord(std::int64_t& ofKind, std::string finding) {
    if (++ofKind <= kListedPerKind) add(std::move(finding));
  }
  void addRemainder(std::int64_t ofKind, const std::string& what) {
    if (ofKind > kListedPerKind) {
      add("altri " + std::to_string(ofKind - kListedPerKind) + " record " + what);
    }
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

std::string recordPlace(std::int64_t number) { return "record " + fullRecordNumber(number); }

// The descriptor's items; false when the record file cannot be found from
// them.
bool checkDescriptor(const DescriptorItems& items, Findings& findings) {
  if (items.itemsRead < 4) {
    findings.add(std::string(kDescriptorFileName) + ": il testo finisce prima del campo " +
                 std::to_string(items.itemsRead + 1) + " (" + kItemNames[items.itemsRead] + ")");
  }
  if (items.itemsRead >= 2 && !items.countIsNumber) {
    findings.add(std::string(kDescriptorFileName) + ": il numero delle note \"" +
                 cp437ToUtf8Glyphs(items.countText) + "\" non è un numero intero");
  }
  return items.itemsRead >= 3;
}

void checkRecords(const RecordFile& records, const DescriptorItems& items, Findings& findings) {
  const std::string file = records.file().filename().string();
  const std::int64_t size = records.size();
  // A short last record counts as one, as every reader takes it.
  const std::int64_t whole = records.recordsHeld();
  const std::int64_t count = items.descriptor.noteCount;
  if (size % kRecordLength != 0) {
    findings.add(file + ": " + std::to_string(size) + " byte, non un multiplo di 74 (" +
                 std::to_string(size / kRecordLength) + " record interi e " +
                 std::to_string(size % kRecordLength) + " byte)");
  }
  if (items.countIsNumber && count > whole) {
    findings.add("il numero delle note (" + std::to_string(count) + ") va oltre la fine di " +
                 file + ", che ha " + std::to_string(whole) + " record");
  }
  if (items.countIsNumber && count < whole) {
    findings.add(file + ": " + std::to_string(whole - count) +
                 " record oltre il numero delle note (" + std::to_string(count) + "; il file ha " +
                 std::to_string(whole) +
                 " record): note nascoste, che le prossime inserzioni sovrascriverebbero");
  }

  // The notes of the archive (all whole records when the count is unknown).
  const std::int64_t last = items.countIsNumber ? std::min(count, whole) : whole;
  std::int64_t badEnds = 0;
  std::int64_t controls = 0;
  std::string block;
  for (std::int64_t first = 1; first <= last; first += kBlockRecords) {
    const std::int64_t n = std::min(kBlockRecords, last - first + 1);
    block.clear();
    records.readBlock(first, n, block);
    for (std::int64_t k = 0; k < n; ++k) {
      const std::string_view record = std::string_view(block).substr(
          static_cast<std::size_t>(k) * kRecordLength, kRecordLength);
      const std::int64_t number = first + k;
      if (record.substr(kNoteWidth) != "\r\n") {
        findings.addForRecord(badEnds, recordPlace(number) + ": non finisce con CR LF");
      }
      for (std::size_t column = 0; column < static_cast<std::size_t>(kNoteWidth); ++column) {
        if (isControlCode(record[column])) {
          const auto code = static_cast<unsigned char>(record[column]);
          findings.addForRecord(
              controls, recordPlace(number) + ", colonna " + std::to_string(column + 1) +
                            ": carattere di controllo (codice " + std::to_string(code) + ")");
          break;
        }
      }
      if (number == last && record[kNoteWidth - 1] == kContinuationMark) {
        findings.add(recordPlace(number) +
                     ": segno di continuazione @ sull'ultimo record, che nessun record segue");
      }
    }
  }
  findings.addRemainder(badEnds, "non finiscono con CR LF");
  findings.addRemainder(controls, "hanno caratteri di controllo");
}

int checkArchive(const CommandLine& line, std::FILE* out) {
  const DescriptorItems items = inspectDescriptor(readDescriptorText(line.directory));
  Findings findings;
  if (checkDescriptor(items, findings)) {
    checkArchiveName(line.directory, items.descriptor);
    const std::filesystem::path file = recordFilePath(line.directory, items.descriptor);
    if (!entryExists(file)) {
      if (items.descriptor.noteCount > 0) {
        findings.add(file.filename().string() + " non c'è, ma il descrittore conta " +
                     std::to_string(items.descriptor.noteCount) + " note");
      }
    } else {
      RecordFileOptions options;
      options.readOnly = true;
      checkRecords(RecordFile::open(file, options), items, findings);
    }
  }
  OutputBuffer output(out);
  for (const std::string& finding : findings.lines()) output.text() += finding + "\n";
  if (findings.lines().empty()) output.text() += "Nessun difetto trovato\n";
  output.flush();
  return findings.lines().empty() ? kStatusDone : kStatusNothing;
}

}  // namespace

int runCheckCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return checkArchive(line, out); });
}

}  // namespace morfeta
