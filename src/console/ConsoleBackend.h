#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/Clock.h"
#include "console/Key.h"
#include "console/TextScreen.h"

namespace morfeta {

// Drawing that a long listing holds back while the screen is not shown:
// done just before the screen is shown from a polling read.
class HeldDrawing {
 public:
  virtual void drawNow() = 0;

 protected:
  ~HeldDrawing() = default;
};

// The outside world of the screen and keyboard: a terminal, or a script in
// tests. The backend owns the keyboard buffer: keys pressed while the
// program is busy are kept and delivered in order.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows `screen` and blocks until a key is buffered, then takes it.
  virtual Key waitKey(const TextScreen& screen) = 0;
  // Takes a buffered key, or gives nothing at once. May show `screen`, but
  // only at a bounded rate, and only after `held` (if any) is drawn.
  virtual std::optional<Key> pollKey(const TextScreen& screen, HeldDrawing* held) = 0;
  // Shows `screen` now (before a pause on the clock).
  virtual void present(const TextScreen& screen) = 0;
  // Shows `screen`, then sleeps `seconds` on `clock`, ending early once a
  // key is buffered (it is left there). A backend that cannot tell sleeps
  // the whole time.
  virtual void pauseUnlessKey(const TextScreen& screen, Clock& clock, double seconds) {
    present(screen);
    clock.sleepFor(seconds);
  }

  // A scan polls once per note: the polls that the backend already knows
  // will find no key and show nothing are answered by the console without
  // a call.
  bool takeQuietPoll() {
    if (quietPolls_ == 0) return false;
    --quietPolls_;
    return true;
  }
  // Up to `most` such polls at once: how many were taken.
  std::int64_t takeQuietPolls(std::int64_t most) {
    const std::int64_t taken = std::min<std::int64_t>(quietPolls_, most);
    quietPolls_ -= static_cast<int>(taken);
    return taken;
  }

 protected:
  int quietPolls_ = 0;
};

}  // namespace morfeta
