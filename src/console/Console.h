#pragma once
#include <optional>

#include "console/Clock.h"
#include "console/ConsoleBackend.h"
#include "console/Key.h"
#include "console/TextScreen.h"

namespace morfeta {

// The screen with its two keyboard reads and the clock, as the dialogues use
// them. The screen is shown to the user only when the program waits.
class Console {
 public:
  Console(ConsoleBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  Clock& clock() { return clock_; }

  // Pasted keys type into a text field and nothing else: every read below
  // but waitTextCharacter drops them, so that a paste answers no question,
  // picks no menu entry and turns no page.

  // The waiting read: one character; an extended key gives 0 alone.
  std::uint8_t waitCharacter() { return waitKey().code; }
  // The waiting read keeping the scan code (the box menu needs it).
  Key waitKey() {
    for (;;) {
      const Key key = backend_.waitKey(screen_);
      if (!key.pasted) return key;
    }
  }
  // The waiting read of a text field: a pressed or a pasted character.
  std::uint8_t waitTextCharacter() { return backend_.waitKey(screen_).code; }
  // The polling read: nothing, or the key with its scan code.
  std::optional<Key> pollKey() {
    if (backend_.takeQuietPoll()) return std::nullopt;
    const std::optional<Key> key = backend_.pollKey(screen_, nullptr);
    if (key && key->pasted) return std::nullopt;
    return key;
  }
  // The polling read of a loop that only Esc stops, for a listing that
  // draws late (`held` is drawn before the screen is shown): takes a
  // waiting key and tells whether it was Esc. A plain answer, so that the
  // quiet polls of a scan cost next to nothing.
  bool escapePolled(HeldDrawing& held) {
    if (backend_.takeQuietPoll()) return false;
    const std::optional<Key> key = backend_.pollKey(screen_, &held);
    return key && !key->pasted && key->code == keys::kEscape;
  }
  // The polls of such a loop, up to `most`, that would find nothing: taken
  // at once, so that the loop can skip its asks for as many steps.
  std::int64_t quietPolls(std::int64_t most) { return backend_.takeQuietPolls(most); }
  // Shows the screen, then sleeps on the clock.
  void pause(double seconds) {
    backend_.present(screen_);
    clock_.sleepFor(seconds);
  }
  // The same pause, ended by a key: takes the key that came, if any.
  std::optional<Key> pauseForKey(double seconds) {
    backend_.pauseUnlessKey(screen_, clock_, seconds);
    return pollKey();
  }

 private:
  ConsoleBackend& backend_;
  Clock& clock_;
  TextScreen screen_;
};

}  // namespace morfeta
