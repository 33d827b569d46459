#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/ConsoleBackend.h"
#include "console/Key.h"

namespace morfeta {

// Thrown by a waiting read when the script has no keys left, so a dialogue
// test that forgets a key fails instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

// A backend without a terminal: keys come from a script, and every waiting
// read records the screen as the user would have seen it.
class HeadlessBackend final : public ConsoleBackend {
 public:
  // Ordinary keys, one per byte (code page 437).
  HeadlessBackend& type(std::string_view bytes);
  HeadlessBackend& key(Key key);
  // Ordinary keys as a terminal delivers a paste of `bytes`.
  HeadlessBackend& paste(std::string_view bytes);
  HeadlessBackend& extended(std::uint8_t scan) { return key(Key::withScan(scan)); }
  HeadlessBackend& enter() { return key(Key::ordinary(keys::kEnter)); }
  HeadlessBackend& escape() { return key(Key::ordinary(keys::kEscape)); }
  // The next `polls` polling reads find no key (the user is not typing
  // while a scan or a listing runs). A waiting read skips the gap.
  HeadlessBackend& idle(int polls);
  // No key at any polling read until the next waiting read.
  HeadlessBackend& idleUntilWait() { return idle(1 << 30); }

  Key waitKey(const TextScreen& screen) override;
  std::optional<Key> pollKey(const TextScreen& screen, HeldDrawing* held) override;
  // Shows the screen at every `polls`-th polling read from now on, as a
  // terminal shows it now and then during a scan (0: never).
  void presentAtPolls(int polls) {
    quietPolls_ = 0;
    presentEvery_ = polls;
    pollsSincePresent_ = 0;
  }
  void present(const TextScreen& screen) override { presented_.push_back(screen); }
  // A scripted key ends the pause at once; a gap in the script lets it run.
  void pauseUnlessKey(const TextScreen& screen, Clock& clock, double seconds) override {
    present(screen);
    if (script_.empty() || script_.front().idlePolls > 0) clock.sleepFor(seconds);
  }

  // The screen at each waiting read, in order.
  const std::vector<TextScreen>& waits() const { return waits_; }
  // Every key read so far, by waiting and by polling reads, in order; and
  // how many of them had been read when each waiting read began.
  const std::vector<Key>& taken() const { return taken_; }
  const std::vector<std::size_t>& takenBeforeWaits() const { return takenBeforeWaits_; }
  const std::vector<TextScreen>& presented() const { return presented_; }
  bool exhausted() const { return script_.empty(); }
  std::size_t pending() const { return script_.size(); }
  // Called at each waiting read before the key is taken.
  std::function<void(const TextScreen&)> onWait;

 private:
  struct Step {
    Key key;
    int idlePolls = 0;  // > 0: a gap, not a key
  };
  std::deque<Step> script_;
  std::vector<TextScreen> waits_;
  std::vector<Key> taken_;
  std::vector<std::size_t> takenBeforeWaits_;
  std::vector<TextScreen> presented_;
  static constexpr int kQuietWithoutScript = 1 << 30;
  int presentEvery_ = 0;
  int pollsSincePresent_ = 0;
};

}  // namespace morfeta
