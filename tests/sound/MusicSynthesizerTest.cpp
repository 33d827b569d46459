/*
 * Renders play strings to 16-bit samples and checks their number, pitch, silences, loudness and
 * repeatability. The strings of a test pass in order through one parser and one synthesizer, and
 * the samples are joined into one run. Fixed positions in the tests rest on 44100 samples a
 * second, which makes an eighth at T150 8820 samples long.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/MusicMacro.h"
#include "sound/MusicSynthesizer.h"

namespace morfeta {
namespace {

// The strings belong together in this order: only the first sets the tempo, and the later ones go
// on from the octave and length left before them.
constexpr const char* kCreditsTune[] = {
    "MBT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B",
    ">C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8>CL4EL8DC+<A+AG",
    "FE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DE",
    "P4FP8AL4>CL8<A+AGFD+GA+DC+DEP8FL4E.L8D",
};

std::vector<std::int16_t> renderMusic(const std::vector<std::string>& strings) {
  // Kept across the strings, so a string of settings such as T150L8 renders nothing itself but
  // shapes those after it.
  MusicMacroParser parser;
  MusicSynthesizer synthesizer;
  std::vector<std::int16_t> samples;
  for (const std::string& music : strings) {
    const std::vector<MusicNote> notes = parser.parse(music);
    const std::vector<std::int16_t> part = synthesizer.render(notes);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

// Upward zero crossings over the samples, as cycles per second.
double measuredFrequency(const std::vector<std::int16_t>& samples, std::size_t from,
                         std::size_t to) {
  int crossings = 0;
  std::size_t firstCrossing = 0;
  std::size_t lastCrossing = 0;
  bool negative = false;
  for (std::size_t i = from; i < to; ++i) {
    // A crossing counts only after a negative sample, so a tone that starts with its positive
    // half, or a run of zeros, adds none.
    if (samples[i] < 0) negative = true;
    if (samples[i] > 0 && negative) {
      negative = false;
      if (crossings == 0) firstCrossing = i;
      lastCrossing = i;
      ++crossings;
    }
  }
  // With fewer than two crossings there is no full cycle to measure, and the distance below would
  // be 0.
  if (crossings < 2) return 0;
  // Crossings enclose one cycle fewer than their number: three at samples 100, 200 and 300 are 2
  // cycles in 200 samples, or 441 Hz.
  return (crossings - 1) * double{MusicSynthesizer::kSampleRate} /
         static_cast<double>(lastCrossing - firstCrossing);
}

TEST(MusicSynthesizer, SampleCountFollowsTheParsedDuration) {
  struct Case {
    std::vector<std::string> strings;
    double seconds;
  };
  const Case cases[] = {
      // The credits tune: 3.7 + 5.6 + 4.9 + 4.8 seconds.
      {{kCreditsTune[0], kCreditsTune[1], kCreditsTune[2], kCreditsTune[3]}, 19.0},
      {{kCreditsTune[0]}, 3.7},
      // 4828.5 samples a note: rounding each note alone would drift.
      {{"T137L16" + std::string(100, 'C')}, 100 * 240.0 / 137 / 16},
      {{"T150L8", "P8", "C.", "L32E"}, 0.2 + 0.3 + 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strings.front());
    // The match must be exact. At T137 a hundred notes come to about 482847 samples, while 4828
    // for each note would give only 482800.
    EXPECT_EQ(static_cast<std::int64_t>(renderMusic(c.strings).size()),
              MusicSynthesizer::samplesAt(c.seconds));
  }
}

TEST(MusicSynthesizer, ToneHasThePitchOfItsNote) {
  for (const char* music : {"T150L8O2D", "T150L8O2A", "T150L8O3C+", "T150L4O0C"}) {
    SCOPED_TRACE(music);
    MusicMacroParser parser;
    const MusicNote note = parser.parse(music).front();
    const std::vector<std::int16_t> samples = renderMusic({music});
    const auto sounding =
        static_cast<std::size_t>(MusicSynthesizer::samplesAt(note.soundingSeconds));
    // Half a percent allows for crossings that fall between samples, yet is far below the step of
    // about 6 percent to the next semitone.
    EXPECT_NEAR(measuredFrequency(samples, 0, sounding), note.frequencyHz,
                note.frequencyHz * 0.005);
  }
}

TEST(MusicSynthesizer, SilenceAfterEachNoteAndInPauses) {
  // An eighth at T150 sounds for 0.175 s, then 0.025 s of silence; a pause follows.
  const std::vector<std::int16_t> samples = renderMusic({"T150L8O2AP8"});
  // Stops on a wrong size, because the loops below index by fixed positions.
  ASSERT_EQ(samples.size(), 2u * 8820);
  // 0.175 * 44100 is 7717.5; the half sample is dropped, so silence must begin at index 7717.
  const std::size_t sounding = 7717;  // 0.175 s
  int loud = 0;
  // Shows that a real tone is there, since the check for silence alone would pass on an empty
  // rendering.
  for (std::size_t i = 0; i < sounding; ++i) loud += std::abs(samples[i]) > 1000 ? 1 : 0;
  EXPECT_GT(loud, static_cast<int>(sounding) / 2);
  for (std::size_t i = sounding; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
}

TEST(MusicSynthesizer, NotesFadeInAndOutWithinTheirPeak) {
  const std::vector<std::int16_t> samples = renderMusic({"T150L8O2AA"});
  int peak = 0;
  // Widened to int first, as the magnitude of -32768 does not fit in 16 bits.
  for (std::int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
  // The 1 leaves room for the fraction cut off by the cast and for rounding of the samples.
  EXPECT_LE(peak, static_cast<int>(MusicSynthesizer::kPeak) + 1);
  EXPECT_GT(peak, static_cast<int>(MusicSynthesizer::kPeak * 0.9));
  // Both ends of each note: the first and last few samples stay quiet.
  for (std::size_t start : {std::size_t{0}, std::size_t{8820}}) {
    // Looks at 8 samples from each end. Index 7716 is the last sounding one, so the second check
    // walks back from there and not from the end of the silence.
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_LT(std::abs(samples[start + i]), 0.1 * MusicSynthesizer::kPeak) << start + i;
      EXPECT_LT(std::abs(samples[start + 7716 - i]), 0.1 * MusicSynthesizer::kPeak) << start + i;
    }
  }
}

TEST(MusicSynthesizer, SameMusicGivesTheSameSamples) {
  // Each call builds its own parser and synthesizer, so a difference would mean that something
  // outside them affects the sound.
  EXPECT_EQ(renderMusic({kCreditsTune[0]}), renderMusic({kCreditsTune[0]}));
}

}  // namespace
}  // namespace morfeta
