// Script letters alone before the exact search, on instances where a letter once lost every
// optimal tree or overflowed: the road of the solver's single-instance mode with program 2's
// defaults (the letter as R-first, the exact search on the reduced instance as the second
// algorithm), the tree carried back to the file's graph and costed there.

#include "AlgorithmTable.h"
#include "Exact.h"
#include "Graph.h"
#include "ProgramDefaults.h"
#include "Reduction.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "StpReader.h"

#include "LogCapture.h"
#include "SafetyTest.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct RoadCase {
  const char* name;
  std::filesystem::path file;
  std::vector<std::string> settings;
  std::int64_t optimum;
  // The driver proves the value. Not after letter 1: the search then bounds the blown-up costs,
  // which the driver cannot read back, so it claims nothing.
  bool proven = true;
};

struct RoadResult {
  std::int64_t cost = -1;  // of the tree in the file's graph, -1 when it is none
  tesmo::ExactOutcome exact;
  tesmo::ReductionOutcome outcome;
  std::string log;
};

RoadResult runRoad(const RoadCase& c) {
  tesmotest::LogCapture capture(1);
  tesmo::setProgramDefaults('2');
  std::vector<std::string> settings = {"algorithm=reduction", "algo2=exact"};
  settings.insert(settings.end(), c.settings.begin(), c.settings.end());
  tesmo::applyCommandLineSettings(settings);
  tesmo::shell.Sset("problem", c.file.string());
  tesmo::Graph input;
  tesmo::readStp(input);
  tesmo::currentGraph = &input;
  tesmo::solutionList.assign(static_cast<std::size_t>(input.E) + 2, 0);
  tesmo::registerScriptLetters();
  tesmo::setSecondAlgorithmRunner(tesmo::runAlgorithm);
  tesmo::runAlgorithm("reduction");
  tesmo::Graph* result = tesmo::currentGraph;
  if (result != &input) tesmo::expandSolution(*result, tesmo::solutionList, input);
  RoadResult r;
  r.cost = steinertest::steinerTreeCost(input, tesmo::solutionList);
  r.exact = tesmo::lastExactOutcome();
  r.outcome = tesmo::lastReductionOutcome();
  if (result != &input) delete result;
  tesmo::currentGraph = nullptr;
  r.log = capture.text();
  return r;
}

class LetterRoad : public testing::TestWithParam<RoadCase> {};

