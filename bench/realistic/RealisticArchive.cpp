// Writes an archive of realistic notes: the words of the trial archive's
// notes, each drawn with odds falling as 1 / rank of its frequency there
// (frequent words frequent, as in real notes), as many as fit a length
// drawn from the lengths of the trial notes. No note is continued. The
// same count gives the same bytes.
//
//   realistic_archive --notes=N --words=NOTES_FILE DIRECTORY
//
// NOTES_FILE is the trial archive's note list (scripts/trial-archive-notes.txt);
// DIRECTORY gets BENCH.MRF and DESCRIVE.MRF. An existing BENCH.MRF of the
// right size is kept.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BenchArchive.h"

namespace {

constexpr std::size_t kNoteWidth = 72;
constexpr std::uint64_t kSeed = 19840301;

struct Vocabulary {
  std::vector<std::string> words;    // most frequent first
  std::vector<double> weights;       // 1 / rank
  std::vector<std::size_t> lengths;  // of the trial notes
};

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

Vocabulary readVocabulary(const std::filesystem::path& notesFile) {
  std::ifstream in(notesFile);
  std::map<std::string, int> counts;
  Vocabulary vocabulary;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line == "<annullata>") continue;
    if (line.back() == '@') line.pop_back();
    line = capitals(line);
    std::istringstream words(line);
    std::string word;
    std::size_t length = 0;
    while (words >> word) {
      // Only words of plain printable bytes: every record stays plain.
      const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
      });
      if (!plain) continue;
      ++counts[word];
      length += word.size() + (length > 0 ? 1 : 0);
    }
    if (length > 0) vocabulary.lengths.push_back(std::min(length, kNoteWidth));
  }
  std::vector<std::pair<int, std::string>> ranked;
  for (const auto& [word, count] : counts) ranked.emplace_back(-count, word);
  std::sort(ranked.begin(), ranked.end());
  for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
    vocabulary.words.push_back(ranked[rank].second);
    vocabulary.weights.push_back(1.0 / static_cast<double>(rank + 1));
  }
  return vocabulary;
}

bool option(std::string_view argument, std::string_view name, std::string& value) {
  if (argument.substr(0, name.size()) != name) return false;
  value = std::string(argument.substr(name.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string notesText, wordsFile, directory;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!option(argument, "--notes=", notesText) && !option(argument, "--words=", wordsFile)) {
      directory = std::string(argument);
    }
  }
  if (notesText.empty() || wordsFile.empty() || directory.empty()) {
    std::fprintf(stderr, "usage: realistic_archive --notes=N --words=NOTES_FILE DIRECTORY\n");
    return 2;
  }
  const std::int64_t notes = std::stoll(notesText);
  const Vocabulary vocabulary = readVocabulary(wordsFile);
  if (vocabulary.words.empty()) {
    std::fprintf(stderr, "realistic_archive: no words in %s\n", wordsFile.c_str());
    return 2;
  }
  std::filesystem::create_directories(directory);
  const std::filesystem::path file = std::filesystem::path(directory) / "BENCH.MRF";
  {
    std::ofstream descriptor(std::filesystem::path(directory) / "DESCRIVE.MRF", std::ios::binary);
    descriptor << "BENCH\r\n " << notes << " \r\n\r\nConfiguraPIC\r\n";
  }
  std::error_code error;
  if (std::filesystem::file_size(file, error) == static_cast<std::uintmax_t>(notes) * 74 &&
      !error) {
    return 0;
  }
  std::mt19937_64 random(kSeed);
  std::discrete_distribution<std::size_t> word(vocabulary.weights.begin(),
                                               vocabulary.weights.end());
  std::uniform_int_distribution<std::size_t> length(0, vocabulary.lengths.size() - 1);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string block;
  std::string note;
  for (std::int64_t n = 0; n < notes; ++n) {
    const std::size_t wanted = vocabulary.lengths[length(random)];
    note.clear();
    for (int tries = 0; note.size() < wanted && tries < 40; ++tries) {
      const std::string& next = vocabulary.words[word(random)];
      const std::size_t grown = note.size() + (note.empty() ? 0 : 1) + next.size();
      if (grown > kNoteWidth) continue;
      if (!note.empty()) note += ' ';
      note += next;
    }
    note.resize(kNoteWidth, ' ');
    block += note;
    block += "\r\n";
    if (block.size() >= morfeta::bench::kWrittenPieceBytes) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "realistic_archive: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
