// Edge storage of the reduction instance: addEdge's cases, slot moves, overflow chains and their
// rebuild, vertex replacement and tunnels, and random sequences of all of them with the
// invariants checked after every step.

#include "CaseName.h"
#include "ReduceGraph.h"

#include "BruteForceOracle.h"
#include "ConsistencyCheck.h"
#include "InstanceBuilders.h"
#include "LogCapture.h"
#include "RandomInstances.h"

#include <gtest/gtest.h>

#include <random>

using namespace tesmo;
using namespace tesmotest;

namespace {

// The caller's share of deleteEdge: endpoints left without edges leave Vanz.
void deleteEdgeAsCaller(ReduceGraph& R, int s, ReduceGraph::SlotArrays arrays = {}) {
  const int a = R.arcs[s].tail;
  const int b = R.arcs[s].head;
  R.deleteEdge(s, arrays);
  if (!R.hasLiveSlot(a)) --R.Vanz;
  if (!R.hasLiveSlot(b)) --R.Vanz;
}

// The live slot from u to w, range or chain; 0 when there is none.
int liveSlot(const ReduceGraph& R, int u, int w) {
  for (int s = R.nextLiveSlot(u, 0); s != 0; s = R.nextLiveSlot(u, s))
    if (R.arcs[s].head == w) return s;
  return 0;
}

//      2          Vertex 1 is the replaced vertex: s1 = 1->2 (cost 2), s2 = 1->3 (cost 3).
//    /   \        addEdge({2, 3, 5}, s1, s2) meets the existing edge 2-3 of cost c23.
//   1     | c23
//    \   /
//      3
struct AddEdgeCase {
  const char* name;
  int c23;
  std::vector<std::pair<int, int>> tree;  // empty: no stored tree
  bool reversed;                          // add 3-2 instead of 2-3
  int cost;                               // of edge 2-3 afterwards
  bool merged;                            // 2-3 got a new identity from the path
  int upperOk;
};

class AddEdgeCases : public ::testing::TestWithParam<AddEdgeCase> {};

TEST_P(AddEdgeCases, ExistingEdgeIsKeptLoweredOrMerged) {
  tesmotest::LogCapture log(0);
  const AddEdgeCase& c = GetParam();
  ReduceGraph R(makeGraph(3, {{1, 2, 2}, {1, 3, 3}, {2, 3, c.c23}}, {1, 2, 3}));
  if (!c.tree.empty()) {
    IntArray tree(1, static_cast<int>(c.tree.size()));
    for (const auto& [u, w] : c.tree) tree.push_back(slotOf(R, u, w));
    R.setUpper(tree, "test", 0);
    ASSERT_EQ(R.upperOk, 1);
  }
  const int existing = c.reversed ? slotOf(R, 3, 2) : slotOf(R, 2, 3);
  const int oldID = R.ID[existing];
  const int s1 = slotOf(R, 1, c.reversed ? 3 : 2);
  const int s2 = slotOf(R, 1, c.reversed ? 2 : 3);
  const int history = R.mergeHistory[0];
  const int E = R.E;

  const int f = R.addEdge(Arc{c.reversed ? 3 : 2, c.reversed ? 2 : 3, 5}, s1, s2);
  EXPECT_EQ(f, existing);
  EXPECT_EQ(R.E, E);
  EXPECT_EQ(R.Eanz, 3);
  EXPECT_EQ(R.arcs[f].cost, c.cost);
  EXPECT_EQ(R.arcs[R.partner[f]].cost, c.cost);
  EXPECT_EQ(R.ID[f] != oldID, c.merged);
  EXPECT_EQ(R.mergeHistory[0], history + (c.merged ? 3 : 0));
  if (c.merged) {
    EXPECT_EQ(R.mergeHistory[history + 1], R.ID[s1]);
    EXPECT_EQ(R.mergeHistory[history + 2], R.ID[s2]);
    EXPECT_EQ(R.mergeHistory[history + 3], R.ID[f]);
  }
  EXPECT_EQ(R.upperOk, c.upperOk);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddEdgeCases,
    ::testing::Values(
        AddEdgeCase{"CheaperPathMerges", 9, {}, false, 5, true, 0},
        AddEdgeCase{"ReverseDirectionIsFound", 9, {}, true, 5, true, 0},
        AddEdgeCase{"EqualCostSourcesOutsideTreeChangeNothing", 5, {{2, 3}, {1, 2}}, false, 5,
                    false, 1},
        AddEdgeCase{"EqualCostPathOfTheTreeMerges", 5, {{1, 2}, {1, 3}}, false, 5, true, 1},
        AddEdgeCase{"DearerPathOfTheTreeDestroysIt", 4, {{1, 2}, {1, 3}}, false, 4, false, 0},
        AddEdgeCase{"CheaperPathReplacesATreeEdge", 9, {{2, 3}, {1, 2}}, false, 5, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeStorage, NewEdgeGrowsARangeIntoAFreeSlot) {
  tesmotest::LogCapture log(0);
  // Path 1-2-3: deleting 2-3 frees the slots after 2's and 3's ranges.
  ReduceGraph R(makeGraph(3, {{1, 2, 4}, {2, 3, 6}}, {1, 3}));
  deleteEdgeAsCaller(R, slotOf(R, 2, 3));
  ASSERT_EQ(InstanceChecker().check(R), "");
  EXPECT_EQ(R.Vanz, 2);
  const int f = R.addEdge(Arc{2, 3, 7}, 0, 0);
  EXPECT_EQ(R.overflowMode, 0);
  EXPECT_EQ(R.E, 2);
  EXPECT_EQ(f, R.firstArc[2] + 1);
  EXPECT_EQ(R.Vanz, 3);
  EXPECT_EQ(R.maxCost, 7);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, DeletingTheLastSlotOfARangeMovesNothing) {
  tesmotest::LogCapture log(0);
  ReduceGraph R(makeGraph(4, {{1, 2, 1}, {1, 3, 2}, {1, 4, 3}, {3, 4, 5}}, {1, 4}));
  const int s = slotOf(R, 1, 4);
  const int p = R.partner[s];
  ASSERT_EQ(s, R.firstArc[1] + R.degree[1] - 1);
  ASSERT_EQ(p, R.firstArc[4] + R.degree[4] - 1);
  const auto before = R.arcs;
  R.deleteEdge(s);
  EXPECT_EQ(R.delE[s], 1);
  EXPECT_EQ(R.delE[p], 1);
  for (int t = 1; t <= 2 * R.E; ++t)
    if (t != s && t != p) {
      EXPECT_EQ(R.arcs[t], before[t]) << t;
    }
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, DeletionMovesTheLastSlotAndItsCallerArrayEntry) {
  tesmotest::LogCapture log(0);
  ReduceGraph R(makeGraph(4, {{1, 2, 1}, {1, 3, 2}, {1, 4, 3}}, {1, 4}));
  IntArray reduced(2 * static_cast<std::size_t>(R.Emax) + 1, 0);
  for (int s = 1; s <= 2 * R.E; ++s) reduced[s] = 100 + s;
  IntArray* arrays[] = {&reduced};
  const int s = slotOf(R, 1, 2);
  const int last = slotOf(R, 1, 4);
  const int lastValue = reduced[last];
  const int lastID = R.ID[last];
  R.deleteEdge(s, arrays);
  EXPECT_EQ(R.arcs[s].head, 4);
  EXPECT_EQ(R.ID[s], lastID);
  EXPECT_EQ(reduced[s], lastValue);
  EXPECT_EQ(reduced[last], maxint);
  EXPECT_EQ(R.delE[last], 1);
  --R.Vanz;  // vertex 2 is left without edges
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, FirstOverflowSlotGrowsEByOnePairAndRebuildEndsTheMode) {
  tesmotest::LogCapture log(0);
  // Ranges 1:[1] 2:[2,3] 3:[4]: the slot after 1's range belongs to 2.
  ReduceGraph R(makeGraph(3, {{1, 2, 1}, {2, 3, 1}}, {1, 3}));
  ASSERT_EQ(R.E, 2);
  const int f = R.addEdge(Arc{1, 3, 9}, 0, 0);
  EXPECT_EQ(R.overflowMode, 1);
  EXPECT_EQ(R.slotNext[0], 5);
  EXPECT_EQ(f, 5);
  EXPECT_EQ(R.vertexWork[1], 5);
  EXPECT_EQ(R.delE[6], 1);  // the pair's second slot
  // 3's range ends at the first overflow slot, so its direction takes a pair of its own.
  EXPECT_EQ(R.partner[f], 7);
  EXPECT_EQ(R.vertexWork[3], 7);
  EXPECT_EQ(R.delE[8], 1);
  EXPECT_EQ(R.E, 4);
  EXPECT_EQ(R.Eanz, 3);
  EXPECT_EQ(InstanceChecker().check(R), "");
  EXPECT_EQ(liveSlot(R, 3, 1), 7);
  EXPECT_TRUE(R.lacksEdgeSpace(0) == (R.E + 100 > R.Emax));

  EXPECT_EQ(R.rebuildAdjacency(), 0);
  EXPECT_EQ(R.overflowMode, 0);
  EXPECT_EQ(R.E, 3);
  EXPECT_EQ(R.degree[1], 2);
  EXPECT_EQ(R.degree[3], 2);
  EXPECT_NE(slotOf(R, 1, 3), 0);
  EXPECT_EQ(R.arcs[slotOf(R, 1, 3)].cost, 9);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

// The caller's per-slot values (reduced costs) must describe the same arcs after a rebuild: a
// value left at the old position belongs to another arc or to a freed slot afterwards, and the
// reduced-cost tests then prove things about the wrong edges.
TEST(EdgeStorage, RebuildMovesTheCallerArraysWithTheSlots) {
  tesmotest::LogCapture log(0);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const Graph g = randomGraph(random, 12, 9);
    ReduceGraph R(g);
    auto vertex = [&random, &R] { return 1 + static_cast<int>(random() % static_cast<unsigned>(R.V)); };
    // Chains on several vertices, with dead slots in ranges and in chains.
    for (int step = 0; step < 30; ++step) {
      const int u = vertex(), w = vertex();
      if (u != w && R.E + 4 <= R.Emax) R.addEdge(Arc{u, w, 1 + static_cast<int>(random() % 9)}, 0, 0);
      if (step % 3 == 2) {
        const int v = vertex();
        if (const int s = R.nextLiveSlot(v, 0); s != 0) deleteEdgeAsCaller(R, s);
      }
    }
    ASSERT_EQ(R.overflowMode, 1);
    // Two arrays, each direction of an edge its own value (asymmetric, like reduced costs).
    IntArray forward(2 * static_cast<std::size_t>(R.Emax) + 2, -1), backward(forward);
    auto label = [&R](int s, int shift) { return shift + 100 * R.arcs[s].tail + R.arcs[s].head; };
    for (int s = 1; s <= 2 * R.E; ++s)
      if (!R.delE[s]) forward[s] = label(s, 0), backward[s] = label(s, 50000);
    const int oldSlots = 2 * R.E;
    IntArray* arrays[] = {&forward, &backward};
    R.rebuildAdjacency(arrays);
    ASSERT_EQ(R.overflowMode, 0);
    EXPECT_EQ(InstanceChecker().check(R), "");
    for (int s = 1; s <= 2 * R.E; ++s) {
      ASSERT_EQ(R.delE[s], 0);
      EXPECT_EQ(forward[s], label(s, 0)) << "slot " << s;
      EXPECT_EQ(backward[s], label(s, 50000)) << "slot " << s;
    }
    for (int s = 2 * R.E + 1; s <= oldSlots; ++s) EXPECT_EQ(forward[s], maxint) << "freed slot " << s;
  }
}

TEST(EdgeStorage, LacksEdgeSpaceCountsTheSquareOfTheDegree) {
  tesmotest::LogCapture log(0);
  const Graph star = makeGraph(5, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, {2, 3});
  // Vertex 1 has degree 4: 16 + E (4) + 100 = 120.
  for (const auto& [extra, emax, lacks] : {std::tuple{"58", 120, false}, std::tuple{"57", 118, true}}) {
    shell.Sset("E++", extra);
    ReduceGraph R(star);
    ASSERT_EQ(R.Emax, emax);
    EXPECT_EQ(R.lacksEdgeSpace(1), lacks) << emax;
    EXPECT_FALSE(R.lacksEdgeSpace(2));  // 1 + 104
    EXPECT_FALSE(R.lacksEdgeSpace(0));  // 104
  }
}

TEST(EdgeStorage, ExhaustedCapacityFailsTheCheckAndLeavesTheStoreIntact) {
  tesmotest::LogCapture log(1);
  shell.Sset("E++", "2");  // Emax = E + 4
  shell.Sset("exitWarning", "0");
  ReduceGraph R(makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, {1, 4}));
  ASSERT_EQ(R.Emax, 7);
  EXPECT_NE(R.addEdge(Arc{1, 3, 2}, 0, 0), 0);  // two overflow pairs
  EXPECT_EQ(R.E, 5);
  // 2 gets a third overflow pair; 4 finds none left and no dead slot in its chain.
  EXPECT_EQ(R.addEdge(Arc{2, 4, 2}, 0, 0), 0);
  EXPECT_EQ(R.Eanz, 4);
  EXPECT_EQ(liveSlot(R, 2, 4), 0);
  EXPECT_EQ(InstanceChecker().check(R), "");
  const std::string text = log.text();
  EXPECT_NE(text.find("edge number too large!"), std::string::npos);
  EXPECT_NE(text.find("no more edgeplace"), std::string::npos);
  R.rebuildAdjacency();
  EXPECT_EQ(R.E, 4);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, AddTerminalDestroysATreeThatMissesIt) {
  tesmotest::LogCapture log(0);
  ReduceGraph R(makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, {1, 3}));
  storeSimpleTree(R);
  ASSERT_EQ(R.upperOk, 1);
  R.addTerminal(2);  // on the tree
  EXPECT_EQ(R.upperOk, 1);
  EXPECT_EQ(R.R, 3);
  EXPECT_EQ(R.isReq[2], 3);
  R.addTerminal(4);  // off the tree
  EXPECT_EQ(R.upperOk, 0);
  EXPECT_EQ(R.terminals[4], 4);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, MarkVertexDeletedLeavesDeadSlotsUntilCompaction) {
  tesmotest::LogCapture log(0);
  ReduceGraph R(makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {1, 3, 5}}, {1, 3}));
  R.markVertexDeleted(2);
  EXPECT_EQ(R.degree[2], 0);
  EXPECT_EQ(R.degree[4], 1);  // its dead slot stays
  EXPECT_EQ(R.vertexWork[4], 1);
  EXPECT_EQ(R.Eanz, 1);
  R.compactEdges(nullptr);
  EXPECT_EQ(R.degree[4], 0);
  EXPECT_EQ(R.Vanz, 2);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, MarkVertexDeletedOnATerminalMarksTheInstanceDisconnected) {
  tesmotest::LogCapture log(1);
  ReduceGraph R(makeGraph(3, {{1, 2, 1}, {2, 3, 1}}, {1, 3}));
  R.upperValue = 7;  // a known value without a proven tree
  R.markVertexDeleted(3);
  EXPECT_EQ(R.upperOpt, -1);
  EXPECT_EQ(R.lowerValue, 7);
  EXPECT_EQ(R.Eanz, 2);  // nothing deleted
  EXPECT_NE(log.text().find("Graph is not connected anymore! \n(required vertex isolated).\n"),
            std::string::npos);
}

