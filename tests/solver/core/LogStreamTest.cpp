/*
 * Tests for the solver's levelled log stream, the run timer's time report, the warning and error
 * exits, the display hooks and the verbosity scope guard. Most tests open a LogCapture at a
 * verbosity level, write through log(n), and compare the captured log text. Output at a level
 * above the capture's level is dropped. Shell settings such as screen, outputAppend, exitWarning,
 * problem and exitSaveGraph decide where output goes and whether a warning ends the process.
 */
#include "CaseName.h"
#include "Check.h"
#include "LogStream.h"
#include "RunTimer.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using tesmo::log;

namespace {

TEST(LogStreamTest, PartsAboveTheVerbosityLeaveNoTrace) {
  tesmotest::LogCapture capture(2);
  log(0) << "zero " << 1 << '\n';
  // Level 2 equals the capture's level, so this part is kept. An Arc prints as (tail-head) without
  // its cost, 7.0f prints as 7, and true prints as 1.
  log(2) << "two " << tesmo::Arc{3, 4, 9} << " " << 2.5 << " " << 7.0f << " " << true << '\n';
  // Level 3 is above verbosity 2, so neither the text nor its endl reaches the capture.
  log(3) << "three" << std::endl;
  // A null const char* adds nothing between the colons, and a value beyond int range prints in
  // full.
  log(1) << "null:" << static_cast<const char*>(nullptr) << ":" << std::int64_t{5000000000} << std::endl;
  EXPECT_EQ(capture.text(), "zero 1\ntwo (3-4) 2.5 7 1\nnull::5000000000\n");
}

TEST(LogStreamTest, VerbosityZeroKeepsOnlyLevelZero) {
  tesmotest::LogCapture capture(0);
  log(0) << "\nsteiner computation finished.\n";
  // printTime writes at level 1, which verbosity 0 drops, so only the level-0 line remains.
  tesmo::RunTimer::printTime(1, 3.0, 3);
  EXPECT_EQ(capture.text(), "\nsteiner computation finished.\n");
}

TEST(LogStreamTest, NothingIsWrittenBeforeTheLogOpens) {
  // With the log closed, even level-0 output reaches neither the file nor stdout.
  tesmo::logStream.closeLog();
  testing::internal::CaptureStdout();
  log(0) << "dropped" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LogStreamTest, ScreenAndFileReceiveTheSameText) {
  tesmotest::LogCapture capture(3);
  // Setting screen to 1 sends each logged part to stdout as well as to the file.
  tesmo::shell.Sset("screen", "1");
  tesmo::logStream.openLog();  // reopening truncates again: outputAppend is 0
  testing::internal::CaptureStdout();
  log(1) << "both " << 7 << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "both 7\n");
  EXPECT_EQ(capture.text(), "both 7\n");
}

TEST(LogStreamTest, AppendsWhenAskedTo) {
  tesmotest::LogCapture capture(3);
  log(0) << "first" << std::endl;
  // With outputAppend at 1, the next openLog keeps "first" instead of truncating the file.
  tesmo::shell.Sset("outputAppend", "1");
  tesmo::logStream.openLog();
  log(0) << "second" << std::endl;
  EXPECT_EQ(capture.text(), "first\nsecond\n");
}

struct TimeCase {
  double elapsed;
  long real;
  const char* expected;
};
// gtest uses this to print a case as its elapsed seconds.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.elapsed; }

class PrintTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(PrintTime, BreaksLongRunsDown) {
  tesmotest::LogCapture capture(1);
  tesmo::RunTimer::printTime(1, GetParam().elapsed, GetParam().real);
  EXPECT_EQ(capture.text(), GetParam().expected);
}

