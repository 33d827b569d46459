/*
 * Feeds play strings to the macro parser and compares the notes that come back with times, pitches
 * and settings worked out by hand. Tempo, default length, octave and background mode stay in the
 * parser from one call to the next, so some tests send several strings through one parser, while
 * the tables of single cases take a new parser for each entry. A rejected string must leave those
 * settings as they were before the call.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "sound/MusicMacro.h"

namespace morfeta {
namespace {

// Pauses add to the sum as well, since the parser returns them as notes of frequency 0.
double totalSeconds(const std::vector<MusicNote>& notes) {
  // The start value must be 0.0: with an int 0 every partial sum would be cut to a whole number.
  return std::accumulate(notes.begin(), notes.end(), 0.0,
                         [](double sum, const MusicNote& note) { return sum + note.seconds(); });
}

// Uses EXPECT because the ASSERT macros return no value and so cannot stand in a function that
// returns one. The test therefore runs on after a wrong count, and the default note keeps front()
// from being called on an empty list.
MusicNote only(const std::vector<MusicNote>& notes) {
  EXPECT_EQ(notes.size(), 1u);
  return notes.empty() ? MusicNote{} : notes.front();
}

// The credits tune, part by part, through one parser. The expected figures
// were counted by hand: at T150 an eighth is 0.2 s, a quarter 0.4 s, a
// thirty-second 0.05 s.
struct CreditsPart {
  const char* music;
  // Pauses are counted too: 14 eighths, 4 pauses and 2 thirty-seconds make 20.
  std::size_t notes;
  double seconds;
  // 0 when the part opens with a pause, as the last one does with P4.
  double firstHz;
  double lastHz;
  int octaveAfter;
};

TEST(MusicMacroParser, CreditsTuneTimingAndPitch) {
  const CreditsPart parts[] = {
      // 14 eighths, 4 eighth pauses, 2 thirty-seconds.
      {"MBT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B", 20, 3.7, 293.66, 493.88, 2},
      // 17 eighths, 5 eighth pauses, 3 quarters.
      {">C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8>CL4EL8DC+<A+AG", 25, 5.6, 554.37, 783.99, 3},
      // 19 eighths, 5 eighth pauses, 2 thirty-seconds.
      {"FE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DE", 26, 4.9, 698.46, 659.26, 3},
      // A quarter pause, 15 eighths, 2 eighth pauses, a quarter, a dotted quarter.
      {"P4FP8AL4>CL8<A+AGFD+GA+DC+DEP8FL4E.L8D", 20, 4.8, 0.0, 587.33, 3},
  };
  // The parts must run in order through this one parser. The third names no octave before its
  // first F: it gets 698.46 Hz from octave 3, where the second part ended, while a new parser
  // would start in octave 2 and give half of that.
  MusicMacroParser parser;
  for (const CreditsPart& part : parts) {
    SCOPED_TRACE(part.music);
    const std::vector<MusicNote> notes = parser.parse(part.music);
    // Stops here on a wrong count, so that front() and back() below have notes to return.
    ASSERT_EQ(notes.size(), part.notes);
    EXPECT_NEAR(totalSeconds(notes), part.seconds, 1e-9);
    EXPECT_NEAR(notes.front().frequencyHz, part.firstHz, 0.01);
    EXPECT_NEAR(notes.back().frequencyHz, part.lastHz, 0.01);
    EXPECT_EQ(parser.octave(), part.octaveAfter);
    for (const MusicNote& note : notes) {
      // The tune sets no articulation, so each tone sounds for the default 7/8 of its time; a
      // pause does not sound at all.
      const double share = note.frequencyHz > 0 ? 7.0 / 8.0 : 0.0;
      EXPECT_NEAR(note.soundingSeconds, share * note.seconds(), 1e-12);
    }
  }
  // MB and T150 stand only in the first part, so they have lasted through four calls. The 8 is the
  // last L of the fourth part.
  EXPECT_TRUE(parser.background());
  EXPECT_EQ(parser.tempo(), 150);
  EXPECT_EQ(parser.defaultLength(), 8);
}

TEST(MusicMacroParser, LengthsAtTempo150) {
  struct Case {
    const char* music;
    double seconds;
  };
  // A whole note lasts 240 / tempo seconds, here 1.6, and an eighth 0.2. Each dot multiplies by
  // 1.5, so two dots give 0.2 * 1.5 * 1.5 = 0.45. A number after the note overrides L for that
  // note, while N takes its length from L.
  const Case cases[] = {
      {"L8C", 0.2}, {"L32C", 0.05}, {"L8C.", 0.3},   {"C8.", 0.3},   {"L4C", 0.4},
      {"C4.", 0.6}, {"C1", 1.6},    {"L8C..", 0.45}, {"L8C+.", 0.3}, {"L2C16", 0.1},
      {"P8", 0.2},  {"P4.", 0.6},   {"L8N30", 0.2},  {"L8N0", 0.2},  {"c 8 .", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    MusicMacroParser parser;
    parser.parse("T150");
    EXPECT_NEAR(only(parser.parse(c.music)).seconds(), c.seconds, 1e-12);
  }
}

TEST(MusicMacroParser, ArticulationSplitsSoundAndSilence) {
  MusicMacroParser parser;
  // 0.3 s in all, of which 7/8 sounds. The strings that follow keep T150 and L8, so their notes
  // last 0.2 s: ML fills it all, MS three quarters.
  MusicNote note = only(parser.parse("T150L8C."));
  EXPECT_NEAR(note.soundingSeconds, 0.2625, 1e-12);
  EXPECT_NEAR(note.silentSeconds, 0.0375, 1e-12);
  note = only(parser.parse("MLC"));
  EXPECT_NEAR(note.soundingSeconds, 0.2, 1e-12);
  EXPECT_EQ(note.silentSeconds, 0);
  note = only(parser.parse("MSC"));
  EXPECT_NEAR(note.soundingSeconds, 0.15, 1e-12);
  note = only(parser.parse("MNP8"));
  EXPECT_EQ(note.frequencyHz, 0);
  EXPECT_EQ(note.soundingSeconds, 0);
  EXPECT_NEAR(note.silentSeconds, 0.2, 1e-12);
}

TEST(MusicMacroParser, PitchOfEachNoteName) {
  struct Case {
    const char* music;
    double hz;
  };
  // A in octave 2 is 440 Hz and each octave doubles it. C- and B+ cross into the neighbouring
  // octave. N counts semitones from 1 at the C of octave 0, so A in octave 2 is 2 * 12 + 10 = 34.
  // At octaves 6 and 0, > and < change nothing.
  const Case cases[] = {
      {"O2A", 440.0},      {"O2D", 293.665},  {"O2C", 261.626}, {"O2C+", 277.183},
      {"O2C#", 277.183},   {"O2D-", 277.183}, {"O2B", 493.883}, {"O2C-", 246.942},
      {"O2B+", 523.251},   {"O3A", 880.0},    {"O1A", 220.0},   {"O0C", 65.406},
      {"O6B", 7902.13},    {"N34", 440.0},    {"N1", 65.406},   {"O2>A", 880.0},
      {"O2<A", 440.0 / 2}, {"O6>C", 4186.01}, {"O0<C", 65.406}, {"o2 a", 440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    MusicMacroParser parser;
    EXPECT_NEAR(only(parser.parse(c.music)).frequencyHz, c.hz, 0.01);
  }
}

TEST(MusicMacroParser, StateCarriesOverBetweenStrings) {
  MusicMacroParser parser;
  // Settings alone make no notes, but they hold for the strings that follow.
  EXPECT_TRUE(parser.parse("MBT150L32O3").empty());
  MusicNote note = only(parser.parse("A"));
  EXPECT_NEAR(note.seconds(), 0.05, 1e-12);
  EXPECT_NEAR(note.frequencyHz, 880.0, 1e-9);
  parser.parse(">");
  EXPECT_NEAR(only(parser.parse("A")).frequencyHz, 1760.0, 1e-9);
  EXPECT_TRUE(parser.background());
  parser.parse("MF");
  EXPECT_FALSE(parser.background());
}

TEST(MusicMacroParser, DefaultsBeforeAnySetting) {
  MusicMacroParser parser;
  const MusicNote note = only(parser.parse("A"));
  EXPECT_NEAR(note.seconds(), 0.5, 1e-12);  // a quarter at 120
  EXPECT_NEAR(note.frequencyHz, 440.0, 1e-9);
  EXPECT_FALSE(parser.background());
}

TEST(MusicMacroParser, RejectsWhatItCannotPlayAndKeepsItsState) {
  // Covers numbers just outside their range, missing numbers, unknown letters and a number too big
  // for 64 bits. L8CX fails only after a good note.
  const char* bad[] = {"X",
                       "T",
                       "T31",
                       "T256",
                       "L0",
                       "L65",
                       "O7",
                       "O",
                       "P",
                       "P0",
                       "C0",
                       "C65",
                       "M",
                       "MX",
                       "N85",
                       "C++",
                       "H",
                       "A;B",
                       "L8CX",
                       "T 1",
                       "O-1",
                       "=",
                       "L99999999999999999999"};
  for (const char* music : bad) {
    SCOPED_TRACE(music);
    MusicMacroParser parser;
    parser.parse("T200L16O4MB");
    // The prefix changes every setting made above before the bad part is reached, so a parser that
    // stored settings as it read them would be caught here.
    EXPECT_THROW(parser.parse(std::string("T150L4O1MF") + music), MusicSyntaxError);
    EXPECT_EQ(parser.tempo(), 200);
    EXPECT_EQ(parser.defaultLength(), 16);
    EXPECT_EQ(parser.octave(), 4);
    EXPECT_TRUE(parser.background());
  }
}

TEST(MusicMacroParser, ErrorTellsWhereTheStringWentWrong) {
  MusicMacroParser parser;
  try {
    parser.parse("T150L8CDXE");
    FAIL() << "no error";
  } catch (const MusicSyntaxError& error) {
    // Positions count from 0: T150 takes 0 to 3, L8 4 and 5, C 6, D 7, so X is at 8.
    EXPECT_EQ(error.position(), 8u);
  }
}

TEST(MusicMacroParser, EmptyStringIsSilence) {
  MusicMacroParser parser;
  EXPECT_TRUE(parser.parse("").empty());
  EXPECT_TRUE(parser.parse("   ").empty());
}

}  // namespace
}  // namespace morfeta
