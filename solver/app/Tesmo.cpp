#include "Tesmo.h"

#include "AlgorithmTable.h"
#include "Check.h"
#include "Exact.h"
#include "Graph.h"
#include "HandedTree.h"
#include "LogStream.h"
#include "NameSpace.h"
#include "OptimalTreeEnumeration.h"
#include "OutReader.h"
#include "ProgramDefaults.h"
#include "Random.h"
#include "ReduceGraph.h"
#include "Reduction.h"
#include "RunTimer.h"
#include "ScriptLetterSetup.h"
#include "SearchPath.h"
#include "Shell.h"
#include "StoWriter.h"
#include "TerminalSubsetDp.h"
#include "TreeBounds.h"
#include "TreeCompletion.h"
#include "UnionFind.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tesmo {

namespace {

constexpr const char* bannerName = "Tesmo-steiner, by the Tarvane authors\n";
constexpr const char* bannerVersion = "version: 0.16\n";

std::unique_ptr<SearchPath> ownedReadPath;
std::unique_ptr<SearchPath> ownedWritePath;

// No tree can join taxa in different parts of the network; say so instead of reporting a tree
// that misses some of them.
void refuseDisconnected(const Graph& g, const NameSpace& names) {
  std::vector<char> reached(static_cast<std::size_t>(g.V) + 1, 0);
  std::vector<int> stack = {g.terminals[1]};
  reached[g.terminals[1]] = 1;
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    for (int a = g.firstArc[v]; a < g.firstArc[v] + g.degree[v]; ++a)
      if (!reached[g.arcs[a].head]) {
        reached[g.arcs[a].head] = 1;
        stack.push_back(g.arcs[a].head);
      }
  }
  for (int k = 2; k <= g.R; ++k)
    if (!reached[g.terminals[k]])
      exitWithError(std::string("network not connected: taxon ") + names.name(g.terminals[k]) +
                    " cannot be reached from taxon " + names.name(g.terminals[1]));
}

// The solver's values stay below its infinity 1600000000, which means "no tree": a network whose
// shortest tree costs that much or more is refused, as no tree of it could be reported. The bounds
// come from the shortest paths between the taxa in 64 bits: a tree below the infinity lets the run
// go on, and so does a network whose other links are dear, whatever they cost (the search never
// sums them into a value it keeps).
void refuseTooLong(const Graph& g) {
  const TreeBounds bounds = shortestTreeBounds(g);
  if (bounds.upper >= 0 && bounds.upper < maxint) return;
  if (bounds.lower >= maxint)
    exitWithError("network too long: its shortest tree costs at least " + std::to_string(bounds.lower) +
                  ", the solver's values end below 1600000000");
  // Between the bounds the quick tree says nothing: with few taxa the shortest tree's cost is
  // found exactly (the subset table sums in 64 bits), and a network whose optimum lies below the
  // infinity is solved. The limit holds for every program, whatever its search settings.
  constexpr std::int64_t exactWork = 300000000;
  const ReduceGraph whole(g);
  const std::int64_t work = TerminalSubsetDp::work(whole);
  if (work >= 0 && work <= exactWork) {
    IntArray slots(1, 0);
    const std::int64_t optimum = TerminalSubsetDp().run(whole, slots);
    if (optimum < maxint) return;
    // The value maxint also means "apart"; a tree joining the taxa has a link.
    if (slots[0] > 0)
      exitWithError("network too long: its shortest tree costs " + std::to_string(optimum) +
                    ", the solver's values end below 1600000000");
  }
  exitWithError("network too long: no tree of it below 1600000000 found (the best costs " +
                std::to_string(bounds.upper) + ", the shortest at least " + std::to_string(bounds.lower) + ")");
}

// Whether the arcs of g join every taxon; with acyclic set they must also hold no cycle.
bool joinsAllTaxa(const Graph& g, const IntArray& arcs, bool acyclic) {
  UnionFind components(g.V);
  const int count = arcs.empty() ? 0 : arcs[0];
  for (int i = 1; i <= count; ++i) {
    const int a = arcs[i];
    if (a < 1 || a > 2 * g.E) return false;
    if (!components.join(g.arcs[a].tail, g.arcs[a].head) && acyclic) return false;
  }
  for (int k = 2; k <= g.R; ++k)
    if (!components.same(g.terminals[k], g.terminals[1])) return false;
  return true;
}

// What the .sto reports must be what it claims: a tree (or, for the network of all optimal
// trees, a network) joining all taxa, at a cost below the solver's infinity.
void refuseFalseResult(const Graph& g, const IntArray& arcs, std::int64_t cost, bool tree) {
  if (cost >= 0 && cost < maxint && joinsAllTaxa(g, arcs, tree)) return;
  exitWithError(std::string("no ") + (tree ? "tree" : "network") + " joining all taxa found (cost " +
                std::to_string(cost) + "); no sto file written");
}

namespace fs = std::filesystem;

// Resolved paths, or the same existing file reached by two names (links included).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  std::error_code errorA, errorB;
  const fs::path resolvedA = fs::weakly_canonical(a, errorA);
  const fs::path resolvedB = fs::weakly_canonical(b, errorB);
  return !errorA && !errorB && resolvedA == resolvedB;
}

// Writing the result or the log over the network (or over each other) would destroy it before
// or while it is read; refused before anything is opened.
void refuseSharedPaths(const std::string& outPath, const std::string& stoPath, const std::string& logPath) {
  if (sameFile(stoPath, outPath)) exitWithError("sto file and out file are the same file: " + stoPath);
  if (logPath.empty()) return;
  if (sameFile(logPath, outPath)) exitWithError("log file and out file are the same file: " + logPath);
  if (sameFile(logPath, stoPath)) exitWithError("log file and sto file are the same file: " + logPath);
}

}  // namespace

