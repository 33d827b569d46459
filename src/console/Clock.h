#pragma once

namespace morfeta {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, local time.
  virtual double secondsSinceMidnight() = 0;
  // Sleeps for `seconds` on a monotonic clock, so a pause that crosses
  // midnight still lasts its time.
  virtual void sleepFor(double seconds) = 0;
};

class SystemClock final : public Clock {
 public:
  double secondsSinceMidnight() override;
  void sleepFor(double seconds) override;
};

// A clock for tests: sleeping only advances the time it tells.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 0) : now_(start) {}
  double secondsSinceMidnight() override { return now_; }
  void sleepFor(double seconds) override {
    now_ += seconds;
    slept_ += seconds;
    ++sleeps_;
  }
  double slept() const { return slept_; }
  int sleeps() const { return sleeps_; }

 private:
  double now_;
  double slept_ = 0;
  int sleeps_ = 0;
};

}  // namespace morfeta
