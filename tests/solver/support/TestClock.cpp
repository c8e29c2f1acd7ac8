/*
 * Installs read() as the run timer's clock for the object's lifetime and counts every reading;
 * once the trigger holds, the clock stays at `after`.
 */
#include "TestClock.h"

#include "RunTimer.h"

namespace tesmotest {

TestClock::TestClock(double after, std::function<bool()> passesWhen)
    : after_(after), passesWhen_(std::move(passesWhen)) {
  tesmo::runTimer.setTestClock([this] { return read(); });
}

// readings_ is raised before the trigger is tried, so reading 1 passes at the very first reading.
TestClock::TestClock(double after, int reading)
    : TestClock(after, [this, reading] { return readings_ >= reading; }) {}

TestClock::~TestClock() { tesmo::runTimer.setTestClock({}); }

double TestClock::read() {
  ++readings_;
  if (!passed_ && passesWhen_()) passed_ = true;
  return passed_ ? after_ : 0.0;
}

}  // namespace tesmotest