// The breakdown line appears at 2500 s but not at 2000 s. 3601 s prints 1 hour, 0 minutes, 1
// second, and 90000 s prints 1 day, 1 hour. Exactly 86400 s prints no days field and 0 hours.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintTime,
    ::testing::Values(
        TimeCase{0.0, 0, "process time: 0s, real time: 0s\n"},
        TimeCase{2000.0, 2001, "process time: 2000s, real time: 2001s\n"},
        TimeCase{2500.0, 2500, "process time: 2500s, real time: 2500s\n(41 minutes, 40 seconds)\n"},
        TimeCase{3601.0, 3601, "process time: 3601s, real time: 3601s\n(1 hours, 0 minutes, 1 seconds)\n"},
        TimeCase{90000.0, 90000,
                 "process time: 90000s, real time: 90000s\n(1 days, 1 hours, 0 minutes, 0 seconds)\n"},
        TimeCase{86400.0, 86400,
                 "process time: 86400s, real time: 86400s\n(0 hours, 0 minutes, 0 seconds)\n"}),
                         testnames::Printed{});

TEST(RunTimerTest, StartsAtZeroAndLogsAtLevelFive) {
  tesmotest::LogCapture capture(5);
  tesmo::RunTimer timer;
  timer.startTimer();
  // Right after startTimer, process time reads exactly 0 and real time at most one second.
  EXPECT_EQ(timer.elapsedTime(), 0.0);
  EXPECT_LE(timer.realSeconds(), 1);
  EXPECT_EQ(capture.text(), "timer started.\n");
}

// --- failure exits ---

// The death tests fork, so the child writes into the log file the parent then reads.
using FailureExit = ::testing::Test;

TEST_F(FailureExit, AFailedCheckWritesItsWarningToLogAndScreenAndEndsWithOne) {
  tesmotest::LogCapture capture(0);
  // Only the prefix is compared, because the line number comes from the macro's call site.
  EXPECT_EXIT(TESMO_CHECK(1 + 1 == 2, "tools"), ::testing::ExitedWithCode(1), "");
  const std::string text = capture.text();
  EXPECT_EQ(text.rfind("Warning: (1 + 1 == 2) in file 'tools' line ", 0), 0u) << text;
}

