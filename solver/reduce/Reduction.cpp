#include "Reduction.h"

#include "Check.h"
#include "Graph.h"
#include "HandedTree.h"
#include "LogStream.h"
#include "ReduceByString.h"
#include "ReduceGraph.h"
#include "ScriptLetters.h"
#include "ScopedVerbosity.h"
#include "RunTimer.h"
#include "SelfCheck.h"
#include "Shell.h"
#include "UnionFind.h"
#include "Upper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tesmo {

namespace {

SecondAlgorithmRunner secondRunner = nullptr;
ReductionOutcome outcome;

void recordOutcome(const ReduceGraph& R) {
  outcome = ReductionOutcome{R.lowerValue, R.upperValue, R.upperOpt, R.Vanz, R.Eanz, R.R};
}

// Steps shared by both algorithms: the instance, the tree of the problem file, a seeded bound.
void prepare(ReduceGraph& R) {
  R.readTree();
  const int seedUpper = shell.Iget("seedUpper", 0);
  if (seedUpper != 0) {
    log(3) << "seedUpper=" << seedUpper << std::endl;
    R.upperValue = seedUpper;
    R.upperValueValid = 0;
  }
}

void runScripts(ReduceGraph& R) {
  runTimer.printProgress(3);
  const char* order = shell.Sget("R-order");
  const std::string rOrder = order ? order : "";
  const char* first = shell.Sget("R-first");
  const std::string rFirst = first ? first : "";
  const char* last = shell.Sget("R-last");
  const std::string rLast = last ? last : "";
  const int rBreak = shell.Iget("R-break", 0);
  shell.phase = 'F';
  if (first) reduceByString(rFirst.c_str(), R, rBreak);
  shell.phase = 'O';
  if (order && R.upperOpt == 0) reduceByString(rOrder.c_str(), R, rBreak);
  shell.phase = 'L';
  if (last && R.upperOpt == 0) reduceByString(rLast.c_str(), R, rBreak);
}

// The stored tree as identities of the export (the caller hands it back with that numbering);
// only the contractions made before it was stored belong to it.
void handBack(const ReduceGraph& R, Graph& exported) {
  const int count = R.upperTree.empty() ? 0 : R.upperTree[0];
  if (solutionList.size() < static_cast<std::size_t>(count) + 2) solutionList.resize(count + 2, 0);
  for (int i = 0; i <= count; ++i) solutionList[i] = R.upperTree[i];
  if (!exported.contractID.empty() && static_cast<std::size_t>(count) + 1 < R.upperTree.size())
    exported.contractID[0] = std::min(R.upperTree[count + 1], exported.contractID[0]);
}

// Cost of a tree given as arcs of g that joins all terminals of g without a cycle (g's own
// contractCost left out), or -1.
std::int64_t treeCost(const Graph& g, const IntArray& arcs) {
  UnionFind components(g.V);
  std::int64_t cost = 0;
  const int count = arcs.empty() ? 0 : arcs[0];
  for (int i = 1; i <= count; ++i) {
    const int a = arcs[i];
    if (a < 1 || a > 2 * g.E) return -1;
    if (!components.join(g.arcs[a].tail, g.arcs[a].head)) return -1;
    cost += g.arcs[a].cost;
  }
  for (int k = 2; k <= g.R; ++k)
    if (!components.same(g.terminals[k], g.terminals[1])) return -1;
  return cost;
}

// A tree of source, in the numbering its flag says, as arcs of input; its cost there or -1.
std::int64_t expandedCost(Graph& source, IntArray& tree, Graph& input) {
  ScopedVerbosity quiet(0);
  if (&source != &input) expandSolutionTree(source, tree, input);
  return treeCost(input, tree);
}

// After the second algorithm: the tree it left and the tree R stored, both carried back to input,
// and the cheaper one handed back as arcs of input (currentGraph is input again; the export and
// whatever graph the algorithm left are released). A heuristic letter may have pruned away every
// optimal tree of input, so the stored tree can be the better one; the bounds are those proven for
// input.
HandedTree deliverBest(const ReduceGraph& R, Graph& input, Graph* exported, const std::string& name) {
  Graph* left = currentGraph;
  IntArray second = solutionList;
  std::int64_t secondCost = -1;
  const bool secondHasTree = left != nullptr && !second.empty() && second[0] > 0;
  if (left != nullptr) secondCost = expandedCost(*left, second, input);
  // Never silently: a tree the search found but that is lost on the way back leaves the user a
  // dearer tree without proof.
  if (secondHasTree && secondCost < 0)
    log(1) << "the tree of " << name << " could not be carried back to the graph read (no tree joining "
           << "the terminals there): it is not delivered\n";
  IntArray stored;
  std::int64_t storedCost = -1;
  const int count = R.upperTree.empty() ? 0 : R.upperTree[0];
  if (R.upperValue < maxint && static_cast<std::size_t>(count) + 1 < R.upperTree.size()) {
    stored.assign(R.upperTree.begin(), R.upperTree.begin() + count + 1);
    // Only the contractions made before the tree was stored belong to it.
    const int contracted = exported->contractID.empty() ? 0 : exported->contractID[0];
    if (!exported->contractID.empty()) exported->contractID[0] = std::min(R.upperTree[count + 1], contracted);
    exported->solutionAsIDs = true;
    storedCost = expandedCost(*exported, stored, input);
    if (storedCost < 0)
      log(1) << "the tree stored before " << name << " could not be carried back to the graph read: it is "
             << "not delivered\n";
    if (!exported->contractID.empty()) exported->contractID[0] = contracted;
  }
  const bool storedWins = storedCost >= 0 && (secondCost < 0 || storedCost < secondCost);
  if (storedWins)
    log(1) << "the tree stored before " << name << " is kept: " << storedCost << " against "
           << (secondCost < 0 ? std::string("none") : std::to_string(secondCost)) << "\n";
  solutionList = storedWins ? stored : second;
  const std::int64_t value = storedWins ? storedCost : secondCost;

  // What the second algorithm proved holds for input only when nothing was deleted without proof
  // before it (the exact search then raised the export's provenLower).
  const std::int64_t ownLower = R.lowerValueValid && R.upperOpt >= 0 ? std::max(R.lowerValue, 0) : 0;
  std::int64_t lower = std::max(exported->provenLower, ownLower);
  const bool contradicted = value >= 0 && lower > value;
  if (contradicted) {
    // A tree below what the search proved: the scripts lost trees they should have kept, so no
    // bound of theirs or of the search is trusted.
    log(1) << "tree " << value << " below the bound " << lower << " proven after the scripts; their reductions "
           << "lost trees: no proof\n";
    lower = std::min<std::int64_t>(ownLower, value);
  }
  outcome.lower = lower;
  outcome.upper = value >= 0 ? value : maxint;
  outcome.finished = value >= 0 && lower >= value && !contradicted ? 1 : 0;

  if (left != exported && left != &input) delete left;
  delete exported;
  currentGraph = &input;
  if (value < 0) solutionList.assign(1, 0);
  return handBackTree(input, TreeNumbering::slots);
}

void logDegrees(const ReduceGraph& R, const Graph& exported) {
  long long sum = 0;
  int counted = 0;
  log(4) << "Degrees: ";
  for (int v = 1; v <= R.V; ++v) {
    if (R.degree[v] == 0 || R.isReq[v] != 0) continue;
    log(4) << R.degree[v] << " ";
    sum += R.degree[v];
    ++counted;
  }
  log(4) << " average: ";
  if (counted > 0)
    log(4) << static_cast<double>(sum) / counted;
  else
    log(4) << "-";
  log(4) << "\nrequired: ";
  sum = 0;
  for (int k = 1; k <= exported.R; ++k) {
    const int d = exported.degree[exported.terminals[k]];
    log(4) << d << " ";
    sum += d;
  }
  log(4) << " average: " << (exported.R > 0 ? static_cast<double>(sum) / exported.R : 0.0) << std::endl;
}

}  // namespace

