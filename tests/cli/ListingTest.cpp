// Listings long enough to be made on many threads: every found note of
// --search and every note of --export, in each format, as the notes give
// them one by one in record order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/ArchiveDescriptor.h"
#include "cli/CommandRun.h"
#include "cli/ExportFormats.h"
#include "support/ArchiveFiles.h"

namespace morfeta::testing {
namespace {

// Past the size from which the scan takes many threads, over several
// dozen blocks.
constexpr std::size_t kNotes = 150000;

// Notes of a few letters and of the bytes that each format escapes
// (blanked ones, glyphs beyond ASCII, control codes, quotes and commas),
// continued notes here and there and a chain of them across blocks.
std::vector<std::string> mixedNotes() {
  const std::string alphabet = "ABC ,\"\\\x82\x10\x7f\xe9";
  std::mt19937 random(22);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, kNoteWidth);
  std::vector<std::string> notes;
  for (std::size_t n = 0; n < kNotes; ++n) {
    std::string note(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : note) c = alphabet[letter(random)];
    note.resize(kNoteWidth, ' ');
    const bool inChain = n >= 60000 && n < 70000;
    if (inChain || random() % 40 == 0) note[kNoteWidth - 1] = kContinuationMark;
    notes.push_back(note);
  }
  return notes;
}

// Each note the scan examines (one record, or two joined by the mark) with
// the number of its last record.
template <typename Each>
void forEachNote(const std::vector<std::string>& notes, Each&& each) {
  for (std::size_t at = 0; at < notes.size(); ++at) {
    std::string examined = storedRecord(notes[at]);
    if (notes[at][kNoteWidth - 1] == kContinuationMark && at + 1 < notes.size()) {
      examined += storedRecord(notes[++at]);
    }
    each(static_cast<std::int64_t>(at + 1), examined);
  }
}

std::string expectedExport(const std::vector<std::string>& notes, NoteFormat format, bool all,
                           char needed) {
  ExportWriter writer(format);
  std::string out;
  std::string line;
  writer.begin(out);
  forEachNote(notes, [&](std::int64_t number, const std::string& examined) {
    if (needed != 0 && examined.find(needed) == std::string::npos) return;
    noteLineInUtf8(line, examined);
    if (line.empty() && !all) return;
    writer.note(out, number, line);
  });
  writer.end(out);
  return out;
}

TEST(LongListing, EveryFormatGivesTheNotesInRecordOrder) {
  ScratchDirectory scratch;
  const std::vector<std::string> notes = mixedNotes();
  writeArchive(scratch, notes);
  const std::string directory = scratch.path().string();

  const CommandRun searched = runMorfeta({directory, "--search", "B"});
  EXPECT_EQ(searched.status, 0) << searched.err;
  const std::string expected = expectedExport(notes, NoteFormat::Text, true, 'B');
  EXPECT_TRUE(searched.out == expected)
      << "--search B: " << searched.out.size() << " bytes, not " << expected.size();

  struct ExportCase {
    std::vector<std::string> options;
    NoteFormat format;
    bool all;
  };
  const ExportCase cases[] = {{{}, NoteFormat::Text, false},
                              {{"--format", "csv"}, NoteFormat::Csv, false},
                              {{"--format", "json"}, NoteFormat::Json, false},
                              {{"--format", "json", "--all"}, NoteFormat::Json, true}};
  for (const ExportCase& c : cases) {
    std::vector<std::string> arguments{directory, "--export"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandRun exported = runMorfeta(arguments);
    EXPECT_EQ(exported.status, 0) << exported.err;
    const std::string wanted = expectedExport(notes, c.format, c.all, 0);
    EXPECT_TRUE(exported.out == wanted) << arguments.size() << " arguments: " << exported.out.size()
                                        << " bytes, not " << wanted.size();
  }
}

}  // namespace
}  // namespace morfeta::testing
