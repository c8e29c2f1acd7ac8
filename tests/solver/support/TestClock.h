#pragma once
// The run timer as a test sets it, so that a time limit passes at the step the test chooses,
// whatever the machine's speed: the clock reads 0 seconds until its trigger first holds at a
// reading, and `after` seconds from then on (it never goes back). The real clock returns when the
// object goes.

#include <functional>

namespace tesmotest {

class TestClock {
public:
  // The clock passes at the first reading at which passesWhen() holds.
  TestClock(double after, std::function<bool()> passesWhen);
  // The clock passes at reading number `reading` (1 for the first).
  TestClock(double after, int reading);
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  int readings() const { return readings_; }  // readings of the timer so far
  bool passed() const { return passed_; }

private:
  double read();

  double after_;
  std::function<bool()> passesWhen_;
  int readings_ = 0;
  bool passed_ = false;
};

}  // namespace tesmotest