// A star: centre 1, leaves 2..d+1 without edges among them.
class ReplaceStar : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ReplaceStar, AddsAnEdgePerPairOfNeighbours) {
  tesmotest::LogCapture log(0);
  const auto [d, withArrays] = GetParam();
  std::vector<Edge> edges;
  for (int leaf = 2; leaf <= d + 1; ++leaf) edges.emplace_back(1, leaf, leaf);
  ReduceGraph R(makeGraph(d + 1, edges, {2, 3}));
  IntArray reduced(2 * static_cast<std::size_t>(R.Emax) + 1, 0);
  IntArray* arrays[] = {&reduced};
  ReduceGraph::SlotArrays slotArrays = withArrays ? ReduceGraph::SlotArrays(arrays)
                                                  : ReduceGraph::SlotArrays();
  EXPECT_EQ(R.replaceVertex(1, false, slotArrays), d * (d - 1) / 2);
  EXPECT_EQ(R.Eanz, d * (d - 1) / 2);
  EXPECT_EQ(R.Vanz, d);
  EXPECT_EQ(R.hasLiveSlot(1), false);
  EXPECT_EQ(R.mergeHistory[0], 3 * d * (d - 1) / 2);
  EXPECT_EQ(InstanceChecker().check(R), "");
  for (int a = 2; a <= d + 1; ++a)
    for (int b = a + 1; b <= d + 1; ++b) {
      const int s = liveSlot(R, a, b);
      ASSERT_NE(s, 0) << a << "-" << b;
      EXPECT_EQ(R.arcs[s].cost, a + b);
    }
  R.rebuildAdjacency();
  EXPECT_EQ(InstanceChecker().check(R), "");
}

