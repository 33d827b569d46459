/*
 * Renders each note as a run of samples: a shaped tone, then zeros for its silent part. The end of
 * each note on the running time line is where the next begins, so render() must be called in
 * playing order.
 */
#include "sound/MusicSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morfeta {

namespace {

// How hard the sine is pushed towards a square: higher is brighter.
constexpr double kSquareness = 3.0;

double roundedSquare(double phase) {
  // Dividing by the largest value tanh reaches here keeps the peaks at 1 and -1.
  return std::tanh(kSquareness * std::sin(phase)) / std::tanh(kSquareness);
}

}  // namespace

std::int64_t MusicSynthesizer::samplesAt(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * kSampleRate));
}

std::vector<std::int16_t> MusicSynthesizer::render(const MusicNote& note) {
  const double start = elapsedSeconds_;
  elapsedSeconds_ += note.seconds();
  const std::int64_t first = samplesAt(start);
  // Both ends are rounded, not the length: notes of 10.4 samples end at 10, 21 and 31, so they get
  // 10, 11 and 10 samples.
  const std::int64_t total = samplesAt(elapsedSeconds_) - first;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max<std::int64_t>(total, 0)), 0);
  if (note.frequencyHz <= 0) return samples;

  const std::int64_t sounding =
      std::min<std::int64_t>(samplesAt(start + note.soundingSeconds) - first, total);
  // The fade is normally 132.3 samples, but at most half the tone, so that the two ramps never
  // overlap.
  const double fade = std::min(kFadeSeconds * kSampleRate, static_cast<double>(sounding) / 2.0);
  const double step = 2.0 * std::numbers::pi * note.frequencyHz / kSampleRate;
  for (std::int64_t i = 0; i < sounding; ++i) {
    const double edge = static_cast<double>(std::min(i, sounding - 1 - i));
    const double envelope = fade > 0 ? std::min(1.0, edge / fade) : 1.0;
    const double value = kPeak * envelope * roundedSquare(step * static_cast<double>(i));
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(value));
  }
  return samples;
}

std::vector<std::int16_t> MusicSynthesizer::render(std::span<const MusicNote> notes) {
  std::vector<std::int16_t> samples;
  for (const MusicNote& note : notes) {
    std::vector<std::int16_t> part = render(note);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

}  // namespace morfeta
