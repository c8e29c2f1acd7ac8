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

}  // namespace
