// A time limit ends every program with the best complete tree it holds. The tests' clock
// (TestClock) lets the limit pass at a chosen reading of the run timer, so that no verdict
// depends on the machine's speed: in the sweeps each reading in turn (log lines read the timer
// too) stands for a run whose limit passed just there; the road test of program 2 passes it at
// the first reading inside a region of the partition improvement; the runs of the real program
// for programs 3 and 4 use a limit of -1, which every reading has passed.

#include "DreyfusWagner.h"
#include "Exact.h"
#include "HandedTree.h"
#include "InstanceGenerators.h"
#include "LogCapture.h"
#include "OptimalTreeEnumeration.h"
#include "PartitionImprove.h"
#include "ProgramDefaults.h"
#include "ProgramRunner.h"
#include "Reduction.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "StpReader.h"
#include "Tesmo.h"
#include "TestClock.h"
#include "TestPaths.h"

#include "BruteForceOracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tesmotest;

namespace {

// The solver's shell as a program sets it, with a time limit of 10 s that the tests' clock
// passes (it then reads 11 s).
void programSettings(char program, const std::vector<std::string>& settings = {}) {
  tesmo::shell.clearVariables();
  tesmo::setProgramDefaults(program);
  tesmo::registerScriptLetters();
  tesmo::shell.Sset("R-maxSec", "10");
  // A check that fires is logged and the run goes on, so that a sweep sees it.
  tesmo::shell.Sset("exitWarning", "0");
  tesmo::applyCommandLineSettings(settings);
}

struct SweepCase {
  const char* name;
  unsigned seed;
  steinertest::Shape shape;
  steinertest::Costs costs;
  int vertices, terminals;
};

steinertest::GeneratedInstance instanceOf(const SweepCase& c) {
  return steinertest::generateInstance(c.seed, c.shape, c.costs, c.vertices, c.terminals);
}

// Generated instances whose exact search runs the node scripts, the decompositions and branching
// (20 to 130 readings of the timer each).
const SweepCase sweepCases[] = {
    {"gridParallel", 7, steinertest::Shape::Grid, steinertest::Costs::ParallelPaths, 45, 11},
    {"gridZero", 2, steinertest::Shape::Grid, steinertest::Costs::WithZero, 45, 11},
    {"ladderWide", 8, steinertest::Shape::Ladder, steinertest::Costs::Wide, 45, 11},
    {"wheelUnit", 9, steinertest::Shape::Wheel, steinertest::Costs::Unit, 45, 11},
};

class TimeLimitSweep : public testing::TestWithParam<SweepCase> {};

// Program 2's algorithm with the limit passing at each reading of the timer in turn: each run
// ends with a tree of the instance, never below the optimum, a lower bound never above it, the
// tree called optimal only at the optimum, and no check fired.
TEST_P(TimeLimitSweep, ProgramTwoEndsWithATreeWhereverTheLimitPasses) {
  const auto inst = instanceOf(GetParam());
  const std::int64_t optimum = steinertest::dreyfusWagner(tesmo::ReduceGraph(inst.graph), 14);
  int readings = 0;
  for (int k = 1;; ++k) {
    LogCapture capture(1);
    programSettings('2');
    tesmo::Graph g = inst.graph;
    tesmo::currentGraph = &g;
    tesmo::solutionList.assign(static_cast<std::size_t>(g.E) + 2, 0);
    bool passed = false;
    {
      TestClock clock(11, k);
      const std::int64_t cost = tesmo::expandTree(tesmo::runExact(), g);
      passed = clock.passed();
      readings = clock.readings();
      const std::string what = inst.description + ", limit passed at reading " + std::to_string(k);
      const tesmo::ExactOutcome& outcome = tesmo::lastExactOutcome();
      std::vector<int> arcs(tesmo::solutionList.begin() + 1, tesmo::solutionList.begin() + 1 + tesmo::solutionList[0]);
      EXPECT_TRUE(isSteinerTree(g, arcs)) << what;
      EXPECT_GE(cost, optimum) << what;
      EXPECT_EQ(outcome.upper, cost) << what;
      EXPECT_LE(outcome.lower, optimum) << what;
      if (outcome.lower >= cost) EXPECT_EQ(cost, optimum) << what;
      EXPECT_EQ(capture.text().find("Warning:"), std::string::npos) << what << "\n" << capture.text();
    }
    tesmo::currentGraph = nullptr;
    if (!passed) break;  // the run ended before reading k: every reading has been tried
  }
  EXPECT_GT(readings, 10) << "the sweep should pass through the search";
}

// A search cut short before any tree: a first bound without a tree (option seedUpper, here the
// optimum itself) keeps the time-out of the node scripts from computing one, and the root node
// is left to branching. Program 2 still ends with a tree, from the upper-bound heuristic, and
// does not call it optimal.
TEST(TimeLimit, ProgramTwoComputesATreeWhenTheSearchFoundNone) {
  const auto inst = instanceOf(sweepCases[0]);
  const std::int64_t optimum = steinertest::dreyfusWagner(tesmo::ReduceGraph(inst.graph), 14);
  LogCapture capture(1);
  programSettings('2', {"R-maxSec=-1", "seedUpper=" + std::to_string(optimum), "exactMstMax=0", "nodeAscent=0",
                        "subsetDpWorkFirst=0", "subsetDpWork=0"});
  tesmo::Graph g = inst.graph;
  tesmo::currentGraph = &g;
  tesmo::solutionList.assign(static_cast<std::size_t>(g.E) + 2, 0);
  const std::int64_t cost = tesmo::expandTree(tesmo::runExact(), g);
  tesmo::currentGraph = nullptr;
  std::vector<int> arcs(tesmo::solutionList.begin() + 1, tesmo::solutionList.begin() + 1 + tesmo::solutionList[0]);
  EXPECT_TRUE(isSteinerTree(g, arcs));
  EXPECT_GE(cost, optimum);
  EXPECT_LT(tesmo::lastExactOutcome().lower, cost);
  EXPECT_NE(capture.text().find("time out without a tree, calculating an upper bound...\n"), std::string::npos)
      << capture.text();
}

INSTANTIATE_TEST_SUITE_P(Generated, TimeLimitSweep, testing::ValuesIn(sweepCases),
                         [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// Programs 3 and 4 the same way, on a grid with many optimal trees whose first search needs
// branching (no enumeration of small nodes, no node bound, no table of terminal subsets): cut
// short, the enumeration ends with the trees it found and says so; they are optimal when the
// first search had ended, else the one best tree found, not below the optimum. Runs that end in
// time give the optimum with proof. Both kinds of cut are met.
TEST(TimeLimit, TheEnumerationEndsWithTheTreesItFound) {
  const auto inst = instanceOf(sweepCases[1]);
  const std::int64_t optimum = steinertest::dreyfusWagner(tesmo::ReduceGraph(inst.graph), 14);
  int unproven = 0, someOptimal = 0;
  for (int k = 1;; ++k) {
    LogCapture capture(1);
    programSettings('4', {"exactMstMax=0", "nodeAscent=0", "subsetDpWorkFirst=0", "subsetDpWork=0"});
    tesmo::Graph g = inst.graph;
    tesmo::currentGraph = &g;
    bool passed = false;
    {
      TestClock clock(11, k);
      const tesmo::OptimalNetwork result = tesmo::enumerateOptimalNetwork(g);
      passed = clock.passed();
      const std::string what = inst.description + ", limit passed at reading " + std::to_string(k);
      EXPECT_EQ(capture.text().find("Warning:"), std::string::npos) << what << "\n" << capture.text();
      ASSERT_GE(result.count, 1) << what;
      for (int t = 1; t <= result.count; ++t) {
        std::vector<int> tree;
        std::int64_t cost = 0;
        for (int i = result.starts[t]; result.store[i] != 0; ++i) {
          tree.push_back(result.store[i]);
          cost += g.arcs[result.store[i]].cost;
        }
        EXPECT_TRUE(isSteinerTree(g, tree)) << what;
        EXPECT_EQ(cost, result.value) << what;
      }
      if (!result.timedOut || result.optimumProven) {
        EXPECT_EQ(result.value, optimum) << what;
        EXPECT_EQ(result.lowerValue, optimum) << what;
      } else {
        EXPECT_EQ(result.count, 1) << what;
        EXPECT_GE(result.value, optimum) << what;
        EXPECT_LE(result.lowerValue, optimum) << what;
      }
      if (result.timedOut) {
        EXPECT_EQ(result.network[0], 0) << what;
        (result.optimumProven ? someOptimal : unproven)++;
      } else {
        EXPECT_GT(result.network[0], 0) << what;
      }
    }
    tesmo::currentGraph = nullptr;
    if (!passed) break;
  }
  EXPECT_GT(someOptimal, 0);
  EXPECT_GT(unproven, 0);
}


struct RoadRun {
  int status = -1;
  std::string sto, log;
  bool dumpLeft = false;
};

// The whole program (.out in, .sto and log out) in a child process, as `Tesmo net.out program
// net.sto net.log settings...` runs it, with the tests' clock passing the limit when the
// trigger first holds.
RoadRun runRoadWithClock(const testpaths::TempDir& dir, char program, std::vector<std::string> settings,
                         bool (*trigger)()) {
  std::vector<std::string> args = {"Tesmo", dir.file("net.out"), std::string(1, program), dir.file("net.sto"),
                                   dir.file("net.log")};
  args.insert(args.end(), settings.begin(), settings.end());
  EXPECT_EXIT(
      {
        tesmo::shell.clearVariables();
        TestClock clock(11, [trigger] { return trigger(); });
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::exit(tesmo::runTesmo(static_cast<int>(args.size()), argv.data()));
      },
      testing::ExitedWithCode(0), "");
  RoadRun r;
  r.sto = testpaths::readFile(dir.file("net.sto"));
  r.log = testpaths::readFile(dir.file("net.log"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().string().ends_with(".error.stp")) r.dumpLeft = true;
  return r;
}

// The report of the issue: program 2 on w13c29 (optimum 507) with a time limit that passed while
// the partition improvement re-solved a region ended in the failed check "compUpper >
// oldCompUpper", exit status 1, no .sto and the instance dumped beside it. The clock passes at
// the first reading inside a region's search, as the limit did there.
TEST(TimeLimitRoad, ProgramTwoOnW13c29EndsWithItsBestTree) {
  SKIP_WITHOUT_SHARED_DATA("steiner/steinlib/SP/w13c29.stp");
  testpaths::TempDir dir;
  std::vector<OutLink> links;
  {
    LogCapture capture(0);
    tesmo::shell.Sset("problem", testpaths::sharedData("steiner/steinlib/SP/w13c29.stp").string());
    tesmo::Graph g;
    tesmo::readStp(g);
    links = writeNetworkOfGraph(dir.file("net.out"), g);
  }
  const RoadRun r = runRoadWithClock(dir, '2', {"R-maxSec=10", "screen=0"},
                                     [] { return tesmo::PartitionImprove::regionDepth() > 0; });
  EXPECT_FALSE(r.dumpLeft);
  EXPECT_EQ(r.log.find("\nWarning:"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("\nError:"), std::string::npos) << r.log;
  // Nothing but the time limit leaves program 2's tree unproven.
  EXPECT_NE(r.log.find("the tree is not proven optimal: cost "), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("\nprocess time: "), std::string::npos);
  EXPECT_NE(r.sto.find("Comment 'The best tree found, not proven optimal'\n"), std::string::npos) << r.sto;
  const auto trees = stoSections(r.sto, "Section Sub 1");
  ASSERT_EQ(trees.size(), 1u) << r.sto;
  const long long cost = treeCostOfLinks(links, trees[0]);
  EXPECT_GE(cost, 507);
  EXPECT_NE(r.sto.find("Cost " + std::to_string(cost) + "\n"), std::string::npos) << r.sto;
}

// Programs 3 and 4 of the real program with a limit that has passed before the run begins (-1):
// the .sto holds the trees found, under a comment that claims no network of all optimal trees,
// each a tree of the network of the cost the file states, and the run succeeds in the eyes of
// the program that watches the log. On the grid of the sweep above the first search closes at
// its root (the table of terminal subsets solves it), so the trees are optimal; without the
// table and the small nodes' enumeration it is cut short, and its best tree is all there is.
struct RoadCase {
  const char* name;
  std::vector<std::string> settings;
  const char* comment;
};

class TimeLimitRoadPrograms : public testing::TestWithParam<RoadCase> {};

TEST_P(TimeLimitRoadPrograms, EndWithTheTreesTheyFound) {
  const RoadCase& c = GetParam();
  const auto inst = instanceOf(sweepCases[1]);
  const std::int64_t optimum = steinertest::dreyfusWagner(tesmo::ReduceGraph(inst.graph), 14);
  const bool optimal = std::string(c.comment) != "The best tree found, not proven optimal";
  for (const char* program : {"3", "4"}) {
    testpaths::TempDir dir;
    const std::vector<OutLink> links = writeNetworkOfGraph(dir.file("net.out"), inst.graph);
    std::vector<std::string> args = {"net.out", program, "net.sto", "net.log", "R-maxSec=-1", "screen=0"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const RunResult run = runTesmoProgram(args, dir.path());
    const std::string sto = testpaths::readFile(dir.file("net.sto"));
    const std::string log = testpaths::readFile(dir.file("net.log"));
    ASSERT_EQ(run.status, 0) << program << "\n" << log;
    EXPECT_EQ(log.find("\nWarning:"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nError:"), std::string::npos) << log;
    EXPECT_NE(log.find("the time limit ended the search for all optimal trees: "), std::string::npos) << log;
    EXPECT_NE(log.find("\nprocess time: "), std::string::npos) << log;
    EXPECT_EQ(sto.find("Section MP-Network"), std::string::npos) << sto;
    EXPECT_NE(sto.find("Comment '" + std::string(c.comment) + "'\nEnd\n"), std::string::npos) << sto;
    const auto trees = stoSections(sto, "Section Sub ");
    ASSERT_FALSE(trees.empty()) << sto;
    if (!optimal) EXPECT_EQ(trees.size(), 1u);
    EXPECT_NE(sto.find("Section Subnetworks\nNumber " + std::to_string(trees.size()) + "\n"), std::string::npos);
    for (const auto& tree : trees) {
      const long long cost = treeCostOfLinks(links, tree);
      EXPECT_GE(cost, optimum) << sto;
      if (optimal) EXPECT_EQ(cost, optimum) << sto;
      EXPECT_NE(sto.find("Cost " + std::to_string(cost) + "\n"), std::string::npos) << sto;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, TimeLimitRoadPrograms,
    testing::Values(RoadCase{"inTheLinkTests", {}, "Optimal trees found within the time limit, not necessarily all of them"},
                    RoadCase{"inTheFirstSearch",
                             {"exactMstMax=0", "nodeAscent=0", "subsetDpWorkFirst=0", "subsetDpWork=0"},
                             "The best tree found, not proven optimal"}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

}  // namespace
