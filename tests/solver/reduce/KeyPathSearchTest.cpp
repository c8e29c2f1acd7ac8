// The key-path and key-vertex exchange (letter K): the moves on small drawn instances, and valid,
// locally optimal trees of at least the optimum on the generated instances.

#include "KeyPathSearch.h"
#include "ReduceGraph.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "InstanceBuilders.h"
#include "LogCapture.h"
#include "SafetyTest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace tesmotest;

namespace {

struct MoveCase {
  const char* name;
  int V;
  std::vector<Edge> edges;
  std::vector<int> terminals;
  std::vector<std::pair<int, int>> seedTree;
  std::int64_t seedValue, improved;
  std::vector<std::pair<int, int>> improvedTree;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const MoveCase moveCases[] = {
    // Terminals 1, 2, 3 around two centres: 4 (cost 3 to each) in the tree, 5 (cost 2) not. No
    // single key path can move (1-5-2 costs 4 against 3), only the key vertex 4 as a whole.
    //        1
    //      3/ \2
    //      4   5
    //    3/ \3 2\ .
    //    2   3   (5-2, 5-3 too)
    {"KeyVertex", 5,
     {{1, 4, 3}, {2, 4, 3}, {3, 4, 3}, {1, 5, 2}, {2, 5, 2}, {3, 5, 2}},
     {1, 2, 3},
     {{1, 4}, {2, 4}, {3, 4}},
     9,
     6,
     {{1, 5}, {2, 5}, {3, 5}}},
    // Terminals 1 and 2 joined by the key path 1-3-4-2 (10); 1-5-6-2 costs 6. Its inner vertices
    // are free for the new path, and the spanning anew over the tree's vertices alone cannot
    // see it.
    {"KeyPath", 6,
     {{1, 3, 3}, {3, 4, 3}, {4, 2, 4}, {1, 5, 2}, {5, 6, 2}, {6, 2, 2}},
     {1, 2},
     {{1, 3}, {3, 4}, {4, 2}},
     10,
     6,
     {{1, 5}, {5, 6}, {6, 2}}},
    // The inner vertex 3 of the removed key path 1-3-2 (11) stays free for the new one: 1-3-4-2
    // (3) keeps its first edge.
    {"FreedInnerVertex", 4,
     {{1, 3, 1}, {3, 2, 10}, {3, 4, 1}, {4, 2, 1}},
     {1, 2},
     {{1, 3}, {3, 2}},
     11,
     3,
     {{1, 3}, {3, 4}, {4, 2}}},
};

class KeyPathMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(KeyPathMoves, TheLetterStoresTheBetterTree) {
  LogCapture capture(3);
  tesmo::shell.clearVariables();
  const MoveCase& c = GetParam();
  tesmo::Graph g = makeGraph(c.V, c.edges, c.terminals);
  tesmo::ReduceGraph R(g);
  tesmo::IntArray seed = slotList(R, c.seedTree);
  R.setUpper(seed, "seed", 0);
  ASSERT_EQ(R.upperValue, c.seedValue);

  tesmo::keyPathSearch(R);
  EXPECT_EQ(R.upperValue, c.improved);
  ASSERT_TRUE(R.upperOk);
  for (const auto& [u, v] : c.improvedTree) EXPECT_TRUE(R.inTree[R.ID[slotOf(R, u, v)]]) << u << "-" << v;
  EXPECT_TRUE(steinertest::judgeInstance(g, R, c.improved).empty()) << steinertest::judgeInstance(g, R, c.improved);
  EXPECT_NE(capture.text().find(" improvements, tree " + std::to_string(c.seedValue) + " --> " +
                                std::to_string(c.improved) + "\n"),
            std::string::npos)
      << capture.text();
}

INSTANTIATE_TEST_SUITE_P(Table, KeyPathMoves, testing::ValuesIn(moveCases),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(KeyPathSearch, WithoutAStoredTreeNothingChanges) {
  LogCapture capture(3);
  const MoveCase& c = moveCases[0];
  tesmo::Graph g = makeGraph(c.V, c.edges, c.terminals);
  tesmo::ReduceGraph R(g);
  tesmo::keyPathSearch(R);
  EXPECT_EQ(R.upperValue, tesmo::maxint);
  EXPECT_FALSE(R.upperOk);
  EXPECT_NE(capture.text().find("key paths: no stored tree\n"), std::string::npos) << capture.text();
}

TEST(KeyPathSearch, SlotsThatMissATerminalAreLeftAlone) {
  const MoveCase& c = moveCases[0];
  tesmo::Graph g = makeGraph(c.V, c.edges, c.terminals);
  tesmo::ReduceGraph R(g);
  tesmo::IntArray tree = slotList(R, {{1, 4}, {2, 4}});
  const tesmo::IntArray before = tree;
  tesmo::KeyPathSearch search{tesmo::SlotView(R)};
  EXPECT_EQ(search.run(tree), -1);
  EXPECT_EQ(tree, before);
}

// From random trees of the generated instances: a Steiner tree of the instance whose weight is
// the one returned, at most the start's, at least the optimum, and one that a second run cannot
// improve.
TEST(KeyPathSearch, GivesLocallyOptimalTreesOfAtLeastTheOptimum) {
  LogCapture capture(0);
  std::mt19937 rng(11);
  int improvedRuns = 0, optimal = 0, instances = 0;
  for (auto& generated : steinertest::instanceMix(300, 5)) {
    tesmo::ReduceGraph R(generated.graph);
    if (R.R < 2) continue;
    ++instances;
    const std::int64_t optimum = steinertest::dreyfusWagner(R);
    tesmo::IntArray tree = randomTree(R, rng);
    const std::int64_t start = steinertest::steinerTreeCost(R, tree);
    tesmo::KeyPathSearch search{tesmo::SlotView(R)};
    if (start < 0) {  // a forest: some instances have a terminal out of reach
      EXPECT_EQ(search.run(tree), -1) << generated.description;
      continue;
    }
    const std::int64_t weight = search.run(tree);
    EXPECT_EQ(steinertest::steinerTreeCost(R, tree), weight) << generated.description;
    EXPECT_LE(weight, start) << generated.description;
    EXPECT_GE(weight, optimum) << generated.description;
    if (search.improvements() > 0) ++improvedRuns;
    if (weight == optimum) ++optimal;
    EXPECT_EQ(search.run(tree), weight) << generated.description;
    EXPECT_EQ(search.improvements(), 0) << generated.description;
  }
  // The moves do work on these trees (not a measure of quality, a sign of life).
  EXPECT_GT(improvedRuns, instances / 4);
  EXPECT_GT(optimal, instances / 2);
}

}  // namespace
