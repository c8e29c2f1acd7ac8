/*
 * Keeps one shared timer, runTimer, which startTimer sets from a steady clock and from wall-clock
 * seconds. elapsedTime reports whole steady-clock seconds, or the test clock when one is set.
 * realSeconds counts wall-clock seconds. timeLimitReached compares the elapsed time with the
 * R-maxSec option. The printing methods log both figures.
 */
#include "RunTimer.h"

#include "LogStream.h"
#include "Shell.h"

#include <cmath>
#include <ctime>

namespace tesmo {

RunTimer runTimer;

void RunTimer::startTimer() {
  start_ = std::chrono::steady_clock::now();
  startSeconds_ = static_cast<long>(std::time(nullptr));
  log(5) << "timer started.\n";
}

double RunTimer::elapsedTime() const {
  if (testClock_) return testClock_();
  const auto d = std::chrono::steady_clock::now() - start_;
  // The cast truncates to whole seconds, so 2.9 s reads as 2.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// With R-maxSec unset, the limit defaults to 1600000000 seconds.
bool timeLimitReached() { return runTimer.elapsedTime() >= shell.Fget("R-maxSec", 1600000000.0); }

long RunTimer::realSeconds() const { return static_cast<long>(std::time(nullptr)) - startSeconds_; }

void RunTimer::printTime(int level) const { printTime(level, elapsedTime(), realSeconds()); }

void RunTimer::printProgress(int level) const {
  log(level) << "elapsed time: " << elapsedTime() << "s, real time: " << realSeconds() << "s" << std::endl;
}

void RunTimer::printTime(int level, double elapsed, long real) {
  log(level) << "process time: " << elapsed << "s, real time: " << real << "s" << std::endl;
  if (elapsed <= 2000.0) return;
  // Example: 90061 s prints "1 days, 1 hours, 1 minutes, 1 seconds". The tests are strict, so
  // exactly 86400 s prints no days but "0 hours".
  const long t = std::lround(elapsed);
  log(level) << "(";
  if (t > 86400) log(level) << t / 86400 << " days, ";
  if (t > 3600) log(level) << (t / 3600) % 24 << " hours, ";
  log(level) << (t / 60) % 60 << " minutes, " << t % 60 << " seconds)" << std::endl;
}

}  // namespace tesmo
