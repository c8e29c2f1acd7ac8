// The improvement of the stored tree region by region (letter V): trees get no dearer and stay
// trees, a dear tree gets cheaper, regions up to maxSize are solved, and a region of the whole
// instance only by the outermost call, and a time limit that passes in a region sets its search
// aside.

#include "PartitionImprove.h"

#include "DreyfusWagner.h"
#include "InstanceBuilders.h"
#include "InstanceGenerators.h"
#include "LogCapture.h"
#include "ReduceGraph.h"
#include "SafetyTest.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "TestClock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tesmotest;
using tesmo::IntArray;
using tesmo::ReduceGraph;

namespace {

void setUpShell(const std::vector<std::string>& options) {
  tesmo::shell.clearVariables();
  tesmo::registerScriptLetters();
  tesmo::shell.Sset("Reduction", "v");
  for (const std::string& o : options) tesmo::shell.setAssignment(o);
}

TEST(PartitionImprove, WithoutATreeNothingChanges) {
  LogCapture capture(3);
  setUpShell({});
  const tesmo::Graph g = makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, {1, 4});
  ReduceGraph R(g);
  tesmo::PartitionImprove improve;
  improve.run(R);
  EXPECT_EQ(R.upperValue, tesmo::maxint);
  EXPECT_EQ(improve.rounds(), 0);
  EXPECT_EQ(capture.text(), "no upper available -> no improvement possible\n");
}

// Dear random trees on generated instances: the result is a tree, never dearer, never below the
// optimum; some get cheaper; no solved region is larger than maxSize (half the vertices here).
TEST(PartitionImprove, ImprovesDearTreesRegionByRegion) {
  LogCapture capture(0);
  setUpShell({});
  std::mt19937 rng(11);
  int improved = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    const auto inst = steinertest::generateInstance(seed, static_cast<steinertest::Shape>(seed % 5),
                                                    static_cast<steinertest::Costs>(seed % 5), 20 + static_cast<int>(seed % 20),
                                                    6 + static_cast<int>(seed % 5));
    ReduceGraph R(inst.graph);
    const std::int64_t optimum = steinertest::dreyfusWagner(R, 14);
    IntArray tree = randomTree(R, rng);
    R.setUpper(tree, "seed", 0);
    const int before = R.upperValue;
    tesmo::PartitionImprove improve;
    improve.run(R);
    EXPECT_EQ(steinertest::judgeInstance(inst.graph, R, optimum), "") << inst.description;
    EXPECT_TRUE(R.upperOk) << inst.description;
    EXPECT_LE(R.upperValue, before) << inst.description;
    EXPECT_GE(R.upperValue, optimum) << inst.description;
    EXPECT_LE(2 * improve.largestSolvedRegion(), R.V) << inst.description;
    if (R.upperValue < before) ++improved;
  }
  EXPECT_GT(improved, 5);
}

// However large maxSize is set, the region of a single base is the whole instance: the outermost
// call solves it (so the tree becomes optimal), while the calls of the letter inside its branch
// and bound (the node script runs V) leave it alone, or they would meet the same instance again
// without end. Two bases give regions of half the instance or more, and those are solved.
TEST(PartitionImprove, SolvesTheWholeInstanceOnlyInTheOutermostCall) {
  LogCapture capture(0);
  std::mt19937 rng(3);
  int halfOrMore = 0;
  for (const char* bases : {"numberOfBases=1", "numberOfBases=2"}) {
    setUpShell({"maxSize=100000", bases, "Reduction=vV"});
    for (unsigned seed = 1; seed <= 10; ++seed) {
      const auto inst = steinertest::generateInstance(seed, steinertest::Shape::Sparse, steinertest::Costs::Small, 16, 5);
      ReduceGraph R(inst.graph);
      const std::int64_t optimum = steinertest::dreyfusWagner(R, 14);
      IntArray tree = randomTree(R, rng);
      R.setUpper(tree, "seed", 0);
      tesmo::PartitionImprove improve;
      improve.run(R);
      EXPECT_EQ(tesmo::PartitionImprove::regionDepth(), 0);
      EXPECT_EQ(steinertest::judgeInstance(inst.graph, R, optimum), "") << inst.description;
      if (std::string(bases) == "numberOfBases=1") {
        EXPECT_GT(improve.solvedRegions(), 0) << inst.description;
        EXPECT_GE(improve.largestSolvedRegion(), R.Vanz) << inst.description;
        EXPECT_EQ(R.upperValue, optimum) << inst.description;
      } else {
        EXPECT_LT(improve.largestSolvedRegion(), R.Vanz) << inst.description;
        if (2 * improve.largestSolvedRegion() >= R.Vanz) ++halfOrMore;
      }
    }
  }
  EXPECT_GT(halfOrMore, 0);
}

