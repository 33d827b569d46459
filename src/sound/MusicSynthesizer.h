#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "sound/MusicMacro.h"

namespace morfeta {

// Renders notes as 16-bit mono samples: a square wave with rounded edges,
// faded in and out over a few milliseconds so that no note starts or ends
// with a click. The same notes always give the same samples.
class MusicSynthesizer {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr double kPeak = 0.3 * 32767;
  static constexpr double kFadeSeconds = 0.003;

  // One note, continuing the time line of the notes rendered before it, so
  // that rounding to whole samples never makes a tune drift.
  std::vector<std::int16_t> render(const MusicNote& note);
  std::vector<std::int16_t> render(std::span<const MusicNote> notes);

  // The whole samples a time line of `seconds` covers.
  static std::int64_t samplesAt(double seconds);

 private:
  double elapsedSeconds_ = 0;
};

}  // namespace morfeta
