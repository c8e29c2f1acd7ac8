// The triangle, bottleneck, local bottleneck, lower-bound and reduced-cost probing letters
// through the shared safety test, alone, with their options, and chained as the node scripts of
// the exact programs chain them; and the small instances on which they once went wrong.

#include "BottleneckTests.h"
#include "LowerBoundDeletion.h"
#include "ReduceByString.h"
#include "ReduceGraph.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "TriangleTests.h"
#include "../support/InstanceBuilders.h"
#include "../support/BruteForceOracle.h"
#include "../support/LogCapture.h"
#include "../support/SafetyTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tesmotest::Edge;

struct ScriptCase {
  const char* script;
  std::vector<const char*> settings;
};

class ProbeLetterSafety : public testing::TestWithParam<ScriptCase> {};

TEST_P(ProbeLetterSafety, KeepsTheOptimumAndTheTree) {
  tesmo::shell.clearVariables();
  tesmo::registerScriptLetters();
  for (const char* setting : GetParam().settings) tesmo::shell.setAssignment(setting);
  const std::string script = GetParam().script;
  const auto failures = steinertest::checkSafety([&script](tesmo::ReduceGraph& R) {
    tesmo::reduceByString(script.c_str(), R, 0);
    tesmo::shell.phase = 0;
  });
  tesmo::shell.clearVariables();
  EXPECT_TRUE(failures.empty()) << steinertest::join(failures);
}

