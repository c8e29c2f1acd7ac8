/*
 * Tests of the graph store: building the adjacency merges parallel edges into the cheaper one,
 * drops loops and groups arcs by tail, and the run exits with code 1 on a cost above maxint or an
 * instance without terminals. The subgraph builder keeps only vertices with a chosen arc and
 * renumbers them. printSolution, expandSolution and dropCycleEdges report on a solution and repair
 * it. Each test captures the log, because defects are reported there and not by return values.
 * Solution lists keep their count in slot 0 and arcs from slot 1.
 */
#include "Graph.h"

#include "InstanceBuilders.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tesmo;
using tesmotest::intList;
using tesmotest::makeGraph;

TEST(GraphBuildAdjacency, GroupsArcsByTailAndKeepsTheCheaperOfParallelEdges) {
  tesmotest::LogCapture log(5);
  // 1 -5- 2, 1 -3- 2 (parallel), 2 -4- 3, a loop 3-3.
  Graph g = makeGraph(3, {{1, 2, 5}, {1, 2, 3}, {2, 3, 4}, {3, 3, 7}}, {1, 3});
  // Four records give two edges: the pair 1-2 becomes one edge and the loop is dropped, so vertex
  // 3 keeps only its edge to 2.
  EXPECT_EQ(g.E, 2);
  EXPECT_EQ(g.degree[1], 1);
  EXPECT_EQ(g.degree[2], 2);
  EXPECT_EQ(g.degree[3], 1);
  const int a = g.findArc(1, 2);
  ASSERT_NE(a, 0);
  EXPECT_EQ(g.arcs[a].cost, 3);
  // Both directions of the merged edge carry the cheaper cost.
  EXPECT_EQ(g.arcs[g.findArc(2, 1)].cost, 3);
  EXPECT_EQ(g.maxCost, 7);  // the loop's cost is seen before it is dropped
  // Each vertex owns the arc range firstArc[v] to firstArc[v] + degree[v] - 1, and every arc in it
  // starts at v.
  for (int v = 1; v <= g.V; ++v)
    for (int k = g.firstArc[v]; k < g.firstArc[v] + g.degree[v]; ++k) EXPECT_EQ(g.arcs[k].tail, v);
  const std::string text = log.text();
  EXPECT_NE(text.find("Multiple edge (1-2) removed.\n"), std::string::npos);
  EXPECT_EQ(text.find("rearrange diff"), std::string::npos);
}

TEST(GraphBuildAdjacency, ReportsAnEmptyRecordAndKeepsIdentitiesWithTheirArcs) {
  tesmotest::LogCapture log(5);
  Graph g;
  g.allocate(3, 3, 1);
  g.setEdge(1, 1, 2, 4);
  // The middle edge record is never set, so buildAdjacency meets a record with both ends 0.
  g.setEdge(3, 2, 3, 6);  // edge 2 stays all zero
  g.R = 1;
  g.terminals[1] = 1;
  // Two identities per edge record, one for each direction: 11 and 12 for record 1, 21 and 22 for
  // the empty record 2, 31 and 32 for record 3.
  g.ID = intList({11, 12, 21, 22, 31, 32});
  g.ID[0] = 0;
  g.IDcount = 6;
  g.buildAdjacency();
  EXPECT_NE(log.text().find("error! edge: (0-0)"), std::string::npos);
  EXPECT_EQ(g.E, 2);
  // The identities move with their arcs when the empty record goes. Record 3 runs from 2 to 3, so
  // its reverse arc 3-2 keeps the second identity, 32.
  EXPECT_EQ(g.ID[g.findArc(1, 2)], 11);
  EXPECT_EQ(g.ID[g.findArc(3, 2)], 32);
}

TEST(GraphBuildAdjacencyDeathTest, RefusesACostAboveMaxintAndAnEmptyInstance) {
  tesmotest::LogCapture log(5);
  // The failure line goes to the screen and the log; the log is what the caller watches.
  EXPECT_EXIT(makeGraph(2, {{1, 2, maxint + 1}}, {1}), testing::ExitedWithCode(1), "");
  EXPECT_NE(log.text().find("Error: edge to large:1600000001\n"), std::string::npos);
  EXPECT_EXIT(makeGraph(2, {{1, 2, 1}}, {}), testing::ExitedWithCode(1), "");
  EXPECT_NE(log.text().find("Error: incorrect input or file not found.\n"), std::string::npos);
  // A cost equal to maxint is still accepted.
  Graph ok = makeGraph(2, {{1, 2, maxint}}, {1});
  EXPECT_EQ(ok.maxCost, maxint);
}

