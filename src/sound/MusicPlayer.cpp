/*
 * Plays queued strings on a worker thread that the first play() starts. run() takes one string at
 * a time, parses it, renders each note and writes it in chunks, looking for a stop request between
 * them. The mutex guards the queue and stopping_; the parser, synthesizer and device state are
 * locals of run(), so a new thread starts with fresh ones.
 */
#include "sound/MusicPlayer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "sound/MusicMacro.h"
#include "sound/MusicSynthesizer.h"

namespace morfeta {

namespace {

// Samples handed to the device at a time: about 23 ms, which bounds how long
// stop() waits for the thread.
constexpr std::size_t kChunkSamples = 1024;

std::optional<std::vector<MusicNote>> parseOrSkip(MusicMacroParser& parser,
                                                  std::string_view music) {
  try {
    return parser.parse(music);
  } catch (const MusicSyntaxError&) {
    return std::nullopt;
  }
}

}  // namespace

MusicPlayer::MusicPlayer(std::unique_ptr<MusicOutput> output) : output_(std::move(output)) {}

MusicPlayer::~MusicPlayer() { stop(); }

void MusicPlayer::play(std::string_view music) {
  std::lock_guard lock(mutex_);
  queue_.emplace_back(music);
  // After stop() has joined the old thread it is no longer joinable, so the next play() starts
  // another.
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

void MusicPlayer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  // Joined without the lock, because run() needs the mutex to see the request and end.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  // Cleared only after the join; otherwise the thread could miss the request.
  stopping_ = false;
}

bool MusicPlayer::stopRequested() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool MusicPlayer::nothingQueued() {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !stopping_;
}

void MusicPlayer::run() {
  MusicMacroParser parser;
  MusicSynthesizer synthesizer;
  bool triedDevice = false;
  bool deviceOpen = false;
  while (true) {
    std::string music;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      music = std::move(queue_.front());
      queue_.pop_front();
    }
    // Parsed even in silence, so that the tune's state stays right.
    std::optional<std::vector<MusicNote>> notes = parseOrSkip(parser, music);
    if (!notes) continue;
    if (!triedDevice) {
      // The device is tried once per thread, at the first string that parses; if that fails, later
      // strings stay silent until stop() and a new play().
      triedDevice = true;
      deviceOpen = output_->open(MusicSynthesizer::kSampleRate);
    }
    if (!deviceOpen) continue;
    for (const MusicNote& note : *notes) {
      const std::vector<std::int16_t> samples = synthesizer.render(note);
      for (std::size_t at = 0; at < samples.size() && deviceOpen; at += kChunkSamples) {
        // This leaves only the chunk loop; the check after it leaves the notes.
        if (stopRequested()) break;
        const std::size_t count = std::min(kChunkSamples, samples.size() - at);
        if (!output_->write(std::span(samples).subspan(at, count))) {
          // The device has gone away: the rest of the run is silent.
          output_->close();
          deviceOpen = false;
        }
      }
      if (!deviceOpen || stopRequested()) break;
    }
    // With another string waiting, its samples follow on and the flush is left to the last one.
    if (deviceOpen && nothingQueued()) output_->flush();
  }
  if (deviceOpen) output_->close();
}

}  // namespace morfeta