INSTANTIATE_TEST_SUITE_P(Degrees, ReplaceStar,
                         ::testing::Combine(::testing::Values(2, 3, 4, 6), ::testing::Bool()),
                         testnames::Printed{});

TEST(EdgeStorage, BottleneckTestSkipsPairsJoinedThroughTerminals) {
  tesmotest::LogCapture log(0);
  // 2 -5- 1 -5- 3 with the terminals 2, 3 also joined through terminal 5 by links of cost 1:
  // the path through 1 (10) is never needed between 2 and 3.
  const Graph input = makeGraph(5, {{1, 2, 5}, {1, 3, 5}, {2, 5, 1}, {5, 3, 1}, {1, 4, 2}},
                                {2, 3, 5});
  for (const bool bottleneck : {false, true}) {
    SCOPED_TRACE(bottleneck);
    ReduceGraph R(input);
    R.initVoronoiArrays();
    R.computeVoronoiRegions(maxint);
    R.secondNearestTerminals(maxint);
    R.thirdNearestTerminals(maxint);
    R.replaceVertex(1, bottleneck);
    EXPECT_EQ(liveSlot(R, 2, 3) != 0, !bottleneck);
    EXPECT_NE(liveSlot(R, 2, 4), 0);  // 2-4 and 3-4 have no cheaper way round
    EXPECT_NE(liveSlot(R, 3, 4), 0);
    EXPECT_EQ(InstanceChecker().check(R), "");
  }
}

