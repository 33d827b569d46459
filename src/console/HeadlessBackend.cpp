/*
 * Plays keys and gaps from one queue, filled at the back and read from the front. Waiting reads
 * drop leading gaps; polling reads use them up. Both log the keys they take.
 */
#include "console/HeadlessBackend.h"

namespace morfeta {

HeadlessBackend& HeadlessBackend::type(std::string_view bytes) {
  // Quiet polls granted on an empty script would keep polling reads from reaching the new keys.
  quietPolls_ = 0;
  for (char c : bytes) script_.push_back(Step{Key::ordinary(static_cast<std::uint8_t>(c)), 0});
  return *this;
}

HeadlessBackend& HeadlessBackend::paste(std::string_view bytes) {
  quietPolls_ = 0;
  for (char c : bytes) {
    Key pasted = Key::ordinary(static_cast<std::uint8_t>(c));
    pasted.pasted = true;
    script_.push_back(Step{pasted, 0});
  }
  return *this;
}

HeadlessBackend& HeadlessBackend::key(Key key) {
  quietPolls_ = 0;
  script_.push_back(Step{key, 0});
  return *this;
}

HeadlessBackend& HeadlessBackend::idle(int polls) {
  quietPolls_ = 0;
  if (polls > 0) script_.push_back(Step{Key{}, polls});
  return *this;
}

Key HeadlessBackend::waitKey(const TextScreen& screen) {
  while (!script_.empty() && script_.front().idlePolls > 0) script_.pop_front();
  waits_.push_back(screen);
  takenBeforeWaits_.push_back(taken_.size());
  // The callback may still append keys, so exhaustion is checked after it.
  if (onWait) onWait(screen);
  if (script_.empty()) throw ScriptExhausted();
  Key key = script_.front().key;
  script_.pop_front();
  taken_.push_back(key);
  return key;
}

std::optional<Key> HeadlessBackend::pollKey(const TextScreen& screen, HeldDrawing* held) {
  if (presentEvery_ > 0 && ++pollsSincePresent_ == presentEvery_) {
    pollsSincePresent_ = 0;
    if (held != nullptr) held->drawNow();
    present(screen);
  }
  // Periodic showing counts the calls made here, so quiet polls, which bypass this method, are
  // granted only without it.
  if (script_.empty()) {
    // No key until the script grows again.
    if (presentEvery_ == 0) quietPolls_ = kQuietWithoutScript;
    return std::nullopt;
  }
  Step& step = script_.front();
  if (step.idlePolls > 0) {
    // After idle(2), two polls find nothing and the third reads the next step.
    if (--step.idlePolls == 0) script_.pop_front();
    return std::nullopt;
  }
  Key key = step.key;
  script_.pop_front();
  taken_.push_back(key);
  return key;
}

}  // namespace morfeta
