// Bounds on the shortest tree in 64 bits, by which the front end judges a network too long.

#include "TreeBounds.h"

#include "InstanceBuilders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct BoundsCase {
  const char* name;
  int vertices;
  std::vector<tesmotest::Edge> edges;
  std::vector<int> terminals;
  std::int64_t upper, lower;
};

class ShortestTreeBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ShortestTreeBounds, HoldTheOptimumBetweenThem) {
  const BoundsCase& c = GetParam();
  const tesmo::Graph g = tesmotest::makeGraph(c.vertices, c.edges, c.terminals);
  const tesmo::TreeBounds bounds = tesmo::shortestTreeBounds(g);
  EXPECT_EQ(bounds.upper, c.upper);
  EXPECT_EQ(bounds.lower, c.lower);
}

constexpr int big = 790000000;

INSTANTIATE_TEST_SUITE_P(
    Table, ShortestTreeBounds,
    ::testing::Values(
        // Two taxa: the shortest path is the optimum, past 2^31 when summed.
        BoundsCase{"pathPastInt", 3, {{1, 3, 1500000000}, {3, 2, 1500000000}}, {1, 2}, 3000000000LL, 3000000000LL},
        // A cheap path beside a chain of dearer links that a spanning tree would take.
        BoundsCase{"chainBesideDearPath", 5, {{1, 3, 800000000}, {3, 2, 1}, {1, 4, big}, {4, 5, big}, {5, 2, big}},
                   {1, 2}, 800000001, 800000001},
        // Three taxa on a centre: the regions' paths cost 4 x 6 together, so at least 4 x 6 x 3 / 4.
        BoundsCase{"star", 4, {{1, 4, 6}, {2, 4, 6}, {3, 4, 6}}, {1, 2, 3}, 18, 18},
        // Vertex 2 lies in the region of 4 (by 2-5-4); the links 1-2 (0 + 3 + 2) and 2-3 (2 + 4 + 0)
        // give 11, so at least 11 x 3 / 4 rounded up, and their paths the optimal tree of 9.
        BoundsCase{"regions", 5, {{1, 2, 3}, {2, 3, 4}, {2, 5, 1}, {5, 4, 1}}, {1, 3, 4}, 9, 9},
        BoundsCase{"apart", 4, {{1, 2, 1}, {3, 4, 1}}, {1, 3}, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CostCase {
  const char* name;
  int vertices;
  std::vector<tesmotest::Edge> edges;
  std::vector<int> terminals;
  std::int64_t cost;  // -1: apart, or past the limits
  std::int64_t workLimit = 1000000;
};

class ShortestTreeCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(ShortestTreeCost, IsTheOptimumIn64Bits) {
  const CostCase& c = GetParam();
  const tesmo::Graph g = tesmotest::makeGraph(c.vertices, c.edges, c.terminals);
  EXPECT_EQ(tesmo::shortestTreeCost(g, c.workLimit, 1000000), c.cost);
}

constexpr int side = 800000000;
// Taxa 1, 2, 3 joined pairwise by `side` and each by its spoke to vertex 4.
std::vector<tesmotest::Edge> triangle(int spoke) {
  return {{1, 2, side}, {2, 3, side}, {1, 3, side}, {1, 4, spoke}, {2, 4, spoke}, {3, 4, spoke}};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortestTreeCost,
    ::testing::Values(
        // The spanning tree of the taxa's distances takes two sides (the infinity); the star is
        // cheaper, and the quick tree misses it.
        CostCase{"starBelowTwoSides", 4, triangle(400000001), {1, 2, 3}, 1200000003},
        CostCase{"twoSidesBelowTheStar", 4, triangle(600000000), {1, 2, 3}, 1600000000},
        CostCase{"pathPastInt", 3, {{1, 3, 1500000000}, {3, 2, 1500000000}}, {1, 2}, 3000000000LL},
        CostCase{"regions", 5, {{1, 2, 3}, {2, 3, 4}, {2, 5, 1}, {5, 4, 1}}, {1, 3, 4}, 9},
        // Four taxa on a grid's corners meet at two inner vertices.
        CostCase{"twoSteinerVertices", 6, {{1, 5, 2}, {2, 5, 2}, {5, 6, 1}, {3, 6, 2}, {4, 6, 2}, {1, 3, 4}, {2, 4, 4}},
                 {1, 2, 3, 4}, 9},
        CostCase{"oneTaxon", 2, {{1, 2, 5}}, {1}, 0},
        CostCase{"apart", 4, {{1, 2, 1}, {3, 4, 1}}, {1, 3}, -1},
        CostCase{"pastTheWorkLimit", 4, triangle(400000001), {1, 2, 3}, -1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