TEST(EdgeStorage, ReplaceVertexCombinesTheCallerArraysAlongThePath) {
  tesmotest::LogCapture log(0);
  ReduceGraph R(makeGraph(3, {{1, 2, 4}, {1, 3, 5}}, {2, 3}));
  IntArray reduced(2 * static_cast<std::size_t>(R.Emax) + 1, 0);
  const int s1 = slotOf(R, 1, 2);
  const int s2 = slotOf(R, 1, 3);
  reduced[s1] = 1;                // 1 -> 2
  reduced[R.partner[s1]] = 10;    // 2 -> 1
  reduced[s2] = 100;              // 1 -> 3
  reduced[R.partner[s2]] = 1000;  // 3 -> 1
  IntArray* arrays[] = {&reduced};
  R.replaceVertex(1, false, arrays);
  const int f = liveSlot(R, 2, 3);
  ASSERT_NE(f, 0);
  EXPECT_EQ(reduced[f], 100 + 10);               // 2 -> 1 -> 3
  EXPECT_EQ(reduced[R.partner[f]], 1 + 1000);    // 3 -> 1 -> 2
  EXPECT_EQ(reduced[s1], maxint);
  EXPECT_EQ(reduced[s2], maxint);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, ReplacingAPathVertexOfTheTreeKeepsTheTree) {
  tesmotest::LogCapture log(0);
  // 1 - 2 - 3 with 1, 3 required and a dearer detour 1 - 4 - 3.
  const Graph input = makeGraph(4, {{1, 2, 2}, {2, 3, 3}, {1, 4, 4}, {4, 3, 4}}, {1, 3});
  ReduceGraph R(input);
  storeSimpleTree(R);
  ASSERT_EQ(R.upperValue, 5);
  EXPECT_EQ(R.replaceVertex(2, false), 1);
  EXPECT_EQ(R.upperOk, 1);
  EXPECT_EQ(R.upperValue, 5);
  EXPECT_EQ(InstanceChecker().check(R), "");
  expectTreeMapsBack(R, input);
  // A vertex of tree degree 1 (a leaf off the terminals) cannot carry the tree over.
  ReduceGraph S(makeGraph(3, {{1, 2, 2}, {2, 3, 3}}, {1, 2}));
  IntArray tree = slotList(S, {{1, 2}, {2, 3}});
  S.setUpper(tree, "with a leaf", 0);
  ASSERT_EQ(S.upperOk, 1);
  S.replaceVertex(3, false);
  EXPECT_EQ(S.upperOk, 0);
  EXPECT_EQ(InstanceChecker().check(S), "");
}

