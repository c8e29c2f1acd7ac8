#pragma once
// The run timer: wall-clock seconds since startTimer.

#include <chrono>
#include <functional>

namespace tesmo {

class RunTimer {
public:
  void startTimer();
  // Whole seconds since the start, as the process-time line shows them.
  double elapsedTime() const;
  long realSeconds() const;
  // "process time: <e>s, real time: <r>s", and above 2000 s a days/hours/minutes/seconds line.
  void printTime(int level) const;
  static void printTime(int level, double elapsed, long real);
  // The same figures in the middle of a run: "elapsed time: <e>s, real time: <r>s". A line that begins
  // "process time:" tells the program watching the log that the run has finished, so only the
  // front end writes one, after the result file.
  void printProgress(int level) const;

  // Tests only: elapsedTime reads this function instead of the clock (an empty one brings the
  // clock back), so that a test lets the time limit pass at the step it chooses, whatever the
  // machine's speed. startTimer keeps it.
  void setTestClock(std::function<double()> clock) { testClock_ = std::move(clock); }

private:
  std::chrono::steady_clock::time_point start_{};
  long startSeconds_ = 0;
  std::function<double()> testClock_;
};

extern RunTimer runTimer;

// The run's time limit (option R-maxSec) has passed: a step that reads the timer may have
// stopped early, and what it left is no finished result.
bool timeLimitReached();

}  // namespace tesmo