// Two mirrored halves of four vertices joined by one bridge 4-8 (cost 10); terminals 1, 2 on the
// left and 5, 6 on the right. Each half is the region of its base and exactly half the instance
// (maxSize is V/2 = 4). The stored tree takes the direct edges 1-2 and 5-6 (5 each) where the
// paths through 3 and 7 cost 4: each half is re-solved and the tree falls from 22 to the
// optimum 20.
TEST(PartitionImprove, SolvesARegionOfHalfTheInstance) {
  LogCapture capture(3);
  setUpShell({});
  const tesmo::Graph g = makeGraph(8,
                                   {{1, 2, 5}, {1, 3, 2}, {3, 2, 2}, {1, 4, 1},
                                    {5, 6, 5}, {5, 7, 2}, {7, 6, 2}, {5, 8, 1}, {4, 8, 10}},
                                   {1, 2, 5, 6});
  ReduceGraph R(g);
  IntArray tree = slotList(R, {{1, 2}, {1, 4}, {4, 8}, {8, 5}, {5, 6}});
  R.setUpper(tree, "seed", 0);
  ASSERT_EQ(R.upperValue, 22);
  tesmo::PartitionImprove improve;
  improve.run(R);
  EXPECT_EQ(improve.largestSolvedRegion(), 4);
  // Four bases over four terminals step by two: each half's base is listed twice, and both
  // halves are solved twice in the improving round and twice in the last.
  EXPECT_EQ(improve.solvedRegions(), 8);
  EXPECT_EQ(improve.rounds(), 2);
  EXPECT_TRUE(R.upperOk);
  EXPECT_EQ(R.upperValue, 20);
  EXPECT_NE(capture.text().find("final upper: 20  (original upper: 22)\n"), std::string::npos) << capture.text();
}

TEST(PartitionImprove, AnOptimalTreeTakesOneRound) {
  LogCapture capture(3);
  setUpShell({"numberOfBases=4"});
  // A path of terminals: its only tree is optimal.
  std::vector<Edge> edges;
  for (int i = 1; i < 12; ++i) edges.push_back({i, i + 1, i});
  const tesmo::Graph g = makeGraph(12, edges, {1, 3, 5, 7, 9, 12});
  ReduceGraph R(g);
  storeSimpleTree(R);
  const int before = R.upperValue;
  tesmo::PartitionImprove improve;
  improve.run(R);
  EXPECT_EQ(improve.rounds(), 1);
  EXPECT_EQ(R.upperValue, before);
  const std::string line = "final upper: " + std::to_string(before) + "  (original upper: " + std::to_string(before) + ")\n";
  EXPECT_NE(capture.text().find(line), std::string::npos) << capture.text();
}

// Two wheels: a centre joined to six terminals on a ring (spokes 2, ring links 3), the second
// wheel numbered as the first plus 7, joined by two bridges of 5 between their first and second
// terminals. The terminals alternate between the wheels in the list, so that the two bases of a
// round (terminal indices six apart, 12 / 2 + 1) lie in different wheels, and each wheel is the
// region of its base (a bridge is dearer than any path inside a wheel). The stored tree (32)
// takes both bridges, all spokes of the second wheel and five of the first: in the first wheel's
// region, the rest of the tree joins terminals 2 and 3, which are merged, and the five spokes
// (10) are its best part there; a path along the ring costs 12. In the second wheel's region nothing is merged and the six spokes (12) are
// its best part.
tesmo::Graph twoWheels() {
  std::vector<Edge> edges;
  for (int w : {0, 7}) {
    for (int k = 2; k <= 7; ++k) edges.push_back({1 + w, k + w, 2});
    for (int k = 2; k <= 7; ++k) edges.push_back({k + w, (k == 7 ? 2 : k + 1) + w, 3});
  }
  edges.push_back({2, 9, 5});
  edges.push_back({3, 10, 5});
  return makeGraph(14, edges, {2, 9, 3, 10, 4, 11, 5, 12, 6, 13, 7, 14});
}

