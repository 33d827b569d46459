#include "BenchArchive.h"

#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "archive/ArchiveDescriptor.h"

namespace morfeta::bench {
namespace {

// Words made of syllables, so that short runs of letters recur the way
// they do in real words and the almost match has work to do.
std::vector<std::string> makeVocabulary(std::mt19937_64& random, int size) {
  static const char* const kSyllables[] = {
      "BA", "BE", "CA", "CO", "DI", "DO", "FA", "FI", "GA", "GI", "LA", "LE",  "LI",  "LO",
      "MA", "ME", "MI", "NA", "NE", "NO", "PA", "PE", "PI", "RA", "RE", "RI",  "RO",  "SA",
      "SE", "SI", "TA", "TE", "TI", "TO", "VA", "VE", "VI", "ZA", "ZO", "STR", "CHE", "GLI"};
  std::uniform_int_distribution<int> syllable(0, std::size(kSyllables) - 1);
  std::uniform_int_distribution<int> syllables(2, 5);
  std::vector<std::string> words;
  for (int i = 0; i < size; ++i) {
    std::string word;
    for (int n = syllables(random); n > 0; --n) word += kSyllables[syllable(random)];
    words.push_back(word);
  }
  return words;
}

std::string makeNote(std::mt19937_64& random, const std::vector<std::string>& words,
                     bool continuedNotes) {
  static const char* const kKinds[] = {"LIBRO", "DISCO", "VIDEOCASSETTA", "RIVISTA", "ARTICOLO"};
  // A few marked words with fixed odds: the terms the benchmark looks for.
  static const std::pair<const char*, double> kMarked[] = {{"PORTATILE", 0.02},
                                                           {"OLIVETTI", 0.05},
                                                           {"80386", 0.03},
                                                           {"PORTABILE", 0.005},
                                                           {"PROTATILE", 0.002}};
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<int> wordCount(3, 9);
  std::uniform_int_distribution<int> year(1950, 1995);
  std::string note = kKinds[random() % std::size(kKinds)];
  for (int n = wordCount(random); n > 0; --n) {
    // Frequent words are much more frequent than rare ones.
    const double u = chance(random);
    note += ' ';
    note += words[static_cast<std::size_t>(u * u * u * static_cast<double>(words.size()))];
  }
  for (const auto& [word, odds] : kMarked) {
    if (chance(random) < odds) {
      note += ' ';
      note += word;
    }
  }
  if (chance(random) < 0.5) {
    note += ' ';
    note += std::to_string(year(random));
  }
  note.resize(kNoteWidth, ' ');
  // Now and then a note continued in the next record.
  if (chance(random) < 0.005 && continuedNotes) note[kNoteWidth - 1] = '@';
  return note;
}

}  // namespace

void ensureBenchArchive(const std::filesystem::path& file, std::int64_t notes,
                        bool continuedNotes) {
  const auto bytes = static_cast<std::uintmax_t>(notes) * kRecordLength;
  std::error_code error;
  if (std::filesystem::file_size(file, error) == bytes && !error) return;
  std::cerr << "generating " << notes << " notes in " << file << "...\n";
  std::mt19937_64 random(19900101);
  const std::vector<std::string> words = makeVocabulary(random, 5000);
  // The stream writes its buffer whole.
  std::vector<char> piece(kWrittenPieceBytes);
  std::ofstream out;
  out.rdbuf()->pubsetbuf(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.open(file, std::ios::binary | std::ios::trunc);
  for (std::int64_t n = 0; n < notes; ++n) {
    out << makeNote(random, words, continuedNotes) << "\r\n";
  }
}

}  // namespace morfeta::bench