TEST(EdgeStorage, TunnelsRerouteTheEdgeThroughTheOtherNeighbours) {
  tesmotest::LogCapture log(0);
  //   4 -1- 2 -1- 1 -4- 5      tunnel (1, 5): 1-5 goes, 2-5 (5) and 3-5 (6) come
  //               |
  //               2
  //               |
  //               3
  ReduceGraph R(makeGraph(5, {{1, 2, 1}, {1, 3, 2}, {1, 5, 4}, {2, 4, 1}}, {2, 5}));
  R.slotScratch[0] = 2;
  R.slotScratch[1] = 1;
  R.slotScratch[2] = 5;
  R.applyTunnels();
  EXPECT_EQ(R.slotScratch[0], 0);
  EXPECT_EQ(R.overflowMode, 0);
  EXPECT_EQ(liveSlot(R, 1, 5), 0);
  ASSERT_NE(liveSlot(R, 2, 5), 0);
  ASSERT_NE(liveSlot(R, 3, 5), 0);
  EXPECT_EQ(R.arcs[liveSlot(R, 2, 5)].cost, 5);
  EXPECT_EQ(R.arcs[liveSlot(R, 3, 5)].cost, 6);
  EXPECT_EQ(R.mergeHistory[0], 6);
  EXPECT_EQ(R.Eanz, 5);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

TEST(EdgeStorage, TunnelsStopWhenAVertexLacksEdgeSpace) {
  tesmotest::LogCapture log(3);
  shell.Sset("E++", "1");
  ReduceGraph R(makeGraph(3, {{1, 2, 1}, {1, 3, 2}}, {2, 3}));
  R.slotScratch[0] = 2;
  R.slotScratch[1] = 1;
  R.slotScratch[2] = 3;
  R.applyTunnels();
  EXPECT_NE(log.text().find("Stopping tunnel at 1 of 1\n"), std::string::npos);
  EXPECT_NE(liveSlot(R, 1, 3), 0);
  EXPECT_EQ(R.slotScratch[0], 0);
  EXPECT_EQ(InstanceChecker().check(R), "");
}

// Random edits on random instances, small capacity so that overflow chains and the capacity
// paths are reached, with connectivity clean-ups in between; the invariants hold after every
// step, replacing a vertex keeps every distance between the others, and a surviving stored tree
// maps back onto the input graph.
TEST(EdgeStorageProperties, RandomEditsKeepTheInvariants) {
  tesmotest::LogCapture log(0);
  std::mt19937 random(4101);
  int overflowSteps = 0;
  int replaced = 0;
  int unreachableRuns = 0;
  int cutOffs = 0;
  for (int round = 0; round < 250; ++round) {
    SCOPED_TRACE(round);
    shell.Sset("E++", round % 2 == 0 ? "40" : "1000");
    const Graph input = randomGraph(random, 5 + round % 9);
    ReduceGraph R(input);
    if (round % 3 != 0) storeSimpleTree(R);
    ASSERT_EQ(InstanceChecker().check(R), "");
    for (int step = 0; step < 14; ++step) {
      SCOPED_TRACE(step);
      const std::vector<int> live = liveEdgeSlots(R);
      std::uniform_int_distribution<int> vertex(1, R.V);
      const int v = vertex(random);
      const int op = static_cast<int>(random() % 9);
      switch (op) {
        case 0: {  // a fresh edge
          const int w = vertex(random);
          if (w != v && R.E + 2 <= R.Emax) R.addEdge(Arc{v, w, 1 + static_cast<int>(random() % 9)}, 0, 0);
          break;
        }
        case 1:
          if (!live.empty()) deleteEdgeAsCaller(R, live[random() % live.size()]);
          break;
        case 2:
          if (R.hasLiveSlot(v)) R.deleteVertex(v);
          break;
        case 3: {
          if (R.isReq[v] != 0 || !R.hasLiveSlot(v)) break;
          int d = 0;
          for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s)) ++d;
          if (d > 4 || R.E + d * (d - 1) > R.Emax) break;
          const auto before = distances(R);
          const int added = R.replaceVertex(v, false);
          ++replaced;
          EXPECT_EQ(added, d * (d - 1) / 2);
          const auto after = distances(R);
          for (int a = 1; a <= R.V; ++a)
            for (int b = 1; b <= R.V; ++b)
              if (a != v && b != v) {
                ASSERT_EQ(after[a][b], before[a][b]) << a << "-" << b;
              }
          break;
        }
        case 4:
          if (R.isReq[v] == 0 && !R.overflowMode) {
            R.markVertexDeleted(v);
            R.compactEdges(nullptr);
          }
          break;
        case 5:
          R.rebuildAdjacency();
          break;
        case 6:
          if (R.isReq[v] == 0) R.addTerminal(v);
          break;
        case 7: {  // connectivity after the deletions so far
          const auto d = distances(R);
          bool cutOff = false;
          for (int k = 2; k <= R.R; ++k) cutOff = cutOff || d[R.terminals[1]][R.terminals[k]] == kFar;
          // (Both bounds proven and a terminal cut off ends the run; that case has its own test.)
          if (cutOff) {
            R.upperValueValid = 0;
            ++cutOffs;
          }
          const int upperOpt = R.upperOpt;
          R.deleteUnreachable();
          EXPECT_EQ(R.upperOpt, cutOff ? -1 : upperOpt);
          for (int u = 1; u <= R.V; ++u) {
            if (R.hasLiveSlot(u)) {
              EXPECT_LT(d[R.terminals[1]][u], kFar) << u;
            }
          }
          ++unreachableRuns;
          break;
        }
        default:
          if (!live.empty()) {
            const int s = live[random() % live.size()];
            R.slotScratch[0] = 2;
            R.slotScratch[1] = R.arcs[s].tail;
            R.slotScratch[2] = R.arcs[s].head;
            R.applyTunnels();
          }
          break;
      }
      ASSERT_EQ(InstanceChecker().check(R), "") << "operation " << op;
      if (R.overflowMode) ++overflowSteps;
    }
    if (R.upperOk) expectTreeMapsBack(R, input);
  }
  // The sequences did reach what they are meant to test.
  EXPECT_GT(overflowSteps, 100);
  EXPECT_GT(replaced, 100);
  EXPECT_GT(unreachableRuns, 100);
  EXPECT_GT(cutOffs, 10);
}

}  // namespace
