#include "CanonicalNumbering.h"

#include "InstanceBuilders.h"
#include "RandomInstances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

using namespace tesmotest;
using tesmo::CanonicalNumbering;
using tesmo::Graph;
using tesmo::IntArray;

namespace {

std::vector<std::tuple<int, int, int>> arcList(const Graph& g) {
  std::vector<std::tuple<int, int, int>> arcs;
  for (int a = 1; a <= 2 * g.E; ++a) arcs.emplace_back(g.arcs[a].tail, g.arcs[a].head, g.arcs[a].cost);
  return arcs;
}

void expectSameGraph(const Graph& x, const Graph& y) {
  ASSERT_EQ(x.V, y.V);
  ASSERT_EQ(x.E, y.E);
  ASSERT_EQ(x.R, y.R);
  EXPECT_EQ(arcList(x), arcList(y));
  for (int v = 1; v <= x.V + 1; ++v) EXPECT_EQ(x.firstArc[v], y.firstArc[v]) << "vertex " << v;
  for (int k = 1; k <= x.R; ++k) EXPECT_EQ(x.terminals[k], y.terminals[k]);
}

// Every arc of h is an arc of g under the numbering, with its cost, and the ranges are grouped.
void expectRenumberingOf(const Graph& g, const Graph& h, const CanonicalNumbering& numbering) {
  ASSERT_EQ(h.E, g.E);
  std::vector<int> used(static_cast<std::size_t>(2 * g.E) + 1, 0);
  for (int w = 1; w <= h.V; ++w) {
    EXPECT_EQ(numbering.newNumber(numbering.oldNumber(w)), w);
    for (int a = h.firstArc[w]; a < h.firstArc[w] + h.degree[w]; ++a) {
      const int old = numbering.oldArc(a);
      ASSERT_TRUE(old >= 1 && old <= 2 * g.E);
      ++used[old];
      EXPECT_EQ(h.arcs[a].tail, w);
      EXPECT_EQ(g.arcs[old].tail, numbering.oldNumber(w));
      EXPECT_EQ(g.arcs[old].head, numbering.oldNumber(h.arcs[a].head));
      EXPECT_EQ(g.arcs[old].cost, h.arcs[a].cost);
    }
  }
  for (int a = 1; a <= 2 * g.E; ++a) EXPECT_EQ(used[a], 1) << "arc " << a;
  EXPECT_TRUE(std::is_sorted(h.terminals.begin() + 1, h.terminals.begin() + h.R + 1));
}

struct OrderCase {
  CanonicalNumbering::Order order;
  const char* name;
};

class CanonicalOrders : public ::testing::TestWithParam<OrderCase> {};

// Random instances with costs wide enough that refinement tells every vertex apart: any input
// numbering and edge order gives the very same graph.
TEST_P(CanonicalOrders, SameGraphWhateverTheInputNumbering) {
  std::mt19937 rng(41);
  for (int round = 0; round < 12; ++round) {
    const Graph g = randomGraph(rng, 10 + 4 * round, 1000, round % 3);
    Graph first;
    CanonicalNumbering numbering;
    numbering.build(g, first, GetParam().order);
    ASSERT_EQ(numbering.classes(), g.V) << "round " << round;
    expectRenumberingOf(g, first, numbering);
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
      IntArray number;
      const Graph other = shuffledCopy(g, rng, number);
      Graph second;
      CanonicalNumbering again;
      again.build(other, second, GetParam().order);
      expectSameGraph(first, second);
      // A vertex keeps its canonical number through the shuffle.
      for (int v = 1; v <= g.V; ++v) EXPECT_EQ(again.newNumber(number[v]), numbering.newNumber(v));
    }
  }
}

// A symmetric instance (a ring of equal costs, terminals opposite) leaves classes the
// refinement cannot split; the copy is still the same instance, renumbered.
TEST_P(CanonicalOrders, SymmetricInstanceStaysAValidRenumbering) {
  const Graph ring = makeGraph(6, {{1, 2, 3}, {2, 3, 3}, {3, 4, 3}, {4, 5, 3}, {5, 6, 3}, {6, 1, 3}}, {1, 4});
  Graph h;
  CanonicalNumbering numbering;
  numbering.build(ring, h, GetParam().order);
  EXPECT_EQ(numbering.classes(), 2);  // every other vertex lies next to one terminal
  expectRenumberingOf(ring, h, numbering);
}

// A disconnected graph and an isolated vertex get numbers too.
TEST_P(CanonicalOrders, NumbersEveryComponent) {
  const Graph g = makeGraph(7, {{1, 2, 5}, {2, 3, 1}, {4, 5, 2}, {5, 6, 7}}, {1, 4, 6});
  Graph h;
  CanonicalNumbering numbering;
  numbering.build(g, h, GetParam().order);
  expectRenumberingOf(g, h, numbering);
  // A tree of h comes back as arcs of g.
  IntArray list = intList({h.findArc(numbering.newNumber(5), numbering.newNumber(6))});
  numbering.arcsBack(list);
  EXPECT_EQ(g.arcs[list[1]].tail, 5);
  EXPECT_EQ(g.arcs[list[1]].head, 6);
}

INSTANTIATE_TEST_SUITE_P(Orders, CanonicalOrders,
                         ::testing::Values(OrderCase{CanonicalNumbering::Order::colours, "colours"},
                                           OrderCase{CanonicalNumbering::Order::sweep, "sweep"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenumberGraph, FollowsTheGivenNumbering) {
  std::mt19937 rng(5);
  const Graph g = randomGraph(rng, 15, 9, 2);
  IntArray number(static_cast<std::size_t>(g.V) + 1, 0);
  for (int v = 1; v <= g.V; ++v) number[v] = g.V + 1 - v;
  Graph h;
  IntArray oldArc;
  tesmo::renumberGraph(g, number, h, &oldArc);
  ASSERT_EQ(h.E, g.E);
  for (int w = 1; w <= h.V; ++w) {
    EXPECT_EQ(h.degree[w], g.degree[g.V + 1 - w]);
    for (int a = h.firstArc[w]; a < h.firstArc[w] + h.degree[w]; ++a) {
      EXPECT_EQ(g.arcs[oldArc[a]].tail, g.V + 1 - w);
      EXPECT_EQ(g.arcs[oldArc[a]].head, g.V + 1 - h.arcs[a].head);
      EXPECT_EQ(g.arcs[oldArc[a]].cost, h.arcs[a].cost);
      if (a > h.firstArc[w]) {
        EXPECT_LT(h.arcs[a - 1].head, h.arcs[a].head);
      }
    }
  }
}

}  // namespace