void setSecondAlgorithmRunner(SecondAlgorithmRunner runner) { secondRunner = runner; }

void reduction() { runReduction(); }

void reductionPhase() { runReductionPhase(); }

const ReductionOutcome& lastReductionOutcome() { return outcome; }

HandedTree runReduction() {
  runTimer.printProgress(3);
  log(3) << "initializing the graph data structures...\n";
  Graph& input = *currentGraph;
  ReduceGraph R(input);
  prepare(R);
  const char* phaseLetter = shell.Sget("shell.Phase");
  if (phaseLetter && *phaseLetter) {
    shell.Phase = phaseLetter[0];
    log(1) << "shell.Phase=" << shell.Phase << "\n";
  }
  runScripts(R);
  shell.phase = 0;

  // The LP writer and reader live in a later library; they are reached through their letters.
  const char* writeLP = shell.Sget("writeLP");
  const char* readLP = shell.Sget("readLP");
  for (auto [name, letter] : {std::pair{writeLP, 'W'}, std::pair{readLP, 'w'}}) {
    if (!name || !*name) continue;
    if (const ScriptLetter* method = ScriptLetters::find(letter)) method->method(R);
    else log(1) << "LP files are not available in this version; option ignored.\n";
  }

  // Without the bound methods a script may leave no tree; program 1 still needs one.
  if (R.upperValue == maxint && R.upperOpt == 0 && R.R > 1 && R.Eanz > 0) {
    log(3) << "no tree from the scripts, calculating an upper bound...\n";
    upper(R);
    checkAfterStep(R, "upper");
  }

  recordOutcome(R);
  std::unique_ptr<Graph> exported = R.toGraph();
  runTimer.printProgress(3);
  if (solutionList.empty()) solutionList.assign(1, 0);
  solutionList[0] = 0;
  const int upperOpt = R.upperOpt;
  bool handed = false;
  if (exported->R > 1 && exported->E >= 1) {
    if (upperOpt != 0) {
      handBack(R, *exported);
      handed = true;
    } else {
      if (verbose >= 4) logDegrees(R, *exported);
      const char* second = shell.Sget("algo2");
      if (second && second[0] != '0' && second[0] != '\0') {
        const std::string name = second;
        exported->solutionAsIDs = false;
        Graph* const second = exported.release();
        currentGraph = second;
        if (!secondRunner) exitWithError("algorithm " + name + " is not available here");
        secondRunner(name.c_str());
        return deliverBest(R, input, second, name);
      }
      handBack(R, *exported);
      handed = true;
    }
  } else if (upperOpt != 0) {
    handBack(R, *exported);
    handed = true;
  } else {
    log(1) << "Graph reduced to a single vertex! contracted cost:" << R.contractCost << std::endl;
  }
  currentGraph = exported.release();
  return handBackTree(*currentGraph, handed ? TreeNumbering::identities : TreeNumbering::slots);
}

