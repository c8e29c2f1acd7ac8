#include "Exact.h"

#include "Branching.h"

#include "CanonicalNumbering.h"
#include "Check.h"
#include "Graph.h"
#include "LogStream.h"
#include "RunTimer.h"
#include "ScopedVerbosity.h"
#include "Shell.h"
#include "Upper.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tesmo {

void chooseProblemClass(const ReduceGraph& R, bool announce) {
  long long degreeSum = 0;
  for (int k = 1; k <= R.R; ++k) degreeSum += R.degree[R.terminals[k]];
  const double average = R.R > 0 ? static_cast<double>(degreeSum) / R.R : 0.0;
  log(1) << "average degree for R: " << average << "; ";
  if (degreeSum > 10LL * R.R && R.V <= 10LL * R.R) {
    log(1) << "many required vertices";
    shell.Phase = 'V';
  } else {
    log(1) << "few required vertices";
    shell.Phase = 'W';
  }
  if (!announce) {
    log(1) << "\n";
    return;
  }
  // An explicit choice of the run wins; it is read without a class letter in force.
  const char chosenByDegree = shell.Phase;
  shell.Phase = 0;
  const char* chosen = shell.Sget("shell.Phase", nullptr);
  shell.Phase = chosen && chosen[0] ? chosen[0] : chosenByDegree;
  log(1) << " ---> shell.Phase=" << shell.Phase << "\n";
}

namespace {

// One search object per nesting level: a script letter inside a node may solve a piece of the
// node exactly, and each level reuses its own stack.
std::vector<std::unique_ptr<Branching>> searches;
std::size_t depth = 0;

ExactOutcome exactOutcome;

}  // namespace

const ExactOutcome& lastExactOutcome() { return exactOutcome; }

int branching(ReduceGraph& R, int verbosity) {
  if (searches.size() <= depth) searches.push_back(std::make_unique<Branching>());
  Branching& search = *searches[depth];
  ++depth;
  const int value = search.run(R, verbosity);
  --depth;
  return value;
}

namespace {

// The search of one instance in the numbering its graph gives it (currentGraph while it runs);
// the tree goes to solutionList as arcs of that graph. fileNumber maps the problem file's vertex
// numbers to g's when they differ.
void solveExactly(Graph& g, const IntArray* fileNumber, Graph& instance) {
  ReduceGraph R(g);
  R.resetLower();
  R.readTree(fileNumber);
  const int seed = shell.Iget("seedUpper", 0);
  if (seed != 0) {
    R.upperValue = seed;
    R.upperValueValid = 0;
  }
  chooseProblemClass(R, true);
  if (shell.Iget("reportExit", 0) != 0) std::exit(0);
  verbose = shell.Iget("rVerbose", 1);
  branching(R, maxint);
  if (!R.upperOk && R.R > 1 && timeLimitReached()) {
    // The time limit stopped the search before it found a tree: the run still ends with one.
    log(1) << "time out without a tree, calculating an upper bound...\n";
    R.clearUpper();
    upper(R);
  }
  // The instance holds what its graph contracted before (an export of the reduction); its values
  // count those edges as the tree handed back does.
  const long long contracted = instance.contractCost;
  const long long upper = R.upperValue < maxint ? R.upperValue + contracted : maxint;
  long long lower = std::max<long long>(R.lowerValue + contracted, instance.provenLower);
  if (instance.heuristicallyReduced) {
    // Vertices were deleted without proof before the search: its bound holds for what was left,
    // whose optimum may lie above the instance's.
    log(1) << "the search's lower bound " << R.lowerValue + contracted
           << " holds only for an instance pruned heuristically; proven for the instance: "
           << instance.provenLower << std::endl;
    lower = instance.provenLower;
  }
  instance.provenLower = std::max<std::int64_t>(instance.provenLower, std::min(lower, upper));
  log(1) << "final Lower: " << lower << " / upper: " << upper << std::endl;
  exactOutcome = {lower, upper};
  if (!R.upperOk) {
    log(1) << "no tree found" << std::endl;
    solutionList.assign(1, 0);
    return;
  }
  // Slots of R name their edges by arc numbers of g.
  ScopedVerbosity quiet(0);
  expandSolutionTree(R, solutionList, g);
}

}  // namespace

HandedTree runExact() {
  Graph& g = *currentGraph;
  // The search breaks ties by vertex number: solved in a numbering of the instance's own, one
  // instance takes the same road whichever file and order it came in.
  const int order = shell.Iget("canonicalOrder", 2);
  if (order <= 0) {
    solveExactly(g, nullptr, g);
  } else {
    Graph canonical;
    CanonicalNumbering numbering;
    numbering.build(g, canonical,
                    order == 1 ? CanonicalNumbering::Order::colours : CanonicalNumbering::Order::sweep);
    {
      CurrentGraphScope scope(canonical);
      solveExactly(canonical, &numbering.newNumbers(), g);
    }
    numbering.arcsBack(solutionList);
  }
  // The caller costs and checks the tree.
  return handBackTree(g, TreeNumbering::slots);
}

void exact() { runExact(); }

}  // namespace tesmo