// The search closes its bounds, and the tree it hands back is an optimal one: a letter that
// lost every optimal tree shows as a dearer tree with closed bounds, an overflow as no tree.
TEST_P(LetterRoad, GivesTheOptimum) {
  const RoadCase& c = GetParam();
  if (!std::filesystem::exists(c.file)) GTEST_SKIP() << "shared data not present: " << c.file;
  const RoadResult r = runRoad(c);
  EXPECT_EQ(r.cost, c.optimum) << r.log;
  // (The reduction may close the instance alone; then no search runs.)
  if (r.log.find("final Lower: ") != std::string::npos) {
    EXPECT_EQ(r.exact.lower, r.exact.upper) << r.log;
  }
  EXPECT_EQ(r.log.find("no tree found"), std::string::npos);
  // The driver's own verdict: the value delivered, and never a bound above it.
  EXPECT_EQ(r.outcome.upper, c.optimum) << r.log;
  EXPECT_LE(r.outcome.lower, c.optimum) << r.log;
  if (c.proven) {
    EXPECT_EQ(r.outcome.lower, c.optimum) << r.log;
    EXPECT_EQ(r.outcome.finished, 1) << r.log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LetterRoad,
    testing::Values(
        // A store rebuilt for room in the middle of letter x left the reduced costs on the old
        // slots (49 proven before).
        RoadCase{"xRebuiltStore", testpaths::testData("solver/faults/x_rebuild_22.stp"), {"R-first=x", "E++=100"}, 43},
        RoadCase{"zNewGridRebuiltStore", testpaths::testData("solver/faults/x_rebuild_22.stp"),
                 {"R-first=Z", "newGrid=1", "E++=100"}, 43},
        // A path of 20 edges of 100000: each cost times 1000 fits, their sum did not (no tree).
        RoadCase{"blowUpChain", testpaths::testData("solver/faults/blowup_chain.stp"), {"R-first=1"}, 2000000, false},
        // A path of 300 edges of cost 1 beside one edge of cost 301 between the terminals: the
        // random amounts of the path's edges (up to 9 each) outweighed its one unit of lead
        // (301 proven before).
        RoadCase{"blowUpTies", testpaths::testData("solver/faults/blowup_ties.stp"), {"R-first=1"}, 300, false},
        // Links of cost 0 between the terminals: letter d stamped them 0, read as never
        // saturated, and its tree builder failed its check with the terminals apart.
        RoadCase{"dualZeroCostLinks", testpaths::testData("solver/faults/dual_zero_links.stp"), {"R-first=d"}, 2},
        // Letter z replaced vertices, and the search's optimal tree used two edges made through
        // one of them: carried back it closed a cycle of zero-cost links, was refused, and the
        // dearer tree stored before the search was delivered unproven (277).
        RoadCase{"zTreeThroughAReplacedVertexTwice", testpaths::testData("solver/faults/z_cycle_164.stp"),
                 {"R-first=z"}, 276},
        RoadCase{"sharedXTree49", testpaths::sharedData("steiner/faults/x_tree49_gMaxDeg16.stp"),
                 {"R-first=x", "gMaxDeg=16"}, 15},
        RoadCase{"sharedXDefault277", testpaths::sharedData("steiner/faults/x_default_277.stp"), {"R-first=x"}, 69},
        RoadCase{"sharedBlowUpOverflow", testpaths::sharedData("steiner/faults/blowup_overflow.stp"), {"R-first=1"},
                 2000000, false}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// Letters that delete without proof (r, R) may lose every optimal tree, but they must leave the
// terminals joined: a tree is always delivered, never below the optimum, and no bound above it
// is claimed.
class HeuristicLetterRoad : public testing::TestWithParam<RoadCase> {};

TEST_P(HeuristicLetterRoad, DeliversATreeAndNoFalseProof) {
  const RoadCase& c = GetParam();
  if (!std::filesystem::exists(c.file)) GTEST_SKIP() << "shared data not present: " << c.file;
  const RoadResult r = runRoad(c);
  ASSERT_NE(r.cost, -1) << r.log;
  EXPECT_GE(r.cost, c.optimum) << r.log;
  if (r.log.find("final Lower: ") != std::string::npos) {
    EXPECT_LE(r.exact.lower, c.optimum) << r.log;
  }
  EXPECT_EQ(r.log.find("no tree found"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("Graph is not connected anymore"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeuristicLetterRoad,
    testing::Values(
        // 14 vertices in a path: R without its tree deleted the middle one (no tree before).
        RoadCase{"wcPrunePath", testpaths::testData("solver/faults/prune_cut_path.stp"), {"R-first=R", "reduceUseTree=0"}, 13},
        // The same letter sparing the tree, and r with neither tree spared (the same hole).
        RoadCase{"wcPrunePathTreeReplaced", testpaths::testData("solver/faults/prune_cut_path.stp"),
                 {"R-first=R", "reduceUseTree=1"}, 13},
        RoadCase{"prunePathNothingSpared", testpaths::testData("solver/faults/prune_cut_path.stp"),
                 {"R-first=r", "reduceUseUpper=0", "reduceUseTree=0"}, 13},
        // A generated instance of 1,000 vertices (seed 6) shrunk to the tree that still lost a
        // terminal.
        RoadCase{"wcPruneSeed6", testpaths::testData("solver/faults/prune_cut_seed6.stp"), {"R-first=R", "reduceUseTree=0"}, 54},
        RoadCase{"pruneSeed6NothingSpared", testpaths::testData("solver/faults/prune_cut_seed6.stp"),
                 {"R-first=r", "reduceUseUpper=0", "reduceUseTree=0"}, 54},
        RoadCase{"sharedPrune47", testpaths::sharedData("steiner/faults/r_heuristic_47.stp"), {"R-first=r"}, 156},
        RoadCase{"sharedWcPrune47", testpaths::sharedData("steiner/faults/r_heuristic_47.stp"),
                 {"R-first=R", "reduceUseTree=0"}, 156}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

}  // namespace
