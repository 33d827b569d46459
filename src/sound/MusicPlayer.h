#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "sound/MusicOutput.h"
#include "sound/Sound.h"

namespace morfeta {

// Plays music strings on a thread of its own. play() only queues the string,
// so the caller never waits for the sound; strings play one after another
// with the tempo, octave and length carrying over. A string that cannot be
// understood is skipped in silence, and so is everything when the output
// has no device.
class MusicPlayer final : public Sound {
 public:
  explicit MusicPlayer(std::unique_ptr<MusicOutput> output);
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;
  // Stops the sound at once, like stop().
  ~MusicPlayer() override;

  void play(std::string_view music) override;
  // Cuts off the sound, forgets the queued strings and waits for the thread
  // to end. Strings played afterwards start a fresh tune.
  void stop() override;

 private:
  void run();
  bool stopRequested();
  bool nothingQueued();

  std::unique_ptr<MusicOutput> output_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace morfeta