TEST(GraphSubgraph, DropsVerticesWithoutArcsAndRenumbersTheRest) {
  tesmotest::LogCapture log(5);
  // 1-2-3-4 path plus 2-4; keep 1-2 and 2-4: vertex 3 goes, 4 becomes 3.
  Graph g = makeGraph(4, {{1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {2, 4, 9}}, {1, 4});
  IntArray list = intList({g.findArc(1, 2), g.findArc(4, 2)});
  IntArray map;
  Graph sub;
  sub.subgraphFromEdges(g, list, &map);
  EXPECT_EQ(sub.V, 3);
  EXPECT_EQ(sub.E, 2);
  // The dropped vertex 3 is marked with -123 in the map, and vertex 4 moves up to number 3.
  EXPECT_EQ(map[3], -123);
  EXPECT_EQ(map[4], 3);
  // The terminal 4 follows the map and becomes terminal 3.
  EXPECT_EQ(sub.terminals[2], 3);
  // The new edge 2-3 is the old chord 2-4 with its cost 9.
  EXPECT_EQ(sub.arcs[sub.findArc(2, 3)].cost, 9);
  EXPECT_NE(log.text().find("ReducedGraph: V: 3, E: 2, R: 2, delE: 0, delV: 1\n"),
            std::string::npos);
}

TEST(GraphPrintSolution, ReportsDefectsButStillReturnsTheSum) {
  tesmotest::LogCapture log(5);
  // Triangle 1-2-3 and a pendant terminal 4 at 3; terminals 1, 4 and 7 (7 unreachable).
  Graph g = makeGraph(7, {{1, 2, 1}, {2, 3, 2}, {1, 3, 4}, {3, 4, 8}, {6, 7, 1}}, {1, 4, 7});
  g.contractCost = 100;
  // The list holds the cycle 1-2-3-1, a 0 in position 4 and the arm 3-4. Vertex 7 is a terminal
  // that no listed arc reaches.
  IntArray cycle = intList({g.findArc(1, 2), g.findArc(2, 3), g.findArc(3, 1), 0, g.findArc(3, 4)});
  // The cost is still summed despite the defects: 1 + 2 + 4 + 8 = 15 from the edges, plus
  // contractCost 100, giving 115.
  EXPECT_EQ(printSolution(g, cycle), 1 + 2 + 4 + 8 + 100);
  const std::string text = log.text();
  EXPECT_NE(text.find("Solution contains a cycle! one edge on the cycle: (3-1)"), std::string::npos);
  EXPECT_NE(text.find("\nEdge 4 is a zero-edge.\n"), std::string::npos);
  EXPECT_NE(text.find("false solution! Required vertice 7is missing.\n"), std::string::npos);
  EXPECT_NE(text.find("cost of the solution: 15\n"), std::string::npos);
  EXPECT_NE(text.find("(with contracted costs: 115)\n"), std::string::npos);
}

TEST(GraphExpandSolution, WithoutIdentitiesIsPrintSolution) {
  tesmotest::LogCapture log(5);
  Graph g = makeGraph(3, {{1, 2, 5}, {2, 3, 6}}, {1, 3});
  IntArray solution = intList({g.findArc(1, 2), g.findArc(2, 3)});
  const IntArray before = solution;
  // When g is passed as both graphs, expanding changes nothing: the cost is 5 + 6 and the list is
  // untouched.
  EXPECT_EQ(expandSolution(g, solution, g), 11);
  EXPECT_EQ(solution, before);
}

// The square 1-2-3-4 with the chord 1-3 and the pendant 4-5; terminals 1, 3 and 5.
struct CycleCase {
  const char* name;
  std::vector<std::pair<int, int>> tree;
  // The number of edges dropCycleEdges should remove.
  int dropped;
  std::int64_t cost;  // of what is left
};

class DropCycleEdges : public ::testing::TestWithParam<CycleCase> {};

TEST_P(DropCycleEdges, LeavesOutTheDearestEdgeOfEachCycle) {
  tesmotest::LogCapture log(3);
  const CycleCase& c = GetParam();
  Graph g = makeGraph(5, {{1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 1, 4}, {4, 5, 1}, {1, 3, 5}}, {1, 3, 5});
  // Slot 0 holds the count, which is filled in once the arcs are pushed.
  IntArray solution(1, 0);
  for (const auto& [u, w] : c.tree) solution.push_back(g.findArc(u, w));
  solution[0] = static_cast<int>(c.tree.size());
  const IntArray before = solution;
  EXPECT_EQ(dropCycleEdges(g, solution), c.dropped);
  if (c.dropped == 0) EXPECT_EQ(solution, before);  // a tree keeps its order
  EXPECT_EQ(solution[0], static_cast<int>(c.tree.size()) - c.dropped);
  std::int64_t cost = 0;
  for (int i = 1; i <= solution[0]; ++i) cost += g.arcs[solution[i]].cost;
  EXPECT_EQ(cost, c.cost);
  // What is left is a tree joining the terminals: printSolution reports no defect.
  printSolution(g, solution);
  EXPECT_EQ(log.text().find("cycle!"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("false solution"), std::string::npos) << log.text();
}

// Costs: 1-2 is 1, 2-3 is 2, 3-4 is 3, 4-1 is 4, 4-5 is 1 and the chord 1-3 is 5. The square loses
// 4-1 and keeps 1 + 2 + 3 + 1 = 7. With the chord as well, both 1-3 and 4-1 go, again leaving 7.
// The chord path 1-3-4-5 is already a tree and costs 5 + 3 + 1 = 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropCycleEdges,
    ::testing::Values(CycleCase{"aTreeIsUntouched", {{2, 3}, {4, 5}, {1, 2}, {3, 4}}, 0, 7},
                      CycleCase{"theSquare", {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {4, 5}}, 1, 7},
                      CycleCase{"squareAndChord", {{1, 3}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {4, 5}}, 2, 7},
                      CycleCase{"chordAsTheOnlyWay", {{1, 3}, {3, 4}, {4, 5}}, 0, 9}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });
