// The table over the terminals' subsets: the optimum with a tree of that cost, on whole and on
// reduced instances, by one object reused from instance to instance, and its refusals.

#include "TerminalSubsetDp.h"

#include "BruteForceOracle.h"
#include "DreyfusWagner.h"
#include "InstanceBuilders.h"
#include "InstanceGenerators.h"
#include "LogCapture.h"
#include "RandomInstances.h"
#include "ReduceByString.h"
#include "ReduceGraph.h"
#include "ScriptLetterSetup.h"
#include "UnionFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace tesmotest;
using tesmo::IntArray;
using tesmo::ReduceGraph;

namespace {

// The slots are live edges of R forming one tree that joins R's terminals; returns their cost.
std::int64_t checkedTreeCost(const ReduceGraph& R, const IntArray& slots, const std::string& where) {
  tesmo::UnionFind sets(R.V);
  std::int64_t cost = 0;
  for (int k = 1; k <= slots[0]; ++k) {
    const int s = slots[k];
    EXPECT_TRUE(s >= 1 && s <= 2 * R.E && !R.delE[s]) << where << ": slot " << s;
    if (s < 1 || s > 2 * R.E) return -1;
    EXPECT_TRUE(sets.join(R.arcs[s].tail, R.arcs[s].head)) << where << ": a cycle";
    cost += R.arcs[s].cost;
  }
  for (int k = 2; k <= R.R; ++k)
    EXPECT_TRUE(sets.same(R.terminals[1], R.terminals[k])) << where << ": terminal left out";
  return cost;
}

// Against the oracle on R as it stands (deleted edges and contracted cost included).
void expectOptimal(tesmo::TerminalSubsetDp& dp, const ReduceGraph& R, const std::string& where) {
  const std::int64_t optimum = steinertest::dreyfusWagner(R);
  ASSERT_GE(optimum, 0) << where;
  ASSERT_GE(tesmo::TerminalSubsetDp::work(R), 0) << where;
  IntArray slots(1, 0);
  const std::int64_t value = dp.run(R, slots);
  if (optimum >= steinertest::noTree) {
    EXPECT_EQ(value, tesmo::maxint) << where;
    EXPECT_EQ(slots[0], 0) << where;
    return;
  }
  EXPECT_EQ(value, optimum + R.contractCost) << where;
  EXPECT_EQ(checkedTreeCost(R, slots, where), optimum) << where;
}

TEST(TerminalSubsetDp, EqualsTheOracleOnWholeAndReducedInstances) {
  tesmotest::LogCapture capture(0);
  tesmo::registerScriptLetters();
  tesmo::TerminalSubsetDp dp;  // one object throughout: nothing may leak between instances
  int reducedWithContraction = 0;
  for (const auto& instance : steinertest::instanceMix(200, 11)) {
    if (instance.graph.R > 12) continue;
    ReduceGraph whole(instance.graph);
    expectOptimal(dp, whole, instance.description);
    // Safe reductions delete edges and contract some into the fixed cost.
    ReduceGraph reduced(instance.graph);
    tesmo::reduceByString("mvs", reduced, 0);
    if (reduced.contractCost > 0) ++reducedWithContraction;
    if (reduced.upperOpt >= 0) expectOptimal(dp, reduced, instance.description + ", reduced");
  }
  EXPECT_GT(reducedWithContraction, 10);
}

TEST(TerminalSubsetDp, EqualsBruteForceOnSmallRandomGraphs) {
  tesmotest::LogCapture capture(0);
  tesmo::TerminalSubsetDp dp;
  std::mt19937 rng(48);
  for (int round = 0; round < 80; ++round) {
    const int V = 4 + round % 7;
    // Costs 0..2 give ties and zero-cost cycles that the tree must not keep.
    const tesmo::Graph g = randomSimpleGraph(rng, V, V + 5, std::min(2 + round % 4, V), round % 3 == 0 ? 2 : 9);
    const BruteForceResult expected = bruteForce(g);
    ReduceGraph R(g);
    IntArray slots(1, 0);
    const std::string where = "round " + std::to_string(round);
    if (expected.optimum < 0) {
      EXPECT_EQ(dp.run(R, slots), tesmo::maxint) << where;
      continue;
    }
    EXPECT_EQ(dp.run(R, slots), expected.optimum) << where;
    EXPECT_EQ(checkedTreeCost(R, slots, where), expected.optimum) << where;
  }
}

struct EdgeCase {
  const char* name;
  int V;
  std::vector<Edge> edges;
  std::vector<int> terminals;
  std::int64_t value;  // maxint without tree edges: the terminals are not joined
  int treeEdges;
};

class TerminalSubsetDpCases : public testing::TestWithParam<EdgeCase> {};

TEST_P(TerminalSubsetDpCases, GiveTheValueAndTree) {
  tesmotest::LogCapture capture(0);
  const EdgeCase& c = GetParam();
  const tesmo::Graph g = makeGraph(c.V, c.edges, c.terminals);
  ReduceGraph R(g);
  tesmo::TerminalSubsetDp dp;
  IntArray slots(1, 0);
  EXPECT_EQ(dp.run(R, slots), c.value);
  EXPECT_EQ(slots[0], c.treeEdges);
  if (c.treeEdges > 0) {
    EXPECT_EQ(checkedTreeCost(R, slots, c.name), c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TerminalSubsetDpCases,
    testing::Values(
        EdgeCase{"disconnected", 4, {{1, 2, 3}, {3, 4, 1}}, {1, 3}, tesmo::maxint, 0},
        EdgeCase{"oneTerminal", 3, {{1, 2, 3}, {2, 3, 1}}, {2}, 0, 0},
        // The centre 4 joins the three terminals for 3; any two of the triangle edges cost 4.
        EdgeCase{"steinerCentre", 4, {{1, 2, 2}, {2, 3, 2}, {1, 3, 2}, {1, 4, 1}, {2, 4, 1}, {3, 4, 1}},
                 {1, 2, 3}, 3, 3},
        // A zero-cost triangle between the terminals' paths: the tree keeps two of its edges.
        EdgeCase{"zeroCycle", 5, {{1, 3, 1}, {3, 4, 0}, {4, 5, 0}, {5, 3, 0}, {5, 2, 1}}, {1, 2}, 2, 3},
        // Values near and past the infinity are summed in 64 bits: taxa 1, 2, 3 joined pairwise by
        // 800000000 and by their spokes to 4. The star below two sides, then two sides (exactly the
        // infinity, told from "apart" by its links) below the star, then a path past 2^31.
        EdgeCase{"starBelowTwoSides", 4,
                 {{1, 2, 800000000}, {2, 3, 800000000}, {1, 3, 800000000}, {1, 4, 400000001}, {2, 4, 400000001},
                  {3, 4, 400000001}},
                 {1, 2, 3}, 1200000003, 3},
        EdgeCase{"twoSidesAtTheInfinity", 4,
                 {{1, 2, 800000000}, {2, 3, 800000000}, {1, 3, 800000000}, {1, 4, 600000000}, {2, 4, 600000000},
                  {3, 4, 600000000}},
                 {1, 2, 3}, tesmo::maxint, 2},
        EdgeCase{"pathPastInt", 3, {{1, 3, 1500000000}, {3, 2, 1500000000}}, {1, 2}, 3000000000LL, 2}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(TerminalSubsetDp, RefusesWhatItsTablesCannotTake) {
  tesmotest::LogCapture capture(0);
  // A star of 30 terminals: 2^29 rows.
  std::vector<Edge> star;
  std::vector<int> leaves;
  for (int v = 2; v <= 31; ++v) {
    star.push_back({1, v, 1});
    leaves.push_back(v);
  }
  EXPECT_EQ(tesmo::TerminalSubsetDp::work(ReduceGraph(makeGraph(31, star, leaves))), -1);
  // Paths whose every vertex is a terminal: 17 fit (2^16 rows of 17), 22 do not (2^21 of 22).
  const auto path = [](int n) {
    std::vector<Edge> edges;
    std::vector<int> all;
    for (int v = 1; v <= n; ++v) {
      if (v < n) edges.push_back({v, v + 1, 1});
      all.push_back(v);
    }
    return makeGraph(n, edges, all);
  };
  EXPECT_GT(tesmo::TerminalSubsetDp::work(ReduceGraph(path(17))), 0);
  EXPECT_EQ(tesmo::TerminalSubsetDp::work(ReduceGraph(path(22))), -1);
  // A negative cost: the shortest paths would be wrong.
  ReduceGraph negative(makeGraph(3, {{1, 2, 1}, {2, 3, 1}}, {1, 3}));
  negative.arcs[1].cost = -1;
  EXPECT_EQ(tesmo::TerminalSubsetDp::work(negative), -1);
}

}  // namespace
