/*
 * Changes notes in two steps, planning and writing. blankedNote, extendedNote and replacedNote
 * find the note's records, check the request and return either the texts before and after or a
 * refusal, leaving the archive untouched. applyUpdate then writes the planned texts as a single
 * change. The planners share the same checks on number and words, so the refusals read alike
 * whichever one is called.
 */
#include "archive/NoteUpdate.h"

#include <algorithm>

#include "archive/ArchiveChange.h"
#include "archive/NoteRecords.h"
#include "base/Blanks.h"
#include "base/Capitals.h"
#include "base/ControlCodes.h"
#include "base/Cp437.h"

namespace morfeta {
namespace {

constexpr std::size_t kWidth = kNoteWidth;
// How many records a look back for the start of a chain of continued
// records reads at once.
constexpr std::int64_t kLookBackBlock = 1024;

std::string recordText(const RecordFile& records, std::int64_t number) {
  return records.read(number).substr(0, kWidth);
}

// How many records right before `number` end with the continuation mark.
std::int64_t markedRecordsBefore(const RecordFile& records, std::int64_t number) {
  std::int64_t marked = 0;
  std::string block;
  for (std::int64_t last = number - 1; last >= 1;) {
    // Blocks run backwards from the record before `number`: for 3000 they are 1976 to 2999, then
    // 952 to 1975. For record 1 the loop does not run and the answer is 0.
    const std::int64_t first = std::max<std::int64_t>(1, last - kLookBackBlock + 1);
    block.clear();
    records.readBlock(first, last - first + 1, block);
    for (std::int64_t k = last; k >= first; --k) {
      const auto at = static_cast<std::size_t>(k - first) * kRecordLength;
      // The chain ends at the nearest record without the mark; what lies before it has no bearing
      // on the pairing.
      if (!continuesInNextRecord(std::string_view(block).substr(at, kRecordLength))) return marked;
      ++marked;
    }
    last = first - 1;
  }
  return marked;
}

// The words as they will be appended in `room` (code page 437, trailing
// blanks dropped), or why they cannot be.
std::variant<std::string, UpdateRefusal> wordsFitting(std::string_view utf8,
                                                      const AppendRoom& room) {
  const Cp437Conversion converted = utf8ToCp437(utf8);
  if (converted.problem != Cp437Conversion::Problem::None) {
    return UpdateRefusal{converted.column, conversionProblemText(converted.problem)};
  }
  // Trailing blanks go before the length is checked, so they cannot make a text too long.
  const std::string words = withoutTrailingBlanks(converted.text);
  if (const auto control = std::find_if(words.begin(), words.end(), isControlCode);
      control != words.end()) {
    // Code page 437 has one byte per character, so the byte's position plus one is the column.
    return UpdateRefusal{static_cast<std::size_t>(control - words.begin()) + 1,
                         conversionProblemText(Cp437Conversion::Problem::Control)};
  }
  if (words.empty()) return UpdateRefusal{0, "nessun testo da aggiungere"};
  const auto width = static_cast<std::size_t>(room.width);
  if (words.size() > width) {
    // Points at the first character that does not fit.
    return UpdateRefusal{width + 1, "testo di " + std::to_string(words.size()) +
                                        " caratteri, ne entrano " + std::to_string(width)};
  }
  // The mark matters only in column 72, so it is refused only when the words fill the record, as
  // 62 characters after a prefix of 10 do. Elsewhere it is ordinary text.
  if (room.prefix.size() + words.size() == kWidth && words.back() == kContinuationMark) {
    return UpdateRefusal{words.size(),
                         "la nota finirebbe con @ in colonna 72 e si unirebbe alla seguente"};
  }
  return words;
}

NoteUpdate spanAsIs(const OpenArchive& archive, const NoteRecordSpan& span) {
  NoteUpdate update;
  update.first = span.first;
  for (std::int64_t k = span.first; k <= span.last; ++k) {
    update.before.push_back(recordText(archive.records, k));
  }
  // Starts as a copy, so a planner alters just the texts it means to change.
  update.after = update.before;
  return update;
}

}  // namespace

std::string blankedRecordText() { return std::string(kWidth, ' '); }

std::optional<AppendRoom> appendRoom(std::string_view recordText) {
  const std::size_t used = viewWithoutTrailingBlanks(recordText.substr(0, kWidth)).size();
  // Text up to column 70 leaves a width of 1; text up to column 71 leaves only the separating
  // blank, which is no room. A blank record gives a prefix of one blank and a width of 71.
  if (used + 1 >= kWidth) return std::nullopt;
  AppendRoom room;
  room.prefix = std::string(recordText.substr(0, used)) + " ";
  room.width = static_cast<int>(kWidth - used - 1);
  return room;
}

std::string appendedRecordText(const AppendRoom& room, std::string_view words) {
  std::string text = room.prefix + toCapitals(words);
  // Pads to the full record, and would also cut words longer than room.width without notice, so
  // callers check the length first.
  text.resize(kWidth, ' ');
  return text;
}

std::optional<UpdateRefusal> refusedNoteNumber(const OpenArchive& archive, std::int64_t number) {
  const std::int64_t count = archive.descriptor.noteCount;
  if (number >= 1 && number <= count) return std::nullopt;
  return UpdateRefusal{0, "nota " + std::to_string(number) + " inesistente: l'archivio ne ha " +
                              std::to_string(count)};
}

NoteRecordSpan noteHolding(const RecordFile& records, std::int64_t noteCount, std::int64_t number) {
  // Records pair from the start of a chain of marked records, so an odd
  // number of marked records before this one makes it the second of a pair.
  if (markedRecordsBefore(records, number) % 2 == 1) return {number - 1, number};
  // The archive's last record stands alone even with a mark, and the count is tested first so that
  // no record past the end is looked for.
  if (number < noteCount && continuesInNextRecord(records.read(number)))
    return {number, number + 1};
  return {number, number};
}

PlannedUpdate blankedNote(const OpenArchive& archive, std::int64_t number) {
  if (auto refusal = refusedNoteNumber(archive, number)) return *refusal;
  NoteUpdate update =
      spanAsIs(archive, noteHolding(archive.records, archive.descriptor.noteCount, number));
  std::fill(update.after.begin(), update.after.end(), blankedRecordText());
  return update;
}

PlannedUpdate extendedNote(const OpenArchive& archive, std::int64_t number, std::string_view utf8) {
  if (auto refusal = refusedNoteNumber(archive, number)) return *refusal;
  const NoteRecordSpan span = noteHolding(archive.records, archive.descriptor.noteCount, number);
  // Only the note's last record is planned, so the first record of a pair keeps its text and its
  // mark.
  NoteUpdate update = spanAsIs(archive, {span.last, span.last});
  const std::optional<AppendRoom> room = appendRoom(update.before.front());
  if (!room) {
    return UpdateRefusal{
        0, "nota " + std::to_string(span.last) + " senza spazio: arriva alla colonna " +
               std::to_string(withoutTrailingBlanks(update.before.front()).size())};
  }
  auto words = wordsFitting(utf8, *room);
  if (auto* refusal = std::get_if<UpdateRefusal>(&words)) return *refusal;
  update.after.front() = appendedRecordText(*room, std::get<std::string>(words));
  return update;
}

PlannedUpdate replacedNote(const OpenArchive& archive, std::int64_t number, std::string_view utf8) {
  PlannedUpdate planned = blankedNote(archive, number);
  auto* update = std::get_if<NoteUpdate>(&planned);
  // A refusal from blankedNote is passed on here, and an empty text ends with the blanked records.
  if (update == nullptr || withoutTrailingBlanks(utf8).empty()) return planned;
  // A blank record has room, so the result can be taken without a check.
  const AppendRoom room = *appendRoom(blankedRecordText());
  auto words = wordsFitting(utf8, room);
  if (auto* refusal = std::get_if<UpdateRefusal>(&words)) return *refusal;
  // The words go in the record that was named: for record 6 of the note 5-6 the index is 1, and
  // record 5 stays blank.
  update->after[static_cast<std::size_t>(number - update->first)] =
      appendedRecordText(room, std::get<std::string>(words));
  return planned;
}

void applyUpdate(OpenArchive& archive, const NoteUpdate& update) {
  // One ArchiveChange covers both records of a pair. The `before` texts play no part in the write.
  ArchiveChange change(archive, ChangeKind::Update);
  for (std::size_t at = 0; at < update.after.size(); ++at) {
    change.overwrite(update.first + static_cast<std::int64_t>(at), update.after[at]);
  }
  change.commit();
}

}  // namespace morfeta