// The time limit passes while a region is being solved: the test's clock jumps past it at the
// first reading inside a region's search, so that the search stops after its first node, as on a
// slow machine. There the node's tree is the time-out's heuristic tree (nodes are left to
// branching: no enumeration of small nodes, no node bound; the heuristic is the distance-network
// one, options upperWC and upperDNH, whose tree runs along the ring for 12), dearer than the part
// it was to replace, which is what the time limit left and no fault of the improvement. It is set aside, no further region
// is begun, and the tree stays as it was. Before, the check that guards a finished region fired
// ("compUpper > oldCompUpper"; exitWarning 0 lets it show in the log).
TEST(PartitionImprove, ATimeLimitInARegionSetsItsSearchAside) {
  LogCapture capture(3);
  setUpShell({"R-maxSec=10", "exactMstMax=0", "nodeAscent=0", "exitWarning=0", "numberOfBases=2", "upperWC=1", "upperDNH=1"});
  const tesmo::Graph g = twoWheels();
  ReduceGraph R(g);
  const std::int64_t optimum = steinertest::dreyfusWagner(R, 14);
  IntArray tree = slotList(R, {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 9}, {3, 10},
                               {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}});
  R.setUpper(tree, "seed", 0);
  ASSERT_EQ(R.upperValue, 32);
  tesmo::PartitionImprove improve;
  {
    TestClock clock(11, [] { return tesmo::PartitionImprove::regionDepth() > 0; });
    improve.run(R);
    EXPECT_TRUE(clock.passed());
  }
  const std::string log = capture.text();
  EXPECT_EQ(log.find("Warning:"), std::string::npos) << log;
  EXPECT_NE(log.find("time limit reached in a region: left unchanged\n"), std::string::npos) << log;
  EXPECT_TRUE(improve.timedOut());
  EXPECT_EQ(improve.solvedRegions(), 1);
  EXPECT_EQ(improve.rounds(), 1);
  EXPECT_TRUE(R.upperOk);
  EXPECT_EQ(R.upperValue, 32);
  EXPECT_EQ(steinertest::judgeInstance(g, R, optimum), "");
}

// The same regions with time enough: each is solved to the end and its best part is the one the
// tree holds, so nothing changes and no check fires.
TEST(PartitionImprove, TwoWheelsKeepTheirTreeWithTimeEnough) {
  LogCapture capture(3);
  setUpShell({"exactMstMax=0", "nodeAscent=0", "numberOfBases=2"});
  const tesmo::Graph g = twoWheels();
  ReduceGraph R(g);
  IntArray tree = slotList(R, {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 9}, {3, 10},
                               {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}});
  R.setUpper(tree, "seed", 0);
  tesmo::PartitionImprove improve;
  improve.run(R);
  EXPECT_FALSE(improve.timedOut());
  EXPECT_EQ(improve.solvedRegions(), 2);
  EXPECT_EQ(R.upperValue, 32);
  const std::string log = capture.text();
  EXPECT_NE(log.find("compUpper:10, oldCompUpper:10"), std::string::npos) << log;
  EXPECT_NE(log.find("compUpper:12, oldCompUpper:12"), std::string::npos) << log;
}

// Out of time before the first region: none is begun.
TEST(PartitionImprove, OutOfTimeBeginsNoRegion) {
  LogCapture capture(3);
  setUpShell({"R-maxSec=0"});
  std::mt19937 rng(2);
  const auto inst = steinertest::generateInstance(3, steinertest::Shape::Sparse, steinertest::Costs::Small, 20, 6);
  ReduceGraph R(inst.graph);
  IntArray tree = randomTree(R, rng);
  R.setUpper(tree, "seed", 0);
  const int before = R.upperValue;
  tesmo::PartitionImprove improve;
  improve.run(R);
  EXPECT_TRUE(improve.timedOut());
  EXPECT_EQ(improve.solvedRegions(), 0);
  EXPECT_EQ(improve.rounds(), 1);
  EXPECT_EQ(R.upperValue, before);
  EXPECT_NE(capture.text().find("time limit reached: no further region\n"), std::string::npos) << capture.text();
}

TEST(PartitionImprove, LetterKeepsTheOptimumAndTheTree) {
  setUpShell({});
  const auto failures = steinertest::checkSafety([](ReduceGraph& R) { tesmo::partitionImprove(R); });
  EXPECT_TRUE(failures.empty()) << steinertest::join(failures);
}

}  // namespace
