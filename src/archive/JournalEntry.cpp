/*
 * Turns a journal entry into one line of text and reads it back. Formatting lays the fields down
 * in a fixed order and closes with a CRC-32 over the text before its digits; parsing checks that
 * sum first, then walks the fields one by one. Several helpers come in pairs, one writing a kind
 * of value and the other reading it, and the readers return nothing on bad text instead of
 * throwing. A separate prefix reader works without the checksum and salvages the whole fields of a
 * line cut short. No state is kept between calls.
 */
#include "archive/JournalEntry.h"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace morfeta {
namespace {

// An entry is one line of fields "key=value" set apart by one blank. Byte
// strings keep the printable characters as they are, a blank as "+", and
// every other byte (and the few with a meaning here) as "%XX", so a note
// stays readable in the file and no field holds a blank, a comma or a line
// end. The fields that tell what changed come first, the checksum last: a
// line cut short still tells which change it was about.
constexpr std::array<const char*, 5> kKindWords = {"inserimento", "aggiornamento", "importazione",
                                                   "ripristino", "formazione"};
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Both bounds are exclusive, so control bytes, the blank, DEL (0x7F) and everything from 0x80 up
// fail. Comma and equals sign split fields, while percent and plus mark encoded bytes, so none of
// the four may stand for itself.
bool keptAsItIs(unsigned char byte) {
  return byte > ' ' && byte < 0x7F && byte != '%' && byte != '+' && byte != ',' && byte != '=';
}

void appendEncoded(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    // Made unsigned before the shift below: where char is signed, a byte such as 0xC3 would be
    // negative and index outside kHexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
      out += '+';
    } else if (keptAsItIs(byte)) {
      out += c;
    } else {
      out += '%';
      // High half first: CR (0x0D) becomes "%0D", and 0xC3 gives digits 12 and 3, "%C3".
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    }
  }
}

