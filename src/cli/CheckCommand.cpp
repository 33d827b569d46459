#include "cli/CheckCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchivePaths.h"
#include "archive/ChangeUndo.h"
#include "archive/DescriptorFile.h"
#include "archive/NoteRecords.h"
#include "archive/OpenArchive.h"
#include "archive/RecordFile.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CommandOutput.h"
#include "search/PlainRecords.h"
#include "search/ScanThreads.h"

namespace morfeta {
namespace {

constexpr std::int64_t kBlockRecords = 4096;
// Findings of one kind that name records are told one by one up to this
// many; the rest are counted (a file with LF line ends misaligns them all).
constexpr std::int64_t kListedPerKind = 5;

// A check that saw the archive change under it is made again, this many
// times at most.
constexpr int kCheckAttempts = 5;
// Far longer than a writer takes between its records reaching the disk
// and its count replaced.
constexpr std::chrono::milliseconds kWriterPause{1000};
constexpr std::chrono::milliseconds kStillPoll{10};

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

// What the records of a block tell, one by one in record order.
struct RecordFindings {
  Findings& findings;
  std::int64_t last;  // the archive's last note record
  std::int64_t badEnds = 0;
  std::int64_t controls = 0;

  void check(std::string_view block, std::int64_t first, std::int64_t n) {
    for (std::int64_t k = 0; k < n; ++k) {
      const std::string_view record =
          block.substr(static_cast<std::size_t>(k) * kRecordLength, kRecordLength);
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
      if (number == last && continuesInNextRecord(record)) {
        findings.add(recordPlace(number) +
                     ": segno di continuazione @ sull'ultimo record, che nessun record segue");
      }
    }
  }
};

// Whether a block of records has nothing to tell: every record ends with
// CR LF, which are then the block's only control codes.
struct BlockState {
  bool sound = false;
  std::exception_ptr failure;
};

// The blocks of records 1 to `last`, looked at on the scan's threads; only
// those with something to tell are gone through record by record.
std::vector<BlockState> blockStates(const RecordFile& records, std::int64_t last) {
  std::vector<BlockState> states(
      static_cast<std::size_t>((last + kBlockRecords - 1) / kBlockRecords));
  shareOutBlocks(last, static_cast<std::int64_t>(states.size()), [&](BlockTaker& taker) {
    std::string block;
    for (std::int64_t index = 0; taker.take(index);) {
      BlockState& state = states[static_cast<std::size_t>(index)];
      try {
        const std::int64_t first = 1 + index * kBlockRecords;
        const std::int64_t n = std::min(kBlockRecords, last - first + 1);
        block.clear();
        records.readBlock(first, n, block);
        state.sound = recordsArePlain(block);
      } catch (...) {
        state.failure = std::current_exception();
      }
    }
  });
  return states;
}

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

// Returns whether a finding concerns the end of the record file (its size,
// records past the count): what a writer shows between writing its records
// and replacing the count.
bool checkRecords(const RecordFile& records, const DescriptorItems& items, Findings& findings) {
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
  const std::vector<BlockState> states = blockStates(records, last);
  RecordFindings recordFindings{findings, last};
  std::string block;
  for (std::size_t index = 0; index < states.size(); ++index) {
    if (states[index].failure) std::rethrow_exception(states[index].failure);
    const std::int64_t first = 1 + static_cast<std::int64_t>(index) * kBlockRecords;
    const std::int64_t n = std::min(kBlockRecords, last - first + 1);
    // A sound block has nothing to tell, unless it holds the last record.
    if (states[index].sound && first + n <= last) continue;
    block.clear();
    records.readBlock(first, n, block);
    recordFindings.check(block, first, n);
  }
  findings.addRemainder(recordFindings.badEnds, "non finiscono con CR LF");
  findings.addRemainder(recordFindings.controls, "hanno caratteri di controllo");
  return size % kRecordLength != 0 || (items.countIsNumber && count < whole);
}

// The journal as a writer would take it: what makes every writer refuse
// is a finding. Other failures of the archive are found above.
void checkJournal(const std::filesystem::path& directory, Findings& findings) {
  try {
    OpenArchive archive(directory);
    openArchiveForReading(archive);
    archiveHistory(archive);
  } catch (const Failure& failure) {
    if (!failure.site().starts_with("journal")) return;
    findings.add(failure.detail() +
                 " (nessuna modifica possibile finché il giornale non è "
                 "rimesso a posto)");
  }
}

struct CheckedArchive {
  Findings findings;
  bool endOfRecordsFound = false;  // see checkRecords
};

CheckedArchive checkOnce(const std::filesystem::path& directory, const std::string& descriptor) {
  const DescriptorItems items = inspectDescriptor(descriptor);
  CheckedArchive checked;
  if (checkDescriptor(items, checked.findings)) {
    checkArchiveName(directory, items.descriptor);
    const std::filesystem::path file = recordFilePath(directory, items.descriptor);
    if (!entryExists(file)) {
      if (items.descriptor.noteCount > 0) {
        checked.findings.add(file.filename().string() + " non c'è, ma il descrittore conta " +
                             std::to_string(items.descriptor.noteCount) + " note");
      }
    } else {
      RecordFileOptions options;
      options.readOnly = true;
      checked.endOfRecordsFound =
          checkRecords(RecordFile::open(file, options), items, checked.findings);
    }
    checkJournal(directory, checked.findings);
  }
  return checked;
}

// What a writer changes: the descriptor's text and the record file's size
// and time of change.
struct ArchiveState {
  std::string descriptor;
  std::int64_t recordBytes = -1;
  std::int64_t recordChangeSeconds = 0;
  std::int64_t recordChangeNanoseconds = 0;
  bool operator==(const ArchiveState&) const = default;
};

ArchiveState archiveState(const std::filesystem::path& directory) {
  ArchiveState state;
  state.descriptor = readDescriptorText(directory);
  const DescriptorItems items = inspectDescriptor(state.descriptor);
  if (items.itemsRead < 3) return state;
  const std::filesystem::path file = recordFilePath(directory, items.descriptor);
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) {
    state.recordBytes = info.st_size;
    state.recordChangeSeconds = info.st_mtim.tv_sec;
    state.recordChangeNanoseconds = info.st_mtim.tv_nsec;
  }
  return state;
}

// Whether the archive leaves `state` within `time`.
bool changesWithin(const std::filesystem::path& directory, const ArchiveState& state,
                   std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kStillPoll);
    if (!(archiveState(directory) == state)) return true;
  }
  return false;
}

