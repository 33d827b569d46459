/*
 * Drives the music player, which plays on a thread of its own, against a fake device that records
 * calls and samples. The tests wait on the record's condition variable for the player to reach a
 * point, and read the record without its lock only after stop() or the destructor has returned.
 * The expected samples come from putting the same strings straight through a parser and a
 * synthesizer. The last test uses the ALSA output with a configuration that has no device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/MusicMacro.h"
#include "sound/MusicOutputAlsa.h"
#include "sound/MusicPlayer.h"
#include "sound/MusicSynthesizer.h"

namespace morfeta {
namespace {

using namespace std::chrono_literals;

// A sound device that keeps what it is given. With a gate, every write
// waits until the test lets it through, as a full device buffer would.
class FakeOutput final : public MusicOutput {
 public:
  // Shared by the test and the player's thread: once the player runs, the mutex guards every
  // field, and each change is announced through the condition variable.
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    bool opens = true;
    bool gated = false;
    // Writes that may still go through while gated; each one uses up a pass.
    int passes = 0;
    int openCalls = 0;
    // Counted when a write begins, so a write held at the gate is already included.
    int writes = 0;
    int flushes = 0;
    bool closed = false;
    std::vector<std::int16_t> samples;
  };

  explicit FakeOutput(Record& record) : record_(record) {}

  bool open(int sampleRate) override {
    std::lock_guard lock(record_.mutex);
    EXPECT_EQ(sampleRate, MusicSynthesizer::kSampleRate);
    ++record_.openCalls;
    record_.changed.notify_all();
    return record_.opens;
  }
  bool write(std::span<const std::int16_t> samples) override {
    std::unique_lock lock(record_.mutex);
    // Must be counted and announced before the wait below, or a test could not tell that the
    // player is held here.
    ++record_.writes;
    record_.changed.notify_all();
    // The wait gives up the mutex, which lets the test take it and add a pass.
    record_.changed.wait(lock, [this] { return !record_.gated || record_.passes > 0; });
    if (record_.gated) --record_.passes;
    record_.samples.insert(record_.samples.end(), samples.begin(), samples.end());
    record_.changed.notify_all();
    return true;
  }
  void flush() override {
    std::lock_guard lock(record_.mutex);
    ++record_.flushes;
    record_.changed.notify_all();
  }
  void close() override {
    std::lock_guard lock(record_.mutex);
    record_.closed = true;
    record_.changed.notify_all();
  }

 private:
  // The test owns the record and declares it before the player, so it outlives this output and can
  // still be read after the player is gone.
  Record& record_;
};

// Waits, with a bound far beyond any real need, for the player to get there.
template <typename Condition>
bool waitFor(FakeOutput::Record& record, Condition condition) {
  // The condition runs with the mutex held and must not lock it again. After 30 s without success
  // the result is false, so the test fails instead of hanging.
  std::unique_lock lock(record.mutex);
  return record.changed.wait_for(lock, 30s, [&] { return condition(record); });
}

std::vector<std::int16_t> rendered(const std::vector<std::string>& strings) {
  // One parser for all strings, so that a later one starts with the tempo, length and octave left
  // by those before it.
  MusicMacroParser parser;
  MusicSynthesizer synthesizer;
  std::vector<std::int16_t> samples;
  for (const std::string& music : strings) {
    const std::vector<std::int16_t> part = synthesizer.render(parser.parse(music));
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

TEST(MusicPlayer, PlaysQueuedStringsInOrderSkippingBadOnes) {
  FakeOutput::Record record;
  MusicPlayer player(std::make_unique<FakeOutput>(record));
  player.play("MBT150L8O2D");
  player.play("P8 X");  // not understood: skipped, state kept
  player.play("L32E>C+");
  // The bad string is left out altogether: even the good P8 before its X must add no silence.
  const std::vector<std::int16_t> expected = rendered({"MBT150L8O2D", "L32E>C+"});
  // Both conditions are needed: a flush alone does not show that the last string got through, and
  // stopping too early could cut samples off.
  ASSERT_TRUE(waitFor(
      record, [&](auto& r) { return r.samples.size() >= expected.size() && r.flushes > 0; }));
  player.stop();
  EXPECT_EQ(record.samples, expected);
  EXPECT_EQ(record.openCalls, 1);
  EXPECT_TRUE(record.closed);
}

TEST(MusicPlayer, WithoutDeviceStaysSilent) {
  FakeOutput::Record record;
  // Set before the player exists, since its thread may call open() at any time after that.
  record.opens = false;
  {
    MusicPlayer player(std::make_unique<FakeOutput>(record));
    player.play("MBT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B");
    player.play(">C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8>CL4EL8DC+<A+AG");
    // Makes sure the failed open() has happened, so the next string arrives after it. The count of
    // 1 below shows that it causes no second try.
    ASSERT_TRUE(waitFor(record, [](auto& r) { return r.openCalls > 0; }));
    player.play("FE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DE");
  }  // the destructor joins the thread
  EXPECT_EQ(record.openCalls, 1);
  EXPECT_EQ(record.writes, 0);
  EXPECT_FALSE(record.closed);
}

TEST(MusicPlayer, PlayNeverWaitsAndStopCutsTheSoundOff) {
  FakeOutput::Record record;
  record.gated = true;
  MusicPlayer player(std::make_unique<FakeOutput>(record));
  // Forty whole notes at the slowest tempo: five minutes of sound.
  const std::string longTune = "T32L1" + std::string(40, 'C');
  player.play(longTune);
  // From here the player's thread is held inside write(), so the calls to play() below can return
  // only if they do not wait for it.
  ASSERT_TRUE(waitFor(record, [](auto& r) { return r.writes > 0; }));
  // The device is full; more music is only queued.
  player.play("D");
  player.play("E");

  // Runs on another thread because stop() cannot finish while a write is held, and the passes that
  // release it come from this one.
  std::thread stopper([&] { player.stop(); });
  // Let the device take one write at a time until the player closes it.
  int writesSeen = 1;
  while (true) {
    {
      std::lock_guard lock(record.mutex);
      if (record.closed) break;
      ++record.passes;
      record.changed.notify_all();
    }
    // Waits for the next write before giving another pass; handing out passes freely could let the
    // whole tune through.
    ASSERT_TRUE(waitFor(record, [&](auto& r) { return r.closed || r.writes > writesSeen; }));
    std::lock_guard lock(record.mutex);
    writesSeen = record.writes;
  }
  stopper.join();
  // Forty notes of 240 / 32 = 7.5 s make 300 s. The limit of a tenth leaves room for writes let
  // through before the stop takes hold.
  EXPECT_LT(static_cast<std::int64_t>(record.samples.size()),
            MusicSynthesizer::samplesAt(300.0) / 10);
  // A tune that is cut off must not be played out to its end.
  EXPECT_EQ(record.flushes, 0);
}

TEST(MusicPlayer, StopThenPlayStartsAFreshTune) {
  FakeOutput::Record record;
  MusicPlayer player(std::make_unique<FakeOutput>(record));
  // Only settings, so no samples. If they outlived the stop, the A below would be a short, high
  // note instead of the default quarter at 440 Hz.
  player.play("T255L64O5");
  player.stop();
  // The first tune may have been played (and flushed) before the stop.
  const int flushesBefore = [&] {
    std::lock_guard lock(record.mutex);
    return record.flushes;
  }();
  player.play("A");
  const std::vector<std::int16_t> expected = rendered({"A"});
  // Compares with the earlier count, so a flush of the first tune is not taken for the end of the
  // second.
  ASSERT_TRUE(waitFor(record, [&](auto& r) { return r.flushes > flushesBefore; }));
  player.stop();
  EXPECT_EQ(record.samples, expected);
}

// ALSA with a configuration that defines no device at all.
class AlsaWithoutDevice : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time from sharing one file.
    config_ = std::filesystem::temp_directory_path() /
              ("music-no-device-" + std::to_string(::getpid()) + ".conf");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // ALSA reads it.
    std::ofstream(config_) << "# no devices\n";
    ::setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
  }
  // Later tests in this process must not be pointed at the removed file.
  void TearDown() override {
    ::unsetenv("ALSA_CONFIG_PATH");
    std::filesystem::remove(config_);
  }

 private:
  std::filesystem::path config_;
};

TEST_F(AlsaWithoutDevice, OpenFailsQuietly) {
  // ALSA prints its errors to stderr by default; the output must keep that quiet.
  testing::internal::CaptureStderr();
  AlsaMusicOutput output;
  EXPECT_FALSE(output.open(MusicSynthesizer::kSampleRate));
  // After a failed open(), write() has to report failure, and flush() and close() must still be
  // callable.
  EXPECT_FALSE(output.write(std::vector<std::int16_t>(16)));
  output.flush();
  output.close();
  {
    // The inner block ends the player and its thread before the captured text is read.
    MusicPlayer player(std::make_unique<AlsaMusicOutput>());
    player.play("MBT150L8O2DP8>D");
    player.play("L32EL8DC+<B");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace morfeta