TEST_F(FailureExit, WarningReachesTheLogWithoutScreenOutput) {
  tesmotest::LogCapture capture(0);
  // The empty pattern accepts any stderr. The log gets exactly one warning line, with the
  // expression in parentheses, the file name and the line number.
  EXPECT_EXIT(tesmo::exitWithWarning("x>y", 12, "reduceGraph"), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(capture.text(), "Warning: (x>y) in file 'reduceGraph' line 12\n");
}

TEST_F(FailureExit, ExitWarningZeroLogsAndContinues) {
  tesmotest::LogCapture capture(0);
  // With exitWarning at 0, exitWithWarning logs and returns instead of exiting.
  tesmo::shell.Sset("exitWarning", "0");
  tesmo::shell.Sset("problem", "net.out");
  std::vector<std::string> dumpedTo;
  std::string comment;
  // The dump records each file name it is given and the last comment. That comment starts with
  // "Time: ", followed by the warning and the problem name.
  const tesmo::WarningDump dump = [&](const std::string& f, const std::string& c) {
    dumpedTo.push_back(f);
    comment = c;
  };
  tesmo::exitWithWarning("a<b", 7, "branching", dump);
  EXPECT_EQ(comment.rfind("Time: ", 0), 0u);
  EXPECT_NE(comment.find("\nWarning: (a<b) in file 'branching' line 7\nProblem: net.out"), std::string::npos);
  // The first report ran with exitSaveGraph unset and received an empty file name. This report
  // receives "dump.stp".
  tesmo::shell.Sset("exitSaveGraph", "dump.stp");
  TESMO_CHECK_DUMP(dumpedTo.size() == 1, "Tesmo", dump);
  TESMO_CHECK(dumpedTo.empty(), "Tesmo");  // holds: no report
  EXPECT_EQ(dumpedTo, (std::vector<std::string>{"", "dump.stp"}));
  const auto lines = tesmotest::linesOf(capture.text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Warning: (a<b) in file 'branching' line 7");
  EXPECT_EQ(lines[1].rfind("Warning: (dumpedTo.size() == 1) in file 'Tesmo' line ", 0), 0u);
}

TEST_F(FailureExit, AWarningStartsALineOfItsOwn) {
  tesmotest::LogCapture capture(2);
  tesmo::shell.Sset("exitWarning", "0");
  // No newline is written here, so the log line is left open after "(2-1)3, ".
  log(2) << tesmo::Arc{2, 1, 3} << 3 << ", ";
  log(3) << "hidden\n";  // not written: the line stays open
  // The open line is ended before the warning is written. After "next\n", the second warning needs
  // no extra break.
  tesmo::exitWithWarning("x", 5, "Tesmo");
  log(2) << "next" << std::endl;
  tesmo::exitWithWarning("y", 6, "Tesmo");
  EXPECT_EQ(capture.text(), "(2-1)3, \nWarning: (x) in file 'Tesmo' line 5\nnext\nWarning: (y) in file 'Tesmo' line 6\n");
}

TEST_F(FailureExit, AssertFailWithoutLineNumber) {
  tesmotest::LogCapture capture(0);
  EXPECT_EXIT(tesmo::assertFail("stack empty", 0, "extArray"), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(capture.text(), "Warning: stack empty\n");
}

TEST_F(FailureExit, ErrorExitsWriteTheirErrorLineFirst) {
  tesmotest::LogCapture capture(0);
  // The error line is written even with verbosity below zero.
  tesmo::verbose = -1;  // even below level 0
  EXPECT_EXIT(tesmo::exitWithError("out file not found: x.out", 3), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(capture.text(), "Error: out file not found: x.out\n");
}

TEST_F(FailureExit, ErrorBeforeTheLogOpensGoesToStandardError) {
  tesmo::logStream.closeLog();
  // With the log closed, the error goes to stderr, where the death test's pattern matches it.
  EXPECT_EXIT(tesmo::exitWithError("bad start"), ::testing::ExitedWithCode(1), "Error: bad start");
}

}  // namespace

#include "DisplayHooks.h"

namespace {

// With no display attached, every hook does nothing except displayNotLinked, which logs one line.
TEST(DisplayHooksTest, NoDisplayIsAttached) {
  tesmotest::LogCapture capture(3);
  EXPECT_FALSE(tesmo::displayActive());
  EXPECT_EQ(tesmo::displayQuery(), 0);
  tesmo::displaySubproblem(1);
  tesmo::displayContinue();
  tesmo::displayWait();
  tesmo::displayBranching(42);
  tesmo::displayNotLinked();
  EXPECT_EQ(capture.text(), "Display nicht eingebunden.\n");
}

}  // namespace

#include "ScopedVerbosity.h"

namespace {

// A nested solve may change the verbosity and both phase characters; leaving the scope, by
// return or by exception, brings back what was there before (not a fixed level).
TEST(ScopedVerbosityTest, RestoresVerbosityAndPhasesHoweverTheScopeEnds) {
  tesmotest::LogCapture capture(4);
  tesmo::shell.phase = 'a';
  tesmo::shell.Phase = 'W';
  {
    // Saves the verbosity and both phase characters, then sets verbosity to 0.
    tesmo::ScopedVerbosity quiet(0);
    EXPECT_EQ(tesmo::verbose, 0);
    tesmo::shell.phase = 'b';
    tesmo::shell.Phase = 'V';
    {
      // With no argument, the guard only saves the current state and leaves verbosity at 0.
      tesmo::ScopedVerbosity inner;
      EXPECT_EQ(tesmo::verbose, 0);
      tesmo::verbose = 7;
    }
    // The inner guard's destructor restores 0, not the 7 set inside its scope.
    EXPECT_EQ(tesmo::verbose, 0);
    EXPECT_EQ(tesmo::shell.phase, 'b');
  }
  // The values saved before the outer scope come back: verbosity 4 from the capture, and both
  // phases.
  EXPECT_EQ(tesmo::verbose, 4);
  EXPECT_EQ(tesmo::shell.phase, 'a');
  EXPECT_EQ(tesmo::shell.Phase, 'W');
  try {
    tesmo::ScopedVerbosity quiet(1);
    tesmo::shell.phase = 'c';
    // The exception unwinds through the guard's destructor, which restores verbosity and phase as
    // a normal exit does.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(tesmo::verbose, 4);
  EXPECT_EQ(tesmo::shell.phase, 'a');
}

}  // namespace