// Only the upper-case digits that appendEncoded writes are known; "a" to "f" give -1 and make the
// field invalid.
int hexValue(char c) {
  const std::size_t at = kHexDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Undoes appendEncoded and refuses any spelling that it would not have written, so equal bytes
// have equal text. Empty text is valid and gives an empty string.
std::optional<std::string> decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%') {
      // Two digits must follow the percent sign: "%0" stops here (2 >= 2), while "%0D" goes on (2
      // < 3).
      if (at + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[at + 1]);
      const int low = hexValue(text[at + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const auto byte = static_cast<unsigned char>(high * 16 + low);
      // Refuses needless escapes: "%41" is "A", which is written plainly, and "%20" is a blank,
      // which is written "+".
      if (keptAsItIs(byte) || byte == ' ') return std::nullopt;
      bytes += static_cast<char>(byte);
      // Skips the two digits; the loop's own step passes the percent sign.
      at += 2;
    } else if (keptAsItIs(static_cast<unsigned char>(c))) {
      bytes += c;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// A number as the journal writes it: decimal digits, no sign, no leading
// zero, so that each number has one spelling.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so digits alone
  // cannot overflow. "0" passes, "07" does not.
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Exactly eight upper-case hex digits, leading zeros included, which fill 32 bits without
// overflow.
std::optional<std::uint32_t> checksumField(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::string checksumText(std::uint32_t value) {
  std::string text(8, '0');
  // Filled from the right, four bits at a time, so the zeros in front stay: 0x1A2B becomes
  // "00001A2B".
  for (int at = 7; at >= 0; --at, value >>= 4)
    text[static_cast<std::size_t>(at)] = kHexDigits[value & 0xF];
  return text;
}

// Time 0 gives "1970-01-01T00:00:00Z", the 20-character shape that parsedUtcTime asks for.
std::string utcTime(std::int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  ::gmtime_r(&moment, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::optional<std::int64_t> parsedUtcTime(std::string_view text) {
  // The length is tested first because the tests after it index up to position 19.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  // Fixed-width fields, zeros in front.
  const auto field = [&](std::size_t at, std::size_t width) -> std::optional<std::int64_t> {
    const std::string_view digits = text.substr(at, width);
    // std::stoll would accept leading blanks and signs and throws when it finds no digits, so
    // anything but digits is turned away before it.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::stoll(std::string(digits));
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0: 2024-03 is stored as 124 and 2.
  parts.tm_year = static_cast<int>(*year) - 1900;
  parts.tm_mon = static_cast<int>(*month) - 1;
  parts.tm_mday = static_cast<int>(*day);
  parts.tm_hour = static_cast<int>(*hour);
  parts.tm_min = static_cast<int>(*minute);
  parts.tm_sec = static_cast<int>(*second);
  // timegm carries impossible dates over instead of failing: 2023-02-30 becomes 2 March.
  // Formatting the result again exposes this, since the text then differs from the input.
  const auto seconds = static_cast<std::int64_t>(::timegm(&parts));
  // Only a real moment, spelt as the journal spells it.
  if (utcTime(seconds) != text) return std::nullopt;
  return seconds;
}

// The position in kKindWords is the enum value, so the words must keep the order of ChangeKind:
// "importazione" at 2 is Import.
std::optional<ChangeKind> kindNamed(std::string_view word) {
  for (std::size_t at = 0; at < kKindWords.size(); ++at) {
    if (word == kKindWords[at]) return static_cast<ChangeKind>(at);
  }
  return std::nullopt;
}

// Reads "12,13" as 12 before and 13 after. A second comma falls into the second number, which then
// fails to parse.
std::optional<std::pair<std::int64_t, std::int64_t>> countPair(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto before = number(text.substr(0, comma));
  const auto after = number(text.substr(comma + 1));
  if (!before || !after) return std::nullopt;
  return std::pair{*before, *after};
}

// 72 bytes of content, then CR LF at positions 72 and 73. The size test comes first so that both
// indexes exist.
bool isRecord(const std::string& bytes) {
  return bytes.size() == 74 && bytes[72] == '\r' && bytes[73] == '\n';
}

// Reads "number,before,after". Encoded bytes hold no comma, so the first two commas are the
// separators, and a third makes the last part undecodable.
std::optional<RecordChange> recordChange(std::string_view text) {
  const std::size_t first = text.find(',');
  // When there is no first comma, npos is passed on as it is; npos + 1 would wrap to 0 and search
  // from the start.
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  RecordChange change;
  const auto numbered = number(text.substr(0, first));
  if (!numbered || *numbered < 1) return std::nullopt;
  change.number = *numbered;
  const std::string_view before = text.substr(first + 1, second - first - 1);
  // A lone "-" means that there was no record before. It cannot be mistaken for an encoded record,
  // which must decode to 74 bytes.
  if (before != "-") {
    auto bytes = decoded(before);
    if (!bytes || !isRecord(*bytes)) return std::nullopt;
    change.before = std::move(*bytes);
  }
  auto after = decoded(text.substr(second + 1));
  if (!after || !isRecord(*after)) return std::nullopt;
  change.after = std::move(*after);
  return change;
}

// Splits "key=value key=value ..." into its fields, in order.
std::vector<std::pair<std::string_view, std::string_view>> fieldsOf(std::string_view line) {
  // The views point into the caller's line, which must outlive them. A field without "=" is kept
  // as a key with an empty value, and two blanks in a row give an empty key, so a strict reader
  // can refuse both.
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(field, std::string_view());
    } else {
      fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return fields;
}

}  // namespace

const char* changeKindWord(ChangeKind kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

// Passing an earlier result as `running` continues it: the sum of "ab" carried into "c" equals the
// sum of "abc".
std::uint32_t journalChecksum(std::string_view bytes, std::uint32_t running) {
  return static_cast<std::uint32_t>(
      ::crc32_z(running, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Writes the entry as given, without checking it. parseJournalEntry refuses a sequence below 1,
// records that are not 74 bytes ending in CR LF, an empty record file name and a line that is too
// long, so the caller must supply an entry within those limits.
std::string formatJournalEntry(const JournalEntry& entry) {
  std::string line = "n=" + std::to_string(entry.sequence) + " t=" + utcTime(entry.time) +
                     " op=" + changeKindWord(entry.kind) +
                     " conteggio=" + std::to_string(entry.countBefore) + "," +
                     std::to_string(entry.countAfter);
  for (const RecordChange& change : entry.records) {
    line += " r=" + std::to_string(change.number) + ",";
    if (change.before) {
      appendEncoded(line, *change.before);
    } else {
      line += '-';
    }
    line += ',';
    appendEncoded(line, change.after);
  }
  if (entry.appendedChecksum) line += " somma=" + checksumText(*entry.appendedChecksum);
  if (entry.takesBack) line += " annulla=" + std::to_string(*entry.takesBack);
  if (entry.previousInterrupted) line += " prec=interrotta";
  line += " archivio=";
  appendEncoded(line, entry.archiveName);
  line += " file=";
  appendEncoded(line, entry.recordFileName);
  line += " crc=";
  // The sum is taken before its digits are appended and covers the line up to and including "
  // crc=".
  line += checksumText(journalChecksum(line));
  line += '\n';
  return line;
}

std::optional<JournalEntry> parseJournalEntry(std::string_view line) {
  if (line.size() > kLongestJournalLine) return std::nullopt;
  // Encoded values hold neither a blank nor "=", so this text cannot come from a name or a record.
  const std::size_t mark = line.rfind(" crc=");
  if (mark == std::string_view::npos) return std::nullopt;
  // The 5 is the length of " crc=". Since all the rest must be eight digits, nothing may follow
  // the checksum.
  const auto stored = checksumField(line.substr(mark + 5));
  if (!stored || *stored != journalChecksum(line.substr(0, mark + 5))) return std::nullopt;

  JournalEntry entry;
  // Each field once and in its place; the optional ones may be missing.
  enum Step {
    Sequence,
    Time,
    Kind,
    Counts,
    Records,
    Sum,
    TakesBack,
    Previous,
    Name,
    File,
    Crc,
    End
  };
  // `step` is the earliest field still awaited. Branches that accept a range of steps let optional
  // fields be skipped, and moving `step` on keeps a field already passed from coming again.
  int step = Sequence;
  for (const auto& [key, value] : fieldsOf(line)) {
    if (step == Sequence && key == "n") {
      const auto sequence = number(value);
      if (!sequence || *sequence < 1) return std::nullopt;
      entry.sequence = *sequence;
      step = Time;
    } else if (step == Time && key == "t") {
      const auto time = parsedUtcTime(value);
      if (!time) return std::nullopt;
      entry.time = *time;
      step = Kind;
    } else if (step == Kind && key == "op") {
      const auto kind = kindNamed(value);
      if (!kind) return std::nullopt;
      entry.kind = *kind;
      step = Counts;
    } else if (step == Counts && key == "conteggio") {
      const auto counts = countPair(value);
      if (!counts) return std::nullopt;
      entry.countBefore = counts->first;
      entry.countAfter = counts->second;
      step = Records;
    } else if (step == Records && key == "r") {
      auto change = recordChange(value);
      if (!change) return std::nullopt;
      // `step` stays at Records, so "r" may occur any number of times, or not at all.
      entry.records.push_back(std::move(*change));
    } else if (step <= Sum && key == "somma") {
      entry.appendedChecksum = checksumField(value);
      if (!entry.appendedChecksum) return std::nullopt;
      step = TakesBack;
    } else if (step >= Records && step <= TakesBack && key == "annulla") {
      entry.takesBack = number(value);
      if (!entry.takesBack) return std::nullopt;
      step = Previous;
    } else if (step >= Records && step <= Previous && key == "prec" && value == "interrotta") {
      entry.previousInterrupted = true;
      step = Name;
    } else if (step >= Records && step <= Name && key == "archivio") {
      auto name = decoded(value);
      if (!name) return std::nullopt;
      entry.archiveName = std::move(*name);
      step = File;
    } else if (step == File && key == "file") {
      auto file = decoded(value);
      // The record file must have a name, while an empty archive name is accepted.
      if (!file || file->empty()) return std::nullopt;
      entry.recordFileName = std::move(*file);
      step = Crc;
    } else if (step == Crc && key == "crc") {
      step = End;
    } else {
      return std::nullopt;
    }
  }
  if (step != End) return std::nullopt;
  return entry;
}

// There is no checksum to vouch for a cut line, so fields are judged singly and one that does not
// parse is left out without dropping the others.
EntryPrefix parseEntryPrefix(std::string_view cut) {
  EntryPrefix prefix;
  // The last field may have been cut in its middle: only those followed by
  // a blank arrived whole.
  const std::size_t lastBlank = cut.rfind(' ');
  if (lastBlank == std::string_view::npos) return prefix;
  // A cut value can still look valid: "conteggio=12,13" cut to "conteggio=12,1" would read as a
  // count of 1. Dropping all from the last blank on prevents that, at the cost of a last field
  // that may have been whole.
  for (const auto& [key, value] : fieldsOf(cut.substr(0, lastBlank))) {
    if (key == "op") {
      prefix.kind = kindNamed(value);
    } else if (key == "conteggio") {
      if (const auto counts = countPair(value)) {
        prefix.countBefore = counts->first;
        prefix.countAfter = counts->second;
      }
    } else if (key == "r") {
      if (auto change = recordChange(value)) prefix.records.push_back(std::move(*change));
    }
  }
  return prefix;
}

}  // namespace morfeta
