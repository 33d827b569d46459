/*
 * Lists the journal's changes as text or JSON, removes its entries older than a day, and takes
 * back the newest change. The listing opens the archive for reading and walks the entries from the
 * back, dropping those that do not touch the note asked for. The other two open it with
 * openArchive and close it again before they print their result. An undone change is printed by
 * the same function as a line of the listing, so both look alike.
 */
#include "cli/HistoryCommand.h"

#include <ctime>
#include <string>

#include "archive/ChangeUndo.h"
#include "archive/JournalHistory.h"
#include "archive/OpenArchive.h"
#include "base/Blanks.h"
#include "base/Cp437.h"
#include "base/NumberText.h"
#include "cli/CommandOutput.h"
#include "cli/ExportFormats.h"

namespace morfeta {
namespace {

// ISO 8601 in local time: 2026-12-25T08:46:17+01:00.
std::string localTime(std::int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  ::localtime_r(&moment, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &parts);
  std::string shown = text;
  // strftime writes the offset as +0100, and the colon goes before its last two digits to make
  // +01:00. The size test keeps the insertion point inside the text.
  if (shown.size() >= 5) shown.insert(shown.end() - 2, ':');
  return shown;
}

// A record's text as the terminal may show it: its 72 characters without
// the trailing blanks, each byte as its glyph.
std::string recordText(const std::string& record) {
  // The cut comes before the trimming: anything past the note's width would otherwise shield the
  // blanks in front of it.
  return cp437ToUtf8Glyphs(
      viewWithoutTrailingBlanks(std::string_view(record).substr(0, kNoteWidth)));
}

// The records an import appended or a restore of one took back out.
struct RecordRange {
  // The defaults make an empty range, first above last, which no record number falls into.
  std::int64_t first = 0;
  std::int64_t last = -1;
};
// Empty when the entry lists its records or leaves the count as it was. Otherwise the range runs
// from one past the smaller count to the larger: 10 to 13 gives records 11 to 13, and so does 13
// back to 10.
RecordRange appendedRange(const JournalEntry& entry) {
  if (!entry.records.empty() || entry.countBefore == entry.countAfter) return {};
  if (entry.countAfter > entry.countBefore) return {entry.countBefore + 1, entry.countAfter};
  return {entry.countAfter + 1, entry.countBefore};
}

bool concernsNote(const JournalEntry& entry, std::int64_t number) {
  for (const RecordChange& record : entry.records) {
    if (record.number == number) return true;
  }
  const RecordRange range = appendedRange(entry);
  return number >= range.first && number <= range.last;
}

// For the text listing only; JSON keeps the bare word and tells the interruption in a field of its
// own.
std::string operationWord(const HistoryEntry& item) {
  std::string word = changeKindWord(item.entry.kind);
  if (item.interrupted) word += " (interrotta)";
  return word;
}

// One line of four columns parted by TABs: time, operation, record numbers, and the texts or a
// count of records.
void appendTextLine(std::string& out, const HistoryEntry& item) {
  const JournalEntry& entry = item.entry;
  out += localTime(entry.time);
  out += '\t';
  out += operationWord(item);
  out += '\t';
  std::string numbers;
  std::string texts;
  for (const RecordChange& record : entry.records) {
    if (!numbers.empty()) numbers += ',';
    numbers += fullRecordNumber(record.number);
    if (!texts.empty()) texts += "; ";
    if (record.before) texts += recordText(*record.before) + " \xE2\x86\x92 ";
    texts += recordText(record.after);
  }
  const RecordRange range = appendedRange(entry);
  // A range that is not empty means the entry lists no records, so nothing gathered above is lost
  // here. Records 11 to 13 show as 0011-0013 and "3 record".
  if (range.first <= range.last) {
    numbers = fullRecordNumber(range.first);
    if (range.last > range.first) {
      numbers += '-';
      numbers += fullRecordNumber(range.last);
    }
    texts = std::to_string(range.last - range.first + 1) + " record";
  }
  // A creation shows the archive's name in place of any texts.
  if (entry.kind == ChangeKind::Creation) texts = cp437ToUtf8Glyphs(entry.archiveName);
  out += numbers;
  out += '\t';
  out += texts;
  out += '\n';
}

void appendJsonItem(std::string& out, const HistoryEntry& item, bool first) {
  const JournalEntry& entry = item.entry;
  out += first ? "\n  " : ",\n  ";
  out += "{\"numero\": " + std::to_string(entry.sequence) +
         ", \"ora\": " + jsonString(localTime(entry.time)) +
         ", \"operazione\": " + jsonString(changeKindWord(entry.kind)) +
         ", \"interrotta\": " + (item.interrupted ? "true" : "false") +
         ", \"ripristinata\": " + (item.takenBack ? "true" : "false") +
         ", \"conteggio_prima\": " + std::to_string(entry.countBefore) +
         ", \"conteggio_dopo\": " + std::to_string(entry.countAfter) + ", \"record\": [";
  for (std::size_t at = 0; at < entry.records.size(); ++at) {
    const RecordChange& record = entry.records[at];
    if (at > 0) out += ", ";
    // A record with no earlier text gets null, which keeps it apart from one that was blank
    // before.
    out += "{\"numero\": " + std::to_string(record.number) + ", \"vecchio\": " +
           (record.before ? jsonString(recordText(*record.before)) : std::string("null")) +
           ", \"nuovo\": " + jsonString(recordText(record.after)) + "}";
  }
  out += "]";
  // The field is left out, not set to null, when the entry takes back no other.
  if (entry.takesBack) out += ", \"ripristina\": " + std::to_string(*entry.takesBack);
  out += "}";
}

// Midnight at the start of a day written YYYY-MM-DD, in local time.
std::optional<std::int64_t> dayStart(const std::string& text) {
  int year = 0;
  int month = 0;
  int day = 0;
  // Catches a character left after the day: 2026-1-255 is ten characters long, but its last 5
  // lands here, makes four conversions and is refused.
  char rest = 0;
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 ||
      month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so December 2026 is 126 and 11.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  // Lets mktime work out whether summer time holds on that day; a fixed 0 would put midnight an
  // hour off in summer.
  parts.tm_isdst = -1;
  const std::time_t start = std::mktime(&parts);
  // mktime moves a day the month lacks into the next one: 2026-02-30 becomes 2 March, and the
  // changed day of the month gives it away.
  if (start == static_cast<std::time_t>(-1) || parts.tm_mday != day) return std::nullopt;
  return static_cast<std::int64_t>(start);
}

int forgetBefore(const CommandLine& line, std::FILE* out, std::FILE* err) {
  // The date is checked before the archive is opened, so a bad one leaves the journal untouched.
  const std::optional<std::int64_t> start = dayStart(line.forgetBefore);
  if (!start) {
    reportMessage(err, "--forget-before: data non valida: " + line.forgetBefore + " (AAAA-MM-GG)");
    return kStatusTrouble;
  }
  OpenArchive archive(line.directory);
  openArchive(archive);
  const ForgetOutcome outcome = forgetEntriesBefore(archive, *start);
  closeArchive(archive);
  OutputBuffer output(out);
  output.text() = "Voci tolte dal giornale: " + std::to_string(outcome.removed) +
                  ", rimaste: " + std::to_string(outcome.kept) + "\n";
  output.flush();
  return kStatusDone;
}

int listHistory(const CommandLine& line, std::FILE* out) {
  OpenArchive archive(line.directory);
  openArchiveForReading(archive);
  const JournalHistory history = archiveHistory(archive);
  OutputBuffer output(out);
  const bool json = line.format == NoteFormat::Json;
  if (json) output.text() += "[";
  bool first = true;
  for (auto item = history.entries.rbegin(); item != history.entries.rend(); ++item) {
    // A note number of 0 means that none was given, and every entry is listed.
    if (line.noteNumber > 0 && !concernsNote(item->entry, line.noteNumber)) continue;
    if (json) {
      appendJsonItem(output.text(), *item, first);
    } else {
      appendTextLine(output.text(), *item);
    }
    // Reached only by an entry that was printed, so skipped ones neither bring a comma nor keep an
    // empty JSON array from closing as [].
    first = false;
    output.flushIfFull();
  }
  if (json) output.text() += first ? "]\n" : "\n]\n";
  output.flush();
  return kStatusDone;
}

int undo(const CommandLine& line, std::FILE* out, std::FILE* err) {
  OpenArchive archive(line.directory);
  openArchive(archive);
  const UndoOutcome outcome = undoNewestChange(archive);
  closeArchive(archive);
  // No entry means the undo was refused, and `refusal` holds the reason; the archive is closed by
  // then in either case.
  if (!outcome.takenBack) {
    reportMessage(err, outcome.refusal + "; niente cambiato");
    return kStatusNothing;
  }
  OutputBuffer output(out);
  appendTextLine(output.text(), *outcome.takenBack);
  output.flush();
  return kStatusDone;
}

}  // namespace

// An empty date selects the listing; any other text goes to forgetBefore, which checks it.
int runHistoryCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] {
    return line.forgetBefore.empty() ? listHistory(line, out) : forgetBefore(line, out, err);
  });
}

int runUndoCommand(const CommandLine& line, std::FILE* out, std::FILE* err) {
  return reportingFailures(err, [&] { return undo(line, out, err); });
}

}  // namespace morfeta
