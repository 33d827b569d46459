#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "search/FoundNotes.h"

namespace morfeta {
namespace {

struct Reference {
  std::int64_t last;
  bool continued;
};

// Notes ending at records 1 to `records`, each found with the chance given,
// about one in five of them continued; the notes around the edges of the words and
// groups of the marks are the ones a fault would miss.
std::vector<Reference> drawNotes(std::int64_t records, double chance, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution found(chance);
  std::bernoulli_distribution continued(0.2);
  std::vector<Reference> notes;
  for (std::int64_t record = 1; record <= records; ++record) {
    // A continued note takes the record before its last, so that record
    // ends no other note.
    if (found(random)) {
      const bool joined = continued(random) && (notes.empty() || notes.back().last != record - 1);
      notes.push_back({record, joined});
    }
  }
  return notes;
}

TEST(FoundNotes, EveryQueryAnswersAsAListOfTheNotesWould) {
  struct Case {
    std::int64_t records;
    double chance;
  };
  for (const Case& c : {Case{0, 0.0}, Case{1, 1.0}, Case{63, 1.0}, Case{64, 0.5}, Case{4097, 1.0},
                        Case{9000, 0.001}, Case{20000, 0.3}, Case{20000, 0.0}}) {
    SCOPED_TRACE(::testing::Message() << c.records << " records, chance " << c.chance);
    const std::vector<Reference> notes = drawNotes(c.records, c.chance, 7);
    FoundNotes found;
    found.reset(c.records);
    // Added one at a time, then runs of a block at a time by its marks, as
    // the two paths of a scan do.
    const std::size_t half = notes.size() / 2;
    for (std::size_t k = 0; k < half; ++k) found.add(notes[k].last, notes[k].continued);
    ScannedBlock block;
    block.first = 1;
    block.count = c.records;
    // Every hit's text is the same piece of the buffer, which the marking
    // also looks at for plainness.
    block.buffer.reserve(248);
    std::fill_n(block.buffer.data(), 248, ' ');
    for (const Reference& note : notes) {
      block.hits.push_back({0, note.last, 100, note.continued ? 248u : 174u});
    }
    block.markAndTestFoundNotes();
    const std::span<const ScannedBlock::Hit> hits(block.hits);
    for (std::size_t k = half; k < notes.size(); k += 7) {
      found.add(block, hits.subspan(k, std::min<std::size_t>(7, notes.size() - k)));
    }
    ASSERT_EQ(found.count(), static_cast<std::int64_t>(notes.size()));

    // In order, then backwards and by halves, which each take another path.
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const FoundNotes::Note note = found.at(static_cast<std::int64_t>(k));
      ASSERT_EQ(note.last, notes[k].last) << k;
      ASSERT_EQ(note.continued, notes[k].continued) << k;
    }
    for (std::size_t k = notes.size(); k-- > 0;) {
      ASSERT_EQ(found.at(static_cast<std::int64_t>(k)).last, notes[k].last) << k;
    }
    for (std::size_t k = 0; k < notes.size(); k += 2) {
      ASSERT_EQ(found.at(static_cast<std::int64_t>(notes.size() - 1 - k / 2)).last,
                notes[notes.size() - 1 - k / 2].last);
      ASSERT_EQ(found.at(static_cast<std::int64_t>(k)).last, notes[k].last);
    }

    for (std::int64_t record = 0; record <= c.records + 70; ++record) {
      const auto from =
          std::lower_bound(notes.begin(), notes.end(), record,
                           [](const Reference& n, std::int64_t r) { return n.last < r; });
      ASSERT_EQ(found.firstEndingFrom(record), from - notes.begin()) << record;
      const std::int64_t before = from == notes.begin() ? 0 : std::prev(from)->last;
      ASSERT_EQ(found.lastEndBefore(record), before) << record;
    }
  }
}

TEST(FoundNotes, AResetForgetsTheNotesAndTheWayToThem) {
  FoundNotes found;
  found.reset(5000);
  found.add(4500, false);
  EXPECT_EQ(found.at(0).last, 4500);
  found.reset(5000);
  found.add(2, true);
  found.add(4999, false);
  EXPECT_EQ(found.count(), 2);
  EXPECT_EQ(found.at(1).last, 4999);
  EXPECT_EQ(found.at(0).last, 2);
  EXPECT_TRUE(found.at(0).continued);
  EXPECT_EQ(found.firstEndingFrom(3), 1);
}

TEST(FoundNotes, ANoteAddedAfterTheNotesWereAskedForCountsInTheAnswers) {
  FoundNotes found;
  found.reset(20000);
  found.add(10, false);
  EXPECT_EQ(found.firstEndingFrom(15000), 1);
  // In a group of records before the one asked for next.
  found.add(5000, false);
  EXPECT_EQ(found.firstEndingFrom(15000), 2);
  EXPECT_EQ(found.at(1).last, 5000);
}

}  // namespace
}  // namespace morfeta