HandedTree runReductionPhase() {
  runTimer.printProgress(3);
  log(3) << "initializing the graph data structures...\n";
  ReduceGraph R(*currentGraph);
  prepare(R);
  long long degreeSum = 0;
  for (int k = 1; k <= R.R; ++k) degreeSum += R.degree[R.terminals[k]];
  log(1) << "average degree for R: " << (R.R > 0 ? static_cast<double>(degreeSum) / R.R : 0.0) << "; ";
  if (degreeSum > 10LL * R.R && R.V <= 10LL * R.R) {
    log(1) << "many required vertices";
    shell.Phase = 'V';
  } else {
    log(1) << "few required vertices";
    shell.Phase = 'W';
  }
  const char* phaseLetter = shell.Sget("shell.Phase");
  if (phaseLetter && *phaseLetter) shell.Phase = phaseLetter[0];
  log(1) << " ---> shell.Phase=" << shell.Phase << "\n";
  runScripts(R);

  if (solutionList.empty()) solutionList.assign(1, 0);
  solutionList[0] = 0;
  recordOutcome(R);
  std::unique_ptr<Graph> exported = R.toGraph();
  const bool handed = R.upperOpt != 0;
  if (handed) handBack(R, *exported);
  currentGraph = exported.release();
  return handBackTree(*currentGraph, handed ? TreeNumbering::identities : TreeNumbering::slots);
}

}  // namespace tesmo
