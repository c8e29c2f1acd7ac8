// The vertices a heuristic must leave for the terminals to stay joined: the fewest marked
// vertices on a path between the terminals' parts, none when the unmarked ones join them.

#include "JoiningVertices.h"
#include "ReduceGraph.h"

#include "InstanceBuilders.h"
#include "SafetyTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace tesmo;
using tesmotest::Edge;

namespace {

IntArray marks(int V, const std::vector<int>& marked) {
  IntArray m(static_cast<std::size_t>(V) + 1, 0);
  for (int v : marked) m[v] = 1;
  return m;
}

struct SpareCase {
  const char* name;
  int vertices;
  std::vector<Edge> edges;
  std::vector<int> terminals, marked;
  std::set<int> spared;
};

class JoiningVerticesTable : public testing::TestWithParam<SpareCase> {};

TEST_P(JoiningVerticesTable, SparesTheFewestMarkedVerticesThatJoinTheTerminals) {
  const SpareCase& c = GetParam();
  ReduceGraph R(tesmotest::makeGraph(c.vertices, c.edges, c.terminals));
  IntArray marked = marks(R.V, c.marked);
  JoiningVertices joining(R);
  EXPECT_EQ(joining.spare(marked), static_cast<int>(c.spared.size()));
  const IntArray& list = joining.spared();
  EXPECT_EQ(std::set<int>(list.begin() + 1, list.begin() + 1 + list[0]), c.spared);
  for (int v : c.marked) EXPECT_EQ(marked[v], c.spared.count(v) ? 0 : 1) << "vertex " << v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoiningVerticesTable,
    testing::Values(
        // 1 - 2 - 3, 1 - 4 - 3 (terminals 1, 3): the unmarked 4 joins them.
        SpareCase{"unmarkedDetour", 4, {{1, 2, 1}, {2, 3, 1}, {1, 4, 5}, {4, 3, 5}}, {1, 3}, {2}, {}},
        // A path 1 - 2 - 3 - 4 - 5 between terminals 1 and 5: every marked vertex on it stays.
        SpareCase{"onlyPath", 5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}}, {1, 5}, {2, 3, 4}, {2, 3, 4}},
        // Two marked routes between 1 and 5, through 2 or through 3 and 4: the shorter in marked
        // vertices stays; the pendant 6 goes.
        SpareCase{"fewerMarkedRoute", 6, {{1, 3, 1}, {3, 4, 1}, {4, 5, 1}, {1, 2, 9}, {2, 5, 9}, {2, 6, 1}},
                  {1, 5}, {2, 3, 4, 6}, {2}},
        // A marked centre 2 between terminals 1, 3 and 4 (a star), beside a marked leaf 5.
        SpareCase{"starCentre", 5, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}}, {1, 3, 4}, {2, 5}, {2}},
        // 1 - 2 - 3 - 4 - 5 with terminals 1, 3, 5: both gaps are closed.
        SpareCase{"twoGaps", 5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}}, {1, 3, 5}, {2, 4}, {2, 4}},
        // Terminal 5 has no link at all: what the graph can join is joined, and the search ends.
        SpareCase{"terminalApartInTheGraph", 5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, {1, 3, 5}, {2, 4}, {2}},
        // One terminal: nothing to join.
        SpareCase{"oneTerminal", 3, {{1, 2, 1}, {2, 3, 1}}, {1}, {2}, {}}),
    [](const testing::TestParamInfo<SpareCase>& info) { return std::string(info.param.name); });

// A random tree on V vertices with a few more links, terminals drawn anywhere (the shared
// generator draws them where the tree starts, so that they join each other directly).
Graph sparseGraph(std::mt19937& rng, int V, int extra, int terminals) {
  std::vector<Edge> edges;
  for (int v = 2; v <= V; ++v) edges.push_back({static_cast<int>(1 + rng() % (v - 1)), v, 1});
  for (int k = 0; k < extra; ++k) {
    const int a = 1 + static_cast<int>(rng() % V), b = 1 + static_cast<int>(rng() % V);
    if (a != b) edges.push_back({a, b, 1});
  }
  std::vector<int> order(V);
  for (int v = 0; v < V; ++v) order[v] = v + 1;
  std::shuffle(order.begin(), order.end(), rng);
  order.resize(terminals);
  return tesmotest::makeGraph(V, edges, order);
}

// On random graphs with half their non-terminals marked, the terminals are joined afterwards
// through the unmarked vertices, and every spared vertex was marked before.
TEST(JoiningVertices, JoinsTheTerminalsOfRandomGraphs) {
  std::mt19937 rng(62);
  int sparedSomewhere = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    ReduceGraph R(sparseGraph(rng, 10 + round % 30, round % 7, 2 + round % 6));
    std::vector<int> chosen;
    for (int v = 1; v <= R.V; ++v)
      if (R.isReq[v] == 0 && rng() % 2 == 0) chosen.push_back(v);
    IntArray marked = marks(R.V, chosen);
    JoiningVertices joining(R);
    const int spared = joining.spare(marked);
    ASSERT_TRUE(steinertest::terminalsJoined(R, &marked));
    const IntArray& list = joining.spared();
    ASSERT_EQ(list[0], spared);
    for (int i = 1; i <= list[0]; ++i)
      ASSERT_TRUE(std::count(chosen.begin(), chosen.end(), list[i]) == 1) << list[i];
    sparedSomewhere += spared > 0;
  }
  EXPECT_GT(sparedSomewhere, 20);
}

}  // namespace