void configureRun(int argc, char** argv) {
  programPath = argv[0] ? argv[0] : "";
  setProgramDefaults(argv[2][0]);
  ownedReadPath = std::make_unique<SearchPath>(".", false);
  ownedWritePath = std::make_unique<SearchPath>(".", true);
  readPath = ownedReadPath.get();
  writePath = ownedWritePath.get();
  shell.Sset("problem", argv[1]);
  shell.Sset("screen", "1");
  shell.Sset("output", argv[4]);
  shell.Sset("outputAppend", "0");
  if (argc > 5) applyCommandLineSettings(argv + 5);
  verbose = shell.Iget("verbose", 3);
}

namespace {

int runOnce(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << bannerName << bannerVersion << "Wrong number of parameters. Need 4 parameters.\n"
              << "1) path to out file\n"
              << "2) which program to start [1-5]\n"
              << "3) path to output .sto file\n"
              << "4) path to log file\n";
    return 1;
  }
  configureRun(argc, argv);
  const char program = argv[2][0];
  const std::string outPath = argv[1];
  const std::string stoPath = argv[3];

  refuseSharedPaths(outPath, stoPath, LogStream::filePath());
  logStream.openLog();
  log(0) << bannerName << bannerVersion << "args: ";
  for (int i = 1; i < argc; ++i) log(0) << "\"" << argv[i] << "\" ";
  log(0) << std::endl;

  Graph input;
  currentGraph = &input;
  NameSpace names(9, 100, false);
  readOutFile(outPath, input, names);
  refuseDisconnected(input, names);
  refuseTooLong(input);

  if (shell.Iget("saveStp", 0) != 0) ReduceGraph(input).saveGraph("network.stp", "");

  // The labels travel beside the graph: the solution is translated back into its arcs.
  IntArray labels = std::move(input.ID);
  input.ID.clear();
  solutionList.assign(static_cast<std::size_t>(input.E) + 2, 0);

  seedRandom(-1);
  runTimer.startTimer();
  setSecondAlgorithmRunner(runAlgorithm);
  registerScriptLetters();
  // The result file is complete before the process-time line tells the waiting program that
  // the run succeeded.
  if (program == '1' || program == '2') {
    // Program 1 hands back identities of its export (which is currentGraph now), program 2 arc
    // numbers of the input.
    const HandedTree tree = program == '1' ? runReduction() : runExact();
    const std::int64_t cost = expandTree(tree, input);
    refuseFalseResult(input, solutionList, cost, true);
    // Program 2 calls its tree optimal only where the search's lower bound met it.
    const bool proven = program == '2' && lastExactOutcome().lower >= cost;
    if (program == '2' && !proven)
      log(0) << "the tree is not proven optimal: cost " << cost << ", lower bound " << lastExactOutcome().lower << std::endl;
    const StoWriter writer(input, labels, names);
    if (!writer.writeTree(stoPath, outPath, program, cost, solutionList, proven)) exitWithError(writer.error());
  } else {
    OptimalNetwork result = enumerateOptimalNetwork(input);
    const StoWriter writer(input, labels, names);
    if (result.timedOut) {
      // The network of all optimal trees was not completed: the trees found are the result.
      IntArray tree;
      for (int t = 1; t <= result.count; ++t) {
        tree.assign(1, 0);
        std::int64_t cost = 0;
        for (int i = result.starts[t]; result.store[i] != 0; ++i) {
          const int a = result.store[i];
          tree.push_back(a);
          cost = a >= 1 && a <= 2 * input.E && cost >= 0 ? cost + input.arcs[a].cost : -1;
        }
        tree[0] = static_cast<int>(tree.size()) - 1;
        refuseFalseResult(input, tree, cost, true);
        if (cost != result.value)
          exitWithError("tree " + std::to_string(t) + " costs " + std::to_string(cost) + ", not " +
                        std::to_string(result.value) + "; no sto file written");
      }
      if (result.count < 1) refuseFalseResult(input, IntArray(1, 0), result.value, true);
      const char* comment = result.optimumProven ? StoWriter::someOptimalTreesComment : StoWriter::bestTreeComment;
      if (!writer.writeTrees(stoPath, outPath, result.value, comment, result.store, result.starts, result.count))
        exitWithError(writer.error());
    } else {
      refuseFalseResult(input, result.network, result.value, false);
      if (!writer.writeNetwork(stoPath, outPath, program, result.network, result.value, result.store,
                               result.starts, result.count))
        exitWithError(writer.error());
    }
  }
  TreeCompletion::reportEmptyHeaps(std::cerr);
  runTimer.printTime(1);
  log(0) << "\nsteiner computation finished.\n";
  logStream.flushLog();

  if (currentGraph != &input) delete currentGraph;  // the algorithm's export
  currentGraph = nullptr;
  solutionList.clear();
  readPath = writePath = nullptr;
  ownedReadPath.reset();
  ownedWritePath.reset();
  return 0;
}

}  // namespace

int runTesmo(int argc, char** argv) {
  // Whatever goes wrong, the log must end with a line the waiting program recognises.
  try {
    return runOnce(argc, argv);
  } catch (const std::bad_alloc&) {
    exitWithError("not enough memory");
  } catch (const std::exception& e) {
    exitWithError(e.what());
  }
}

}  // namespace tesmo
