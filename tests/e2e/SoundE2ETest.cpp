#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/MusicSynthesizer.h"
#include "support/ArchiveFiles.h"
#include "support/Polling.h"
#include "support/Tmux.h"

namespace morfeta::testing {
namespace {

using namespace std::chrono_literals;

constexpr double kSampleRate = MusicSynthesizer::kSampleRate;
// The credits tune at 150 quarters a minute: 3.7 s for the first part, then
// 5.6, 4.9 and 4.8 s for the parts started at the animation's steps 10, 20
// and 30.
constexpr double kFirstPartSeconds = 3.7;
constexpr double kWholeTuneSeconds = 3.7 + 5.6 + 4.9 + 4.8;

// A run of the program whose default sound device writes every sample it is
// given to a file, over ALSA's null device: no sound hardware is needed.
class SoundCapture {
 public:
  explicit SoundCapture(const ScratchDirectory& scratch)
      : home_(scratch.path() / "home"), samplesFile_(scratch.path() / "samples.raw") {
    std::filesystem::create_directories(home_);
    std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n"
                                          "  type file\n"
                                          "  slave.pcm \"null\"\n"
                                          "  file \""
                                       << samplesFile_.string()
                                       << "\"\n"
                                          "  format \"raw\"\n"
                                          "}\n";
  }

  Tmux::Options options() const {
    Tmux::Options options;
    options.environment = {{"HOME", home_.string()},
                           {"XDG_CONFIG_HOME", (home_ / ".config").string()}};
    return options;
  }

  std::vector<std::int16_t> samples() const {
    std::ifstream in(samplesFile_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
      const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
      samples[i] = static_cast<std::int16_t>(low | (high << 8));
    }
    return samples;
  }

  // The device keeps its last tenth of a second until it is closed; this
  // waits until the rest has arrived.
  bool waitForSeconds(double seconds) const {
    return eventually(
        [&] {
          std::error_code error;
          const auto bytes = std::filesystem::file_size(samplesFile_, error);
          return !error && static_cast<double>(bytes) / 2 >= (seconds - 0.2) * kSampleRate;
        },
        30s, 50ms);
  }

 private:
  std::filesystem::path home_;
  std::filesystem::path samplesFile_;
};

double secondsOf(const std::vector<std::int16_t>& samples) {
  return static_cast<double>(samples.size()) / kSampleRate;
}

// Upward zero crossings per second between two moments of the tune.
double pitchBetween(const std::vector<std::int16_t>& samples, double from, double to) {
  const auto first = static_cast<std::size_t>(from * kSampleRate);
  const auto last = std::min(samples.size(), static_cast<std::size_t>(to * kSampleRate));
  int crossings = 0;
  std::size_t firstCrossing = 0;
  std::size_t lastCrossing = 0;
  bool negative = false;
  for (std::size_t i = first; i < last; ++i) {
    if (samples[i] < 0) negative = true;
    if (samples[i] > 0 && negative) {
      negative = false;
      if (crossings++ == 0) firstCrossing = i;
      lastCrossing = i;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * kSampleRate / static_cast<double>(lastCrossing - firstCrossing);
}

void makeArchive(const ScratchDirectory& scratch) {
  scratch.writeFile("DESCRIVE.MRF", "PROVA\r\n 1 \r\n\r\nConfiguraPIC");
  scratch.writeFile("PROVA.MRF", storedRecord("UNO"));
}

void leaveFromMainMenu(Tmux& term) {
  term.press("Escape");
  ASSERT_TRUE(term.waitFor("Confermo")) << term.dump();
  term.type("C");
  term.press("Enter");
  EXPECT_EQ(term.waitForExit(), 0) << term.dump();
}

TEST(SoundEndToEnd, CreditsPlayTheWholeTune) {
  ScratchDirectory scratch;
  makeArchive(scratch);
  const SoundCapture capture(scratch);
  {
    Tmux term(scratch.path(), capture.options());
    ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
    // Twelve seconds of animation, all four parts started.
    ASSERT_TRUE(term.waitFor("Inserimento", 30s)) << term.dump();
    ASSERT_TRUE(capture.waitForSeconds(kWholeTuneSeconds));
    leaveFromMainMenu(term);
  }
  const std::vector<std::int16_t> samples = capture.samples();
  EXPECT_NEAR(secondsOf(samples), kWholeTuneSeconds, 0.15);
  // The tune opens on the D of octave 2, then the D an octave higher after
  // an eighth's pause; an eighth sounds for 0.175 s of its 0.2 s.
  EXPECT_NEAR(pitchBetween(samples, 0.0, 0.175), 293.66, 1.5);
  EXPECT_NEAR(pitchBetween(samples, 0.4, 0.575), 587.33, 3.0);
}

TEST(SoundEndToEnd, KeyDuringTheCreditsLeavesOnlyThePartPlaying) {
  ScratchDirectory scratch;
  makeArchive(scratch);
  const SoundCapture capture(scratch);
  {
    Tmux term(scratch.path(), capture.options());
    ASSERT_TRUE(term.waitFor("Ortavi")) << term.dump();
    term.press("Space");
    ASSERT_TRUE(term.waitFor("Inserimento")) << term.dump();
    ASSERT_TRUE(capture.waitForSeconds(kFirstPartSeconds));
    leaveFromMainMenu(term);
  }
  const std::vector<std::int16_t> samples = capture.samples();
  EXPECT_NEAR(secondsOf(samples), kFirstPartSeconds, 0.15);
  EXPECT_NEAR(pitchBetween(samples, 0.0, 0.175), 293.66, 1.5);
}

}  // namespace
}  // namespace morfeta::testing
