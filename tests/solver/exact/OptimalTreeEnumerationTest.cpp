#include "OptimalTreeEnumeration.h"

#include "BruteForceOracle.h"
#include "DreyfusWagner.h"
#include "InstanceGenerators.h"
#include "InstanceBuilders.h"
#include "LogCapture.h"
#include "RandomInstances.h"
#include "ReduceGraph.h"
#include "Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tesmotest;
using tesmo::IntArray;
using tesmo::ReduceGraph;

namespace {

struct Outcome {
  std::set<EdgeKey> network;
  std::vector<std::vector<int>> trees;  // arcs of the input graph
  std::int64_t value = 0;
};

// The ways a link gets decided: reduced costs, exchanged key paths and searches of many links
// (the defaults), exchanges and searches, every link by a search, one link per search; the
// searches' discount a whole cost step (dearer trees below the optimum at every turn) or a single
// unit (never one), a tenth and a third of it (the latter rounded down to a divisor of the step);
// group searches given up after their first node, so that groups halve down to single links;
// small groups that shrink, and small groups cut at the classes of the links'
// reduced-cost bounds. Each sets every option, so that none is left over
// from the setting before.
struct Setting {
  const char* name;
  std::vector<std::pair<const char*, const char*>> options;
};
const std::vector<Setting> kSettings = {
    {"defaults", {{"enumerationRoots", "8"}, {"enumerationExchange", "1"}, {"enumerationGroup", "100"}, {"enumerationShare", "1000"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    {"searches only", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "100"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    {"one link per search", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "1"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    {"exchanges and searches", {{"enumerationRoots", "0"}, {"enumerationExchange", "1"}, {"enumerationGroup", "100"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    {"whole-step discount", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "100"}, {"enumerationShare", "1"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    {"unit discount", {{"enumerationRoots", "8"}, {"enumerationExchange", "1"}, {"enumerationGroup", "100"}, {"enumerationShare", "1000000"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    // Groups of two or three that shrink after every search of more than one node.
    {"small shrinking groups", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "2"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "3"}, {"enumerationQuickNodes", "1"}}},
    // Small groups cut where the reduced-cost bounds drop a class, with whole-step discounts, so
    // that a group split by a dearer tree meets a class boundary.
    {"classes in small groups", {{"enumerationRoots", "8"}, {"enumerationExchange", "0"}, {"enumerationGroup", "3"}, {"enumerationShare", "1"}, {"enumerationMaxGroup", "8"}, {"enumerationQuickNodes", "20"}}},
    // The first search in the numbering of the input, as the later ones.
    {"input numbering", {{"enumerationRoots", "8"}, {"enumerationExchange", "1"}, {"enumerationGroup", "100"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}, {"canonicalOrder", "0"}}},
    // A tenth of the step, the discount before.
    {"tenth discount", {{"enumerationRoots", "8"}, {"enumerationExchange", "1"}, {"enumerationGroup", "100"}, {"enumerationShare", "10"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    // A third of the step, which no step of 1000 or 2000 divides: rounded down to a divisor.
    {"third discount", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "100"}, {"enumerationShare", "3"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}}},
    // Every search of more than one link given up after its first node: the groups halve down to
    // single links, which are searched to the end.
    {"one node per group", {{"enumerationRoots", "0"}, {"enumerationExchange", "0"}, {"enumerationGroup", "100"}, {"enumerationShare", "1000"}, {"enumerationMaxGroup", "999"}, {"enumerationQuickNodes", "20"}, {"enumerationNodeBudget", "1"}}},
};

Outcome enumerate(tesmo::Graph& g, const Setting& setting = kSettings[0]) {
  tesmo::currentGraph = &g;
  tesmo::shell.Sset("Reduction", "v");
  tesmo::shell.Sset("canonicalOrder", "2");
  tesmo::shell.Sset("enumerationNodeBudget", "50");
  for (const auto& [name, value] : setting.options) tesmo::shell.Sset(name, value);
  // As the program writes it: the live edges, with merged and contracted links expanded.
  const tesmo::OptimalNetwork result = tesmo::enumerateOptimalNetwork(g);
  EXPECT_EQ(tesmo::currentGraph, &g);
  Outcome o;
  for (int k = 1; k <= result.network[0]; ++k) o.network.insert(keyOf(g.arcs[result.network[k]]));
  for (int t = 1; t <= result.count; ++t) {
    std::vector<int> tree;
    for (int k = result.starts[t]; result.store[k] != 0; ++k) tree.push_back(result.store[k]);
    o.trees.push_back(tree);
  }
  EXPECT_EQ(result.value, result.lowerValue);
  o.value = result.value;
  tesmo::currentGraph = nullptr;
  return o;
}

// Every stored tree is an optimal tree of g and distinct, and together they cover the network.
void checkTreesCoverTheNetwork(const tesmo::Graph& g, const Outcome& o, std::int64_t optimum, const std::string& what) {
  ASSERT_FALSE(o.trees.empty()) << what;
  std::set<EdgeKey> covered;
  std::set<std::set<int>> distinct;
  for (const auto& tree : o.trees) {
    std::int64_t cost = 0;
    for (int a : tree) {
      cost += g.arcs[a].cost;
      covered.insert(keyOf(g.arcs[a]));
    }
    EXPECT_EQ(cost, optimum) << what;
    EXPECT_TRUE(isSteinerTree(g, tree)) << what;
    EXPECT_TRUE(distinct.insert(std::set<int>(tree.begin(), tree.end())).second) << what;
  }
  EXPECT_EQ(covered, o.network) << what;
}

// The enumeration against brute force: the network is the union of all optimal trees, every
// stored tree is optimal and distinct, and together they cover the network.
void checkAgainstBruteForce(tesmo::Graph& g, const std::string& what, const Setting& setting = kSettings[0]) {
  const BruteForceResult expected = bruteForce(g);
  const Outcome o = enumerate(g, setting);
  const std::string where = what + " (" + setting.name + ")";
  EXPECT_EQ(o.value, expected.optimum) << where;
  EXPECT_EQ(o.network, expected.unionOfOptimal) << where;
  checkTreesCoverTheNetwork(g, o, expected.optimum, where);
  EXPECT_LE(static_cast<int>(o.trees.size()), expected.optimalTreeCount) << where;
}

TEST(OptimalTreeEnumeration, DiscountDividesTheCostStep) {
  struct Case {
    std::int64_t step, most, expected;
  };
  const Case cases[] = {
      {10000, 10, 10},    {10000, 33, 25},   {10000, 3333, 2500}, {10000, 20000, 10000},
      {10000, 10000, 10000}, {7, 3, 1},      {12, 5, 4},          {1, 5, 1},
      {10000, 0, 1},      {2, 1, 1},         {1999999998, 666666666, 666666666},
  };
  for (const Case& c : cases) {
    const std::int64_t d = tesmo::OptimalTreeEnumeration::commonDivisorDiscount(c.step, c.most);
    EXPECT_EQ(d, c.expected) << c.step << " " << c.most;
    EXPECT_EQ(c.step % d, 0) << c.step << " " << c.most;
  }
}

TEST(OptimalTreeEnumeration, AgreesWithBruteForceOnRandomInstances) {
  for (const Setting& setting : kSettings) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 80; ++round) {
      tesmotest::LogCapture capture(0);
      const int V = 4 + round % 6;
      // Costs 0..2 give many ties and zero-cost links; 0..7 fewer.
      tesmo::Graph g = randomSimpleGraph(rng, V, std::min(V + 5, 14), 2 + round % 4 % (V - 1), round % 3 ? 2 : 7);
      checkAgainstBruteForce(g, "round " + std::to_string(round), setting);
    }
  }
}

// A whole cost step off every tested link lets dearer trees through two or more of them fall below
// the optimum: such a tree must neither enter the network nor end the search of its group, and the
// brute force still agrees. The runs are checked to have met such trees.
TEST(OptimalTreeEnumeration, DearerTreesBelowTheOptimumSplitTheirGroup) {
  const Setting& wholeStep = kSettings[4];
  ASSERT_STREQ(wholeStep.name, "whole-step discount");
  std::mt19937 rng(31);
  int met = 0, sharedOut = 0;
  for (int round = 0; round < 60; ++round) {
    tesmotest::LogCapture capture(3);
    tesmo::shell.Sset("verbose", "3");
    const int V = 7 + round % 4;
    tesmo::Graph g = randomSimpleGraph(rng, V, V + 6, 3 + round % 3, 7);
    checkAgainstBruteForce(g, "round " + std::to_string(round), wholeStep);
    tesmo::shell.Sset("verbose", "2");
    if (capture.text().find("a dearer tree through") != std::string::npos) ++met;
    // A group whose dearer tree holds all its links, or links that waited before, is tested in
    // halves that share the tree's links out between them.
    if (capture.text().find("that share out the tree's") != std::string::npos) ++sharedOut;
  }
  EXPECT_GT(met, 0);
  EXPECT_GT(sharedOut, 0);
}

// Sparse instances with far detours beside the optimal tree, where the reduced costs decide
// most links; the brute force still has the last word.
TEST(OptimalTreeEnumeration, AgreesWithBruteForceWhereReducedCostsDecide) {
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    tesmotest::LogCapture capture(0);
    const int V = 6 + round % 5;
    std::vector<Edge> edges;
    for (int v = 2; v <= V; ++v) edges.push_back({static_cast<int>(rng() % (v - 1)) + 1, v, 1 + static_cast<int>(rng() % 2)});
    std::set<std::pair<int, int>> used;
    for (const Edge& e : edges) used.insert({std::min(e.u, e.v), std::max(e.u, e.v)});
    while (edges.size() < static_cast<std::size_t>(V + 5)) {
      int u = static_cast<int>(rng() % V) + 1, w = static_cast<int>(rng() % V) + 1;
      if (u == w || !used.insert({std::min(u, w), std::max(u, w)}).second) continue;
      edges.push_back({u, w, 2 + static_cast<int>(rng() % 6)});
    }
    std::vector<int> terminals;
    for (int v = 1; v <= V; ++v)
      if (v % 2 == 1 || rng() % 3 == 0) terminals.push_back(v);
    tesmo::Graph g = makeGraph(V, edges, terminals);
    checkAgainstBruteForce(g, "round " + std::to_string(round));
  }
}

// Large costs leave a small scale, and the links tested together in one search are fewer than the
// scale: a tree through m of them must stay told apart from every tree without them.
TEST(OptimalTreeEnumeration, AgreesWithBruteForceWhenTheScaleIsSmall) {
  std::mt19937 rng(77);
  for (int round = 0; round < 30; ++round) {
    tesmotest::LogCapture capture(0);
    const int V = 5 + round % 5;
    tesmo::Graph g = randomSimpleGraph(rng, V, std::min(V + 5, 14), 2 + round % 3, 2);
    const int scale = 2 + round % 3;
    const Setting searchesOnly = kSettings[1];  // no link deleted before the scale is chosen
    int maxCost = 1;
    for (std::size_t a = 1; a < g.arcs.size(); ++a) maxCost = std::max(maxCost, g.arcs[a].cost);
    const std::int64_t optimum = bruteForce(g).optimum;
    // chooseScale divides 1600000000 by twice the larger of the optimum and the dearest link: aim
    // just above the scale wanted.
    const std::int64_t bound = std::max<std::int64_t>(optimum, maxCost);
    const std::int64_t factor = 1600000000LL * 2 / (2LL * bound * (2 * scale + 1));
    for (std::size_t a = 1; a < g.arcs.size(); ++a) g.arcs[a].cost = static_cast<int>(g.arcs[a].cost * factor);
    g.maxCost = static_cast<int>(maxCost * factor);
    const ReduceGraph R(g);
    ASSERT_EQ(tesmo::OptimalTreeEnumeration::chooseScale(R, optimum * factor), scale) << "round " << round;
    checkAgainstBruteForce(g, "round " + std::to_string(round) + ", scale " + std::to_string(scale), searchesOnly);
  }
  // A star whose links all lie in the one optimal tree (dearer links join the leaves in a ring):
  // its links come one after another, so they share searches.
  for (int scale = 2; scale <= 4; ++scale) {
    tesmotest::LogCapture capture(0);
    // The optimum is the four links of the star, 4 c.
    const int c = static_cast<int>(1600000000LL / (4LL * (2 * scale + 1)));
    tesmo::Graph g = makeGraph(5, {{1, 2, c}, {1, 3, c}, {1, 4, c}, {1, 5, c},
                                   {2, 3, 2 * c}, {3, 4, 2 * c}, {4, 5, 2 * c}, {5, 2, 2 * c}}, {2, 3, 4, 5});
    const ReduceGraph R(g);
    ASSERT_EQ(tesmo::OptimalTreeEnumeration::chooseScale(R, 4LL * c), scale);
    checkAgainstBruteForce(g, "star, scale " + std::to_string(scale), kSettings[1]);
  }
}

// The scale is judged by what the enumeration compares, the optimum and the dearest link, not by
// all links together: networks whose links add up to many times the solver's infinity are
// enumerated when their optimum is 2e8 or 3.5e8, and refused only when scaling by 2 would lift the
// optimum to it.
TEST(OptimalTreeEnumeration, LargeWeightsAreJudgedByTheOptimum) {
  // A path of five taxa (four links of optimum / 4) and every chord at 7e8.
  const auto pathWithDearChords = [](int link) {
    std::vector<Edge> links;
    for (int v = 1; v < 5; ++v) links.push_back({v, v + 1, link});
    for (int a = 1; a <= 5; ++a)
      for (int b = a + 2; b <= 5; ++b) links.push_back({a, b, 700000000});
    return links;
  };
  for (const std::int64_t optimum : {200000000LL, 350000000LL, 796000000LL}) {
    tesmotest::LogCapture capture(0);
    tesmo::Graph g = makeGraph(5, pathWithDearChords(static_cast<int>(optimum / 4)), {1, 2, 3, 4, 5});
    std::int64_t total = 0;
    for (int a : edgeArcs(g)) total += g.arcs[a].cost;
    ASSERT_GT(total, 2 * 1600000000LL);
    for (const Setting& setting : {kSettings[0], kSettings[1]})
      checkAgainstBruteForce(g, "optimum " + std::to_string(optimum), setting);
  }
  // Four links of 2e8 each: the optimum 8e8, scaled by 2, reaches 1600000000.
  tesmo::Graph g = makeGraph(5, pathWithDearChords(200000000), {1, 2, 3, 4, 5});
  EXPECT_EXIT(
      {
        tesmotest::LogCapture capture(0);
        enumerate(g);
      },
      testing::ExitedWithCode(1), "");
}

TEST(OptimalTreeEnumeration, CasesWorthNaming) {
  struct Case {
    const char* name;
    int V;
    std::vector<Edge> edges;
    std::vector<int> terminals;
  };
  const std::vector<Case> cases = {
      {"tree of terminals", 4, {{1, 2, 3}, {2, 3, 1}, {2, 4, 2}}, {1, 2, 3, 4}},
      {"square: four optimal trees", 4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}, {1, 2, 3, 4}},
      {"three optimal trees: three equal paths", 5, {{1, 2, 1}, {2, 5, 1}, {1, 3, 1}, {3, 5, 1}, {1, 4, 1}, {4, 5, 1}}, {1, 5}},
      {"two trees differing in one link", 4, {{1, 3, 2}, {2, 3, 2}, {1, 4, 1}, {4, 2, 1}, {3, 4, 1}}, {1, 2, 3}},
      {"a link in no optimal tree", 3, {{1, 2, 1}, {2, 3, 1}, {1, 3, 5}}, {1, 3}},
      {"all links cost 0", 4, {{1, 2, 0}, {2, 3, 0}, {3, 1, 0}, {3, 4, 0}}, {1, 4}},
      {"zero-cost link to a Steiner vertex", 4, {{1, 2, 1}, {2, 3, 0}, {3, 4, 2}, {1, 4, 3}}, {1, 2}},
      {"zero-cost cycle", 5, {{1, 2, 0}, {2, 3, 0}, {3, 1, 0}, {3, 4, 1}, {4, 5, 1}, {5, 1, 2}}, {1, 4}},
      // No tree reaches the link, not even one with both its ends required.
      {"zero-cost link no terminal reaches", 4, {{1, 2, 1}, {3, 4, 0}}, {1, 2}},
      {"zero-cost path no terminal reaches", 6, {{1, 2, 1}, {2, 3, 2}, {4, 5, 0}, {5, 6, 0}}, {1, 3}},
      {"zero-cost leaf beside a dear link", 4, {{1, 2, 3}, {2, 3, 0}, {1, 3, 3}, {3, 4, 5}}, {1, 2}},
      // Links of the same ends: the first search's copy names them by ends and cost.
      {"parallel links of one cost", 3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 3}}, {1, 3}},
      {"parallel links, one dearer", 4, {{1, 2, 1}, {1, 2, 4}, {2, 3, 1}, {3, 4, 2}, {2, 4, 2}, {2, 4, 2}}, {1, 3, 4}},
  };
  for (const Setting& setting : kSettings)
    for (const Case& c : cases) {
      tesmotest::LogCapture capture(0);
      tesmo::Graph g = makeGraph(c.V, c.edges, c.terminals);
      checkAgainstBruteForce(g, c.name, setting);
    }
}

// Links of some optimal tree, by a second oracle that reaches larger instances: link u-w lies in
// an optimal tree when the optimum with u and w required and the link free, plus its cost, is the
// optimum (a free link can always join such a tree).
std::set<EdgeKey> unionByForcing(const tesmo::Graph& g, std::int64_t optimum) {
  std::set<EdgeKey> in;
  const std::vector<int> arcs = edgeArcs(g);
  for (int forced : arcs) {
    std::vector<Edge> edges;
    for (int a : arcs) edges.push_back({g.arcs[a].tail, g.arcs[a].head, a == forced ? 0 : g.arcs[a].cost});
    std::set<int> required(g.terminals.begin() + 1, g.terminals.begin() + g.R + 1);
    required.insert(g.arcs[forced].tail);
    required.insert(g.arcs[forced].head);
    const tesmo::Graph h = makeGraph(g.V, edges, std::vector<int>(required.begin(), required.end()));
    ReduceGraph R(h);
    if (steinertest::dreyfusWagner(R, 14) + g.arcs[forced].cost == optimum) in.insert(keyOf(g.arcs[forced]));
  }
  return in;
}

// Generated instances with many equal-cost alternatives, beyond the reach of plain enumeration.
TEST(OptimalTreeEnumeration, NetworkIsTheUnionOfOptimalTreesOnInstancesWithTies) {
  tesmotest::LogCapture capture(0);
  using steinertest::Costs;
  using steinertest::Shape;
  const Shape shapes[] = {Shape::Sparse, Shape::Grid, Shape::Ladder, Shape::Wheel};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const auto inst = steinertest::generateInstance(seed, shapes[seed % 4], seed % 2 ? Costs::Unit : Costs::ParallelPaths,
                                                    10 + static_cast<int>(seed % 11), 3 + static_cast<int>(seed % 5));
    tesmo::Graph g = inst.graph;
    ReduceGraph probe(g);
    const std::int64_t optimum = steinertest::dreyfusWagner(probe, 14);
    const Outcome o = enumerate(g);
    EXPECT_EQ(o.value, optimum) << inst.description;
    EXPECT_EQ(o.network, unionByForcing(g, optimum)) << inst.description;
    checkTreesCoverTheNetwork(g, o, optimum, inst.description);
  }
}

// Runs `setting` against complete searches on grids with many taxa (seeds 1 to `seeds`), where
// the ascents' bounds stay below the optimum and group searches branch: the network, the optimum
// and the trees must be those of the complete searches. Returns, per marker, how many runs logged
// it, so that a test can check its case was really met.
std::vector<int> compareOnManyTaxaGrids(const Setting& setting, unsigned seeds,
                                        const std::vector<std::string>& markers) {
  std::vector<int> met(markers.size(), 0);
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    const auto inst = steinertest::generateInstance(seed, steinertest::Shape::Grid,
                                                    seed % 2 ? steinertest::Costs::Unit : steinertest::Costs::Small,
                                                    36 + static_cast<int>(seed % 4) * 7, 8 + static_cast<int>(seed % 5));
    tesmo::Graph g = inst.graph;
    Outcome expected;
    {
      tesmotest::LogCapture capture(0);
      expected = enumerate(g, kSettings[1]);
    }
    tesmotest::LogCapture capture(3);
    tesmo::shell.Sset("verbose", "3");
    const Outcome o = enumerate(g, setting);
    tesmo::shell.Sset("verbose", "2");
    EXPECT_EQ(o.value, expected.value) << inst.description;
    EXPECT_EQ(o.network, expected.network) << inst.description;
    checkTreesCoverTheNetwork(g, o, expected.value, inst.description);
    for (std::size_t k = 0; k < markers.size(); ++k)
      if (capture.text().find(markers[k]) != std::string::npos) ++met[k];
  }
  return met;
}

// Groups end where the links' reduced-cost bounds drop a class, also in the middle of a group
// that a dearer tree split; the runs are checked to have met such boundaries and such trees.
TEST(OptimalTreeEnumeration, GroupsEndWhereTheReducedCostClassDrops) {
  const Setting& classes = kSettings[7];
  ASSERT_STREQ(classes.name, "classes in small groups");
  const std::vector<int> met =
      compareOnManyTaxaGrids(classes, 30, {"links of a lower reduced-cost class", "a dearer tree through"});
  EXPECT_GT(met[0], 0);
  EXPECT_GT(met[1], 0);
}

// A group search given up at its node budget proves nothing: its links come back in halves, down
// to single links searched to the end; the runs are checked to have given some up.
TEST(OptimalTreeEnumeration, GroupsPastTheNodeBudgetAreSearchedAgainInHalves) {
  const Setting& budget = kSettings.back();
  ASSERT_STREQ(budget.name, "one node per group");
  EXPECT_GT(compareOnManyTaxaGrids(budget, 12, {"node budget spent"})[0], 0);
}

// With heuristic deletions in the node scripts no step is proven, so no network may be written.
TEST(OptimalTreeEnumerationDeath, UnprovenStepsEndTheRun) {
  tesmo::Graph g = steinertest::generateInstance(3, steinertest::Shape::Grid, steinertest::Costs::Small, 25, 4).graph;
  EXPECT_EXIT(
      {
        tesmotest::LogCapture capture(0);
        tesmo::currentGraph = &g;
        tesmo::shell.Sset("Reduction", "r");
        ReduceGraph R(g);
        int count = 0;
        IntArray store;
        IntArray starts;
        tesmo::enumerateOptimalTrees(count, store, starts, g, R);
      },
      testing::ExitedWithCode(1), "");  // the error line goes to standard output
}

// A path of required vertices with dear chords: the first search gives the optimum and the path,
// and the reduced costs rule every chord out, so no link needs a search of its own.
TEST(OptimalTreeEnumeration, ReducedCostsDecideWithoutSearches) {
  tesmotest::LogCapture capture(2);
  tesmo::shell.Sset("verbose", "2");
  //  1 - 2 - 3 - 4 - 5, each link 1; chords 1-3, 2-4, 3-5 and 1-5 cost 5.
  tesmo::Graph g = makeGraph(5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {1, 3, 5}, {2, 4, 5}, {3, 5, 5}, {1, 5, 5}},
                             {1, 2, 3, 4, 5});
  const Outcome o = enumerate(g);
  EXPECT_EQ(o.value, 4);
  EXPECT_EQ(o.network, (std::set<EdgeKey>{{1, 2}, {2, 3}, {3, 4}, {4, 5}}));
  ASSERT_EQ(o.trees.size(), 1u);
  const std::string log = capture.text();
  EXPECT_NE(log.find("\nlinks in no optimal tree by reduced costs: 4 of 8\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\nStep: "), std::string::npos) << log;
}

// Four taxa on a ring of equal links: every link lies in an optimal tree, and the trees differ
// from the first in one link each, so exchanging key paths finds them all and no link is left
// for a search. Without the exchanges the searches find the same network.
TEST(OptimalTreeEnumeration, ExchangedKeyPathsNeedNoSearch) {
  const std::vector<Edge> ring = {{1, 2, 2}, {2, 3, 2}, {3, 4, 2}, {4, 1, 2}, {1, 5, 3}, {5, 3, 3}};
  for (const char* exchange : {"1", "0"}) {
    tesmotest::LogCapture capture(2);
    tesmo::shell.Sset("verbose", "2");
    tesmo::Graph g = makeGraph(5, ring, {1, 2, 3, 4});
    const Outcome o = enumerate(g, {"ring", {{"enumerationRoots", "8"}, {"enumerationExchange", exchange}}});
    EXPECT_EQ(o.value, 6) << exchange;
    EXPECT_EQ(o.network, (std::set<EdgeKey>{{1, 2}, {2, 3}, {3, 4}, {1, 4}})) << exchange;
    checkTreesCoverTheNetwork(g, o, 6, exchange);
    const std::string log = capture.text();
    if (exchange[0] == '1') {
      EXPECT_EQ(log.find("\nStep: "), std::string::npos) << log;
      EXPECT_NE(log.find("\ntrees found by exchanging a key path: "), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("\nStep: "), std::string::npos) << log;
    }
  }
}

// A chain of nine taxa whose every link has a detour of the same cost through a median vector:
// each key path of a tree found has its alternative (a detour beside a link, or the link beside
// a detour), on the smaller part's side as often as on the larger's, so the exchanges alone find
// every link of the network, which holds all of them.
TEST(OptimalTreeEnumeration, ExchangesFindDetoursAlongAChain) {
  std::vector<Edge> edges;
  std::vector<int> taxa;
  const int n = 9;
  for (int i = 1; i <= n; ++i) taxa.push_back(i);
  for (int i = 1; i < n; ++i) {
    edges.push_back({i, i + 1, 2});
    edges.push_back({i, n + i, 1});
    edges.push_back({n + i, i + 1, 1});
  }
  tesmotest::LogCapture capture(2);
  tesmo::shell.Sset("verbose", "2");
  tesmo::Graph g = makeGraph(2 * n - 1, edges, taxa);
  const Outcome o = enumerate(g, {"chain", {{"enumerationRoots", "8"}, {"enumerationExchange", "1"}}});
  EXPECT_EQ(o.value, 2 * (n - 1));
  EXPECT_EQ(o.network.size(), edges.size());
  EXPECT_EQ(o.network, unionByForcing(g, 2 * (n - 1)));
  checkTreesCoverTheNetwork(g, o, 2 * (n - 1), "chain");
  const std::string log = capture.text();
  EXPECT_EQ(log.find("\nStep: "), std::string::npos) << log;
}

TEST(OptimalTreeEnumeration, LogsTheProblemClassAndTheSteps) {
  tesmotest::LogCapture capture(2);
  tesmo::shell.Sset("verbose", "2");
  tesmo::Graph g = makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}, {1, 2, 3, 4});
  // Without the exchanges, which would find the fourth link without a search.
  const Outcome o = enumerate(g, kSettings[1]);
  EXPECT_EQ(o.trees.size(), 2u);  // the first tree covers three links, the second the fourth
  const std::string log = capture.text();
  EXPECT_NE(log.find("average degree for R: 2; few required vertices\n"), std::string::npos);
  // The first search finds three links; the fourth is searched for alone at the largest scale,
  // a tenth of the costs' common step (the scale) cheaper.
  EXPECT_NE(log.find("\nlinks in no optimal tree by reduced costs: 0 of 4\n"), std::string::npos) << log;
  const int scale = tesmo::OptimalTreeEnumeration::maxScale;
  EXPECT_NE(log.find("\nStep: 4 of 4. sols:1, inSolCount:3, val:" + std::to_string(3 * scale - scale / 10) + ", \n"),
            std::string::npos) << log;
  EXPECT_EQ(tesmo::shell.Phase, 'W');
}

// With the degree reductions the network keeps one of equally short alternatives: it lies inside
// the union of all optimal trees, and its trees are still optimal and cover it.
TEST(OptimalTreeEnumeration, PruningEquivalentAlternativesStaysOptimal) {
  tesmotest::LogCapture capture(0);
  tesmo::shell.Sset("pruneEquivalent", "1");
  std::mt19937 rng(77);
  for (int round = 0; round < 80; ++round) {
    const int V = 4 + round % 6;
    tesmo::Graph g = randomSimpleGraph(rng, V, std::min(V + 5, 14), 2 + round % 4 % (V - 1), round % 3 ? 2 : 7);
    const BruteForceResult expected = bruteForce(g);
    const Outcome o = enumerate(g);
    const std::string what = "round " + std::to_string(round);
    EXPECT_EQ(o.value, expected.optimum) << what;
    for (const EdgeKey& e : o.network) EXPECT_TRUE(expected.unionOfOptimal.count(e)) << what;
    checkTreesCoverTheNetwork(g, o, expected.optimum, what);
  }
}

TEST(OptimalTreeEnumeration, RestartsWhenTheDeletionsFreeAVertex) {
  tesmotest::LogCapture capture(1);
  tesmo::shell.Sset("pruneEquivalent", "1");
  // Terminals 1 and 3. The path 1-2-3 is the only optimal tree; once the links of 4 and the
  // diagonal are deleted, 2 keeps two links and the reductions merge them.
  // Links: 1-2 and 2-3 cost 1, the diagonal 1-3 costs 5, 4 is linked to 1, 2 and 3 at cost 3.
  tesmo::Graph g = makeGraph(4, {{1, 2, 1}, {2, 3, 1}, {1, 3, 5}, {1, 4, 3}, {4, 3, 3}, {4, 2, 3}}, {1, 3});
  const Outcome o = enumerate(g);
  EXPECT_EQ(o.value, 2);
  EXPECT_EQ(o.network, (std::set<EdgeKey>{{1, 2}, {2, 3}}));
  ASSERT_EQ(o.trees.size(), 1u);
  EXPECT_NE(capture.text().find("\n\nfound biologically equivalent solutions.\nrestarting computation in a pruned network.\n\n\n"),
            std::string::npos);
}

TEST(OptimalTreeEnumeration, TablesGrowWithManyTrees) {
  tesmotest::LogCapture capture(0);
  // Twelve required vertices, every pair linked at cost 1: every link lies in an optimal tree, and
  // the trees found outgrow the first size of the tree store.
  std::vector<Edge> edges;
  std::vector<int> terminals;
  const int n = 12;
  for (int u = 1; u <= n; ++u) {
    terminals.push_back(u);
    for (int w = u + 1; w <= n; ++w) edges.push_back({u, w, 1});
  }
  tesmo::Graph g = makeGraph(n, edges, terminals);
  const Outcome o = enumerate(g);
  EXPECT_EQ(o.value, n - 1);
  EXPECT_EQ(o.network.size(), edges.size());
  // Each tree takes n ints of the store, whose first size is 4 n + 16.
  EXPECT_GT(o.trees.size() * n, 4u * n + 16);
  std::set<EdgeKey> covered;
  std::set<std::set<int>> distinct;
  for (const auto& tree : o.trees) {
    EXPECT_EQ(tree.size(), static_cast<std::size_t>(n - 1));
    EXPECT_TRUE(isSteinerTree(g, tree));
    EXPECT_TRUE(distinct.insert(std::set<int>(tree.begin(), tree.end())).second);
    for (int a : tree) covered.insert(keyOf(g.arcs[a]));
  }
  EXPECT_EQ(covered, o.network);
}

}  // namespace
