#pragma once

namespace morfeta {

class Clock {
 public:
  virtual ~Clock() = default;
  // Sleeps for `seconds` on a monotonic clock, so a pause that crosses
  // midnight still lasts its time.
  virtual void sleepFor(double seconds) = 0;
};

class SystemClock final : public Clock {
 public:
  void sleepFor(double seconds) override;
};

// A clock for tests: sleeping only advances the time it tells.
class FakeClock final : public Clock {
 public:
  void sleepFor(double seconds) override {
    slept_ += seconds;
    ++sleeps_;
  }
  double slept() const { return slept_; }
  int sleeps() const { return sleeps_; }

 private:
  double slept_ = 0;
  int sleeps_ = 0;
};

}  // namespace morfeta