const ScriptCase scriptCases[] = {
    {"t", {}},
    {"t", {"allowDestroyUpper=1"}},
    {"3", {}},
    {"3", {"bigtriangle=0"}},
    {"3", {"bigtriangle=0", "useReq=0"}},
    {"3", {"minEdge=-1"}},
    {"e", {}},
    {"e", {"allowDestroyUpper=1"}},
    {"l", {"forceLowerExecution=1"}},
    {"l", {"forceLowerExecution=1", "lower3=0"}},
    {"z", {}},
    {"z", {"zDepth=1"}},
    {"z", {"zDepth=2"}},
    {"z", {"zDepth=3"}},
    {"z", {"zDepth=4"}},
    {"z", {"zDepth=6"}},
    {"z", {"zDepth=9"}},
    {"z", {"noMst=1"}},
    {"z", {"noSmt=1", "zDepth=3"}},
    {"z", {"probeRoots=0"}},
    {"z", {"probeRoots=1", "allowDestroyUpper=1"}},
    {"z", {"maxPlace=1", "zDepth=6", "maxDeg=3"}},
    {"z", {"slackSize=1"}},
    // Long lists spent at once: every list after the first holds at most 50 neighbours.
    {"z", {"maxNeighbors=1000", "neighborListWork=0"}},
    {"(3te)", {}},
    {"(mvse(!v3))", {}},
    {"(mvsz(!v3t))", {}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ProbeLetterSafety, testing::ValuesIn(scriptCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                           std::string name;
                           for (const char* c = info.param.script; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? std::string(1, *c) : "_";
                           return name + "_" + std::to_string(info.index);
                         });

// The upgrades of the local bottleneck test raise the terminal count beyond what the kit's
// oracle takes, so its safety is judged here: with the upgraded vertices required the optimum
// must not change, whichever oracle fits the instance (few terminals or few non-terminals);
// also with the exact re-examination of the subsets that fail (useSmt).
class LocalBottleSafety : public testing::TestWithParam<const char*> {};

// The words of a settings line.
std::vector<std::string> settingsOf(const char* line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST_P(LocalBottleSafety, UpgradesKeepTheOptimum) {
  tesmo::shell.clearVariables();
  tesmo::shell.setAssignments(settingsOf(GetParam()));
  tesmo::registerScriptLetters();
  int judged = 0, upgradedSomewhere = 0;
  std::vector<std::string> failures;
  for (const auto& instance : steinertest::instanceMix(300, 7)) {
    tesmo::ReduceGraph R(instance.graph);
    const std::int64_t optimum = steinertest::dreyfusWagner(R);
    const int before = R.R;
    for (const char* script : {"E", "(mvsE)"}) {
      tesmo::ReduceGraph S = tesmo::ReduceGraph::copyGraph(R, 2);
      {
        tesmotest::LogCapture quiet(0);  // the exact sub-solves talk at the caller's verbosity
        tesmo::shell.setAssignments(settingsOf(GetParam()));
        tesmo::reduceByString(script, S, 0);
      }
      tesmo::shell.phase = 0;
      if (S.R > before) ++upgradedSomewhere;
      std::int64_t reduced = -1;
      if (S.upperOpt != 0) continue;
      int free = 0;
      for (int v = 1; v <= S.V; ++v) free += S.isReq[v] == 0 && S.hasLiveSlot(v) ? 1 : 0;
      tesmo::ReduceGraph copy = tesmo::ReduceGraph::copyGraph(S, 2);
      copy.updateContract(nullptr, true);
      if (copy.R <= 12) reduced = steinertest::dreyfusWagner(copy) + copy.contractCost;
      else if (free <= 14) reduced = tesmotest::steinerOptimum(copy);
      if (reduced < 0) continue;
      ++judged;
      if (reduced != optimum)
        failures.push_back(instance.description + " " + script + ": optimum " + std::to_string(optimum) +
                           ", with the upgrades " + std::to_string(reduced));
    }
  }
  EXPECT_GT(judged, 400);
  EXPECT_GT(upgradedSomewhere, 50);
  EXPECT_TRUE(failures.empty()) << steinertest::join(failures);
  tesmo::shell.clearVariables();
}

INSTANTIATE_TEST_SUITE_P(Options, LocalBottleSafety, testing::Values("useSmt=0", "useSmt=1 Reduction=mvs"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 6) + std::string(info.param).substr(7, 1);
                         });

// Terminals 1, 2, 3 around vertex 4: edges 4-1 and 4-2 cost 1, 4-3 costs 13, and 4 reaches 3
// also by 4-5-6-3 (cost 3); without 4, 1-2 and 2-3 cost 6. The star (15) is dearer than the
// spanning tree of 1, 2, 3 without 4 (12), and no terminal sits next to 5, so only the exact
// tree of the three terminals (5, through 4) shows that 4 lies in every optimal tree.
// Without a node script for the exact search the re-examination is left out.
TEST(LocalBottleTests, ExactTreeUpgradesWhatTheStarCannot) {
  const tesmo::Graph g = tesmotest::makeGraph(
      6, {{1, 4, 1}, {2, 4, 1}, {3, 4, 13}, {4, 5, 1}, {5, 6, 1}, {6, 3, 1}, {1, 2, 6}, {2, 3, 6}}, {1, 2, 3});
  tesmo::registerScriptLetters();
  struct Case {
    const char* settings;
    bool upgraded;
  };
  for (const Case& c : {Case{"useSmt=0 Reduction=mvs", false}, Case{"useSmt=1 Reduction=mvs", true},
                        Case{"useSmt=1", false}}) {
    SCOPED_TRACE(c.settings);
    tesmotest::LogCapture log(0);
    tesmo::shell.setAssignments(settingsOf(c.settings));
    tesmo::ReduceGraph R(g);
    tesmo::localBottle(R);
    EXPECT_EQ(R.isReq[4] != 0, c.upgraded);
    for (const int v : {5, 6}) EXPECT_EQ(R.isReq[v], 0) << v;
    EXPECT_EQ(R.R, c.upgraded ? 4 : 3);
  }
  tesmo::shell.clearVariables();
}

bool connected(const tesmo::ReduceGraph& R) { return steinertest::terminalsJoined(R); }

// Terminals 1, 2, 3; 1-2 and 1-3 cost 5, 2-3 costs 0. Either 5-edge is a triangle side of the
// other once 2-3 is there, but only one of them may go: terminal 1 must stay joined.
tesmo::Graph zeroSideTriangle() {
  return tesmotest::makeGraph(3, {{1, 2, 5}, {1, 3, 5}, {2, 3, 0}}, {1, 2, 3});
}

TEST(TriangleTests, NeverUseADeletedEdgeAsASide) {
  for (const char* mode : {"bigtriangle=1", "bigtriangle=0"}) {
    for (bool useTriangle2 : {false, true}) {
      tesmo::shell.clearVariables();
      tesmo::shell.setAssignment(mode);
      tesmo::shell.setAssignment("allowDestroyUpper=1");
      const tesmo::Graph g = zeroSideTriangle();
      tesmo::ReduceGraph R(g);
      useTriangle2 ? tesmo::triangle2(R) : tesmo::triangle(R);
      EXPECT_TRUE(connected(R)) << mode << (useTriangle2 ? " triangle2" : " triangle");
      EXPECT_EQ(R.Eanz, 2) << mode;
    }
  }
  tesmo::shell.clearVariables();
}

TEST(TriangleTests, RerouteTheStoredTreeOverTheDetour) {
  // Terminals 1 and 4; the tree 1-4 (cost 6) has the detour 1-2-4 (2 + 3) and, longer,
  // 1-3-5-4 (2 + 1 + 2), which triangle2 finds by its bounded search.
  const tesmo::Graph g = tesmotest::makeGraph(
      5, {{1, 4, 6}, {1, 2, 2}, {2, 4, 3}, {1, 3, 2}, {3, 5, 1}, {5, 4, 2}}, {1, 4});
  for (int variant = 0; variant < 3; ++variant) {
    tesmo::shell.clearVariables();
    if (variant == 2) tesmo::shell.setAssignment("bigtriangle=0");
    tesmo::ReduceGraph R(g);
    tesmo::IntArray tree = tesmotest::slotList(R, {{1, 4}});
    R.setUpper(tree, "seed", 0);
    ASSERT_TRUE(R.upperOk);
    variant == 0 ? tesmo::triangle(R) : tesmo::triangle2(R);
    EXPECT_EQ(tesmotest::slotOf(R, 1, 4), 0) << variant;
    EXPECT_TRUE(R.upperOk) << variant;
    EXPECT_EQ(steinertest::judgeInstance(g, R, 5), "") << variant;
    EXPECT_EQ(R.upperValue, 5) << variant;
  }
  tesmo::shell.clearVariables();
}

TEST(TriangleTests, TerminalBetweenTwoNonTerminalsDeletesTheEdge) {
  // 2-3 (cost 4) between non-terminals; terminal 1 beside both at cost 3 each (sum 6 > 4).
  const tesmo::Graph g = tesmotest::makeGraph(5, {{2, 3, 4}, {1, 2, 3}, {1, 3, 3}, {2, 4, 1}, {3, 5, 1}}, {1, 4, 5});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::triangle(R);
  EXPECT_EQ(tesmotest::slotOf(R, 2, 3), 0);
  EXPECT_EQ(R.Eanz, 4);
}

TEST(TriangleTests, KeepTiesDeletesOnlyStrictlyLongerEdges) {
  // 1-3 costs exactly the detour over 2 (a tie: both trees are optimal); 1-4 costs more.
  const tesmo::Graph g = tesmotest::makeGraph(4, {{1, 2, 2}, {2, 3, 2}, {1, 3, 4}, {3, 4, 2}, {1, 4, 9}}, {1, 3, 4});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::triangle2(R, true);
  EXPECT_NE(tesmotest::slotOf(R, 1, 3), 0);
  EXPECT_EQ(tesmotest::slotOf(R, 1, 4), 0);
  EXPECT_EQ(R.Eanz, 4);
}

TEST(TriangleTests, StackModeMergesAVertexLeftWithTwoEdges) {
  // Deleting 2-4 (cost 9; detour 2-1-4 costs 2) leaves non-terminal 2 with 1-2 and 2-3: they
  // become one edge 1-3 of cost 5, which is then tested against 1-4-3 (cost 2 + 2).
  const tesmo::Graph g = tesmotest::makeGraph(4, {{1, 2, 1}, {2, 3, 4}, {2, 4, 9}, {1, 4, 2}, {4, 3, 2}}, {1, 3, 4});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::triangle2(R);
  EXPECT_EQ(R.degree[2], 0);
  EXPECT_EQ(tesmotest::slotOf(R, 1, 3), 0);
  EXPECT_EQ(R.Eanz, 2);
}

TEST(BottleneckTests, DisconnectedPartIsDeletedAndTheTestGoesOn) {
  // 4-5 cannot be reached from the terminals; the terminal pair 1-2 is still contracted.
  const tesmo::Graph g = tesmotest::makeGraph(5, {{1, 2, 1}, {2, 3, 5}, {1, 3, 7}, {4, 5, 1}}, {1, 2, 3});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::bottle(R);
  EXPECT_EQ(R.upperOpt, 0);
  EXPECT_EQ(R.contractCost, 6);  // 1-2 and then 2-3: both spanning-tree edges between terminals
  EXPECT_TRUE(connected(R));
}

TEST(BottleneckTests, StoredTreeLimitsContractionToItsEdges) {
  // The stored tree 1-3-2 is not the spanning tree's choice 1-2: nothing may be contracted.
  const tesmo::Graph g = tesmotest::makeGraph(3, {{1, 2, 1}, {2, 3, 1}, {1, 3, 1}}, {1, 2});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::IntArray tree = tesmotest::slotList(R, {{1, 3}, {3, 2}});
  R.setUpper(tree, "seed", 0);
  tesmo::bottle(R);
  EXPECT_TRUE(R.upperOk);
  EXPECT_EQ(R.contractCost, 0);
}

TEST(LocalBottleTests, UpgradesTheCentreOfACheapStar) {
  // Non-terminal 4 joins terminals 1, 2, 3 at cost 1 each; around it they are 5 apart.
  const tesmo::Graph g = tesmotest::makeGraph(
      4, {{1, 4, 1}, {2, 4, 1}, {3, 4, 1}, {1, 2, 5}, {2, 3, 5}}, {1, 2, 3});
  tesmo::shell.clearVariables();
  tesmo::ReduceGraph R(g);
  tesmo::localBottle(R);
  EXPECT_NE(R.isReq[4], 0);
  // Two terminal neighbours only: never upgraded.
  const tesmo::Graph h = tesmotest::makeGraph(4, {{1, 4, 1}, {2, 4, 1}, {3, 4, 9}, {1, 2, 5}, {2, 3, 5}}, {1, 2});
  tesmo::ReduceGraph S(h);
  tesmo::localBottle(S);
  EXPECT_EQ(S.isReq[4], 0);
}

TEST(LowerBoundTests, SkipsSmallInstancesAndRunsWithTwoTerminals) {
  tesmo::shell.clearVariables();
  {
    // 4 live vertices, fewer than the square of 3 terminals: only the skip message.
    const tesmo::Graph g = tesmotest::makeGraph(4, {{1, 4, 1}, {2, 4, 1}, {3, 4, 1}, {1, 2, 9}}, {1, 2, 3});
    tesmo::ReduceGraph R(g);
    tesmotest::LogCapture capture(3);
    tesmo::lower(R);
    EXPECT_NE(capture.text().find("Skipping lower R^2>V"), std::string::npos);
    EXPECT_EQ(R.Eanz, 4);
  }
  // Two terminals: no link and no radius; the distance tests still run.
  const tesmo::Graph g = tesmotest::makeGraph(4, {{1, 3, 1}, {3, 2, 1}, {1, 4, 5}, {4, 2, 5}}, {1, 2});
  tesmo::ReduceGraph R(g);
  tesmo::lower(R);
  EXPECT_EQ(R.degree[4], 0);  // 1-4-2 costs 10, the path over 3 costs 2
  EXPECT_TRUE(connected(R));
  tesmo::shell.clearVariables();
}

// The degree test that deletes a non-terminal whose cheapest edges cost more than rejoining the
// parts of a tree by the longest links of the generalized MST.
struct QuickDelCase {
  const char* name;
  const char* option;
  int V;
  std::vector<Edge> edges;
  std::vector<int> terminals;
  std::vector<int> deleted;  // vertices left without edges
  const char* logLine;
};

class QuickDel : public testing::TestWithParam<QuickDelCase> {};

TEST_P(QuickDel, DeletesOnlyVerticesNoOptimalTreeUses) {
  const QuickDelCase& c = GetParam();
  tesmotest::LogCapture log(3);
  tesmo::shell.setAssignment(c.option);
  const tesmo::Graph g = tesmotest::makeGraph(c.V, c.edges, c.terminals);
  tesmo::ReduceGraph R(g);
  const std::int64_t optimum = steinertest::dreyfusWagner(R);
  tesmo::quickDel(R);
  std::vector<int> deleted;
  for (int v = 1; v <= R.V; ++v)
    if (!R.hasLiveSlot(v)) deleted.push_back(v);
  EXPECT_EQ(deleted, c.deleted);
  EXPECT_EQ(steinertest::judgeInstance(g, R, optimum), "");
  EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
  tesmo::shell.clearVariables();
}

// Terminals 1 and 2 joined by an edge of cost 1; vertex 3 has edges of cost 10 to 1, 2 and the
// non-terminal 4 (which hangs on 1): any tree through 3 pays 20 where one link of 1 does.
const std::vector<Edge> dearHub{{1, 2, 1}, {3, 1, 10}, {3, 2, 10}, {3, 4, 10}, {4, 1, 1}};
// Terminals 1 and 2 joined only through 3 (1-4 and 5-2 cost 0, 4-3 and 3-5 cost 1), with a
// dead end 3-6. The link between the two regions runs through 3 and costs exactly as much as the
// two cheapest edges of 3: an equal cost proves nothing, and 3 must stay.
const std::vector<Edge> onlyWay{{1, 4, 0}, {4, 3, 1}, {3, 5, 1}, {5, 2, 0}, {3, 6, 1}};

const QuickDelCase quickDelCases[] = {
    {"dear hub goes whole", "QuickDel=1", 4, dearHub, {1, 2}, {3}, "deleted vertices: 3 (1)\n"},
    {"dear hub loses its edges", "QuickDel=0", 4, dearHub, {1, 2}, {3}, "deleted vertices: 3 (1)\n"},
    {"a tie with the links keeps the vertex", "QuickDel=1", 6, onlyWay, {1, 2}, {}, "deleted vertices: 0 (0)\n"},
    {"terminal never deleted", "QuickDel=1", 4, dearHub, {1, 2, 3}, {}, "deleted vertices: 0 (0)\n"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, QuickDel, testing::ValuesIn(quickDelCases),
                         [](const testing::TestParamInfo<QuickDelCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(QuickDelSafety, KeepsTheOptimumAndTheTree) {
  for (const char* option : {"QuickDel=1", "QuickDel=0"}) {
    int reduced = 0;
    const auto failures = steinertest::checkSafety([&](tesmo::ReduceGraph& R) {
      tesmotest::LogCapture quiet(0);
      tesmo::shell.setAssignment(option);
      const int before = R.Eanz;
      tesmo::quickDel(R);
      reduced += R.Eanz < before ? 1 : 0;
    });
    EXPECT_TRUE(failures.empty()) << option << "\n" << steinertest::join(failures);
    EXPECT_GT(reduced, 0) << option;
  }
  tesmo::shell.clearVariables();
}

}  // namespace
