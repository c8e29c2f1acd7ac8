#include "InstanceBuilders.h"
#include "LogCapture.h"
#include "Random.h"
#include "ReduceGraph.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using tesmotest::makeGraph;
using tesmo::ReduceGraph;

namespace {

tesmo::Graph triangle(int big = 3) { return makeGraph(3, {{1, 2, 1}, {2, 3, 2}, {1, 3, big}}, {1, 3}); }

std::vector<int> edgeCosts(const ReduceGraph& R) {
  std::vector<int> costs;
  for (int s = 1; s <= 2 * R.E; ++s) {
    EXPECT_EQ(R.arcs[s].cost, R.arcs[R.partner[s]].cost);  // both slots alike
    if (s < R.partner[s]) costs.push_back(R.arcs[s].cost);
  }
  return costs;
}

TEST(BlowUp, ExactFactorAndOncePerInstance) {
  tesmotest::LogCapture capture(3);
  tesmo::shell.Sset("blowUp", "100");
  tesmo::shell.Sset("blowUpRandom", "1");
  tesmo::seedRandom(5);
  ReduceGraph R(triangle());
  const std::vector<int> before = edgeCosts(R);
  R.blowUp();
  std::vector<int> after = edgeCosts(R);
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k], 100 * before[k]);
  EXPECT_EQ(R.costScale, 100);
  EXPECT_EQ(R.maxCost, 300);
  EXPECT_EQ(R.upperValue, tesmo::maxint);  // no tree: stays unset
  EXPECT_EQ(R.blowUpMark, tesmo::maxint);
  R.blowUp();
  EXPECT_EQ(edgeCosts(R), after);
  EXPECT_NE(capture.text().find("\n\n\n Blowing up... \n\n\n"), std::string::npos);
}

TEST(BlowUp, RandomAmountsStayBelowTheFactorStep) {
  tesmotest::LogCapture capture(0);
  tesmo::shell.Sset("blowUp", "1000");
  tesmo::seedRandom(7);
  ReduceGraph R(triangle());
  R.contractCost = 4;
  R.upperValue = 5;
  const std::vector<int> before = edgeCosts(R);
  R.blowUp();
  const std::vector<int> after = edgeCosts(R);
  for (std::size_t k = 0; k < before.size(); ++k) {
    EXPECT_GE(after[k], 1000 * before[k]);
    EXPECT_LE(after[k], 1000 * before[k] + 9);
  }
  EXPECT_EQ(R.contractCost, 4000);
  EXPECT_EQ(R.upperValue, 5000);
  EXPECT_EQ(R.lowerValue, 0);
}

// Single costs within range are not enough: every tree and path of the instance must keep its
// cost below maxint after the scaling, so the factor is lowered to what the total allows, and a
// factor below 2 changes nothing.
TEST(BlowUp, FactorKeepsEverySumBelowInfinity) {
  struct Case {
    int big;
    int factor;  // expected; 1: nothing changed
  };
  // Totals 2000003 and 900000003 with contracted cost 0: 1599999972 / 2000003 = 799.
  for (const Case c : {Case{2000000, 799}, Case{900000000, 1}, Case{3, 1000}}) {
    SCOPED_TRACE(c.big);
    tesmotest::LogCapture capture(1);
    tesmo::shell.Sset("blowUp", "1000");
    ReduceGraph R(triangle(c.big));
    const std::vector<int> before = edgeCosts(R);
    R.blowUp();
    const std::vector<int> after = edgeCosts(R);
    EXPECT_EQ(R.costScale, c.factor);
    std::int64_t total = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
      EXPECT_GE(after[k], std::int64_t{c.factor} * before[k]);
      EXPECT_LE(after[k], std::int64_t{c.factor} * before[k] + 9);
      EXPECT_LE(after[k], R.maxCost);
      total += after[k];
    }
    EXPECT_LT(total, tesmo::maxint);
    if (c.factor == 1) {
      EXPECT_NE(capture.text().find("blowUp stopped"), std::string::npos);
    } else if (c.factor < 1000) {
      EXPECT_NE(capture.text().find("blowUp: factor " + std::to_string(c.factor)), std::string::npos);
    }
  }
}

// The contracted cost and the edges of pending contractions count towards the total too.
TEST(BlowUp, ContractedCostCountsTowardsTheTotal) {
  tesmotest::LogCapture capture(0);
  tesmo::shell.Sset("blowUp", "1000");
  tesmo::shell.Sset("blowUpRandom", "1");
  ReduceGraph R(triangle());
  R.contractCost = 3200000;  // with the edges 3200006: factor 499
  R.blowUp();
  EXPECT_EQ(R.costScale, 499);
  EXPECT_EQ(R.contractCost, 3200000LL * 499);
}

// The random amounts only break ties: summed over the edges of any tree they stay below one step
// of the factor, so no tree dearer in the original costs becomes the cheapest.
TEST(BlowUp, RandomAmountsOfATreeStayBelowOneStep) {
  tesmotest::LogCapture capture(0);
  tesmo::shell.Sset("blowUp", "1000");
  tesmo::seedRandom(3);
  // A path of 300 vertices: a tree of 299 edges may gain at most 999 / 299 = 3 per edge.
  std::vector<tesmotest::Edge> edges;
  for (int v = 1; v < 300; ++v) edges.emplace_back(v, v + 1, 1 + v % 4);
  ReduceGraph R(makeGraph(300, edges, {1, 300}));
  const std::vector<int> before = edgeCosts(R);
  R.blowUp();
  const std::vector<int> after = edgeCosts(R);
  ASSERT_EQ(R.costScale, 1000);
  int largest = 0;
  std::int64_t sum = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    const int amount = after[k] - 1000 * before[k];
    EXPECT_GE(amount, 0);
    largest = std::max(largest, amount);
    sum += amount;
  }
  EXPECT_EQ(largest, 3);  // 299 draws from 0..3 all but surely reach 3
  EXPECT_LT(sum, 1000);
}

}  // namespace