// The check takes no lock, so a writer may change the archive under it. A
// check is told only when the archive stayed the same from its start to
// its end; findings at the end of the record file also wait for the archive
// to stay still a moment longer, since a writer shows them between its
// records and its count.
int checkArchive(const CommandLine& line, std::FILE* out, std::FILE* err) {
  for (int attempt = 0; attempt < kCheckAttempts; ++attempt) {
    const ArchiveState before = archiveState(line.directory);
    const CheckedArchive checked = checkOnce(line.directory, before.descriptor);
    const ArchiveState after = archiveState(line.directory);
    if (!(after == before)) continue;
    if (checked.endOfRecordsFound && changesWithin(line.directory, after, kWriterPause)) continue;

    const std::vector<std::string>& findings = checked.findings.lines();
    OutputBuffer output(out);
    // A finding may quote the archive's files.
    for (const std::string& finding : findings) {
      output.text() += withoutControlCodes(finding) + "\n";
    }
    if (findings.empty()) output.text() += "Nessun difetto trovato\n";
    output.flush();
    return findings.empty() ? kStatusDone : kStatusNothing;
  }
  reportMessage(err, "l'archivio ha continuato a cambiare durante il controllo (" +
                         std::to_string(kCheckAttempts) +
                         " tentativi): un altro programma vi scrive; riprovare più tardi");
  return kStatusTrouble;
}

}  // namespace

int runCheckCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return checkArchive(line, out, err); });
}

}  // namespace morfeta
