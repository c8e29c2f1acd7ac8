// Export of the reduction instance to a plain Graph.

#include "ReduceGraph.h"

#include "LogStream.h"

#include <algorithm>

namespace tesmo {

// Gives each vertex that is required (isReq) or still has a live slot a new number from 1 to n, in
// the order of its old number; every other vertex maps to 0. Returns n. For example, with V=4 and
// only vertices 1 and 3 kept, newNumber[1]=1, newNumber[3]=2, the others are 0, and the result is
// 2. The array has V+2 entries, so index V+1 is 0 too.
int ReduceGraph::liveNumbering(IntArray& newNumber) const {
  newNumber.assign(static_cast<std::size_t>(V) + 2, 0);
  int n = 0;
  for (int v = 1; v <= V; ++v)
    if (isReq[v] != 0 || liveSlotCount(v) > 0) newNumber[v] = ++n;
  return n;
}

std::unique_ptr<Graph> ReduceGraph::toGraph() const {
  auto g = std::make_unique<Graph>();
  IntArray newNumber;
  g->V = liveNumbering(newNumber);
  g->R = R;
  g->terminals.assign(static_cast<std::size_t>(R) + 1, 0);
  for (int k = 1; k <= R; ++k) g->terminals[k] = newNumber[terminals[k]];
  g->contractCost = contractCost;
  g->heuristicallyReduced = heuristicallyReduced != 0;
  // Crossed bounds (upperOpt -1) may have copied an upper value into lowerValue.
  g->provenLower = lowerValueValid && upperOpt >= 0 ? std::max<std::int64_t>(lowerValue, 0) : 0;
  g->IDcount = IDcount;
  // Element 0 of mergeHistory and of contractID holds the number of entries that follow, so
  // count+1 elements are copied.
  g->mergeHistory.assign(mergeHistory.begin(), mergeHistory.begin() + mergeHistory[0] + 1);
  g->contractID.assign(contractID.begin(), contractID.begin() + contractID[0] + 1);

  int live = 0;
  for (int s = 1; s <= 2 * E; ++s)
    if (!delE[s]) ++live;
  // Only non-deleted slots are counted, two per edge, so the exported edge count is half the live
  // slot count.
  g->E = live / 2;
  g->degree.assign(static_cast<std::size_t>(g->V) + 1, 0);
  g->firstArc.assign(static_cast<std::size_t>(g->V) + 2, 0);
  g->arcs.assign(static_cast<std::size_t>(live) + 1, Arc{});
  g->ID.assign(static_cast<std::size_t>(live) + 1, 0);
  g->maxCost = 0;
  int k = 0;
  // Live slots are copied in slot order and renumbered at both ends. firstArc[t] is the first
  // copied slot whose tail is t, and degree[t] counts them. The result is a proper adjacency
  // layout only when each vertex's live slots lie together in slot order.
  for (int s = 1; s <= 2 * E; ++s) {
    if (delE[s]) continue;
    const int t = newNumber[arcs[s].tail];
    g->arcs[++k] = Arc{t, newNumber[arcs[s].head], arcs[s].cost};
    g->ID[k] = ID[s];
    ++g->degree[t];
    if (g->firstArc[t] == 0) g->firstArc[t] = k;
    g->maxCost = std::max(g->maxCost, arcs[s].cost);
  }
  // A vertex that got no arc gets firstArc k+1, so its range firstArc..firstArc+degree is empty.
  // The sentinel entry at V+1 closes the last range.
  for (int v = 1; v <= g->V; ++v)
    if (g->firstArc[v] == 0) g->firstArc[v] = k + 1;
  g->firstArc[g->V + 1] = k + 1;

  log(2) << "Graph: |V|=" << g->V << ", |E|=" << g->E << ", |R|=" << g->R
         << ", contracted: " << contractCost;
  if (upperValue < maxint) log(2) << ", bestUpper: " << upperValue;
  if (lowerValue != 0) log(2) << ", bestLower: " << lowerValue;
  log(2) << std::endl;
  return g;
}

// Exports the graph with solution[0] set to the stored tree's entry count and solution[1..count]
// set to its entries; solutionAsIDs marks them as IDs. Without an upper value the count is 0.
std::unique_ptr<Graph> ReduceGraph::toGraphWithTree(IntArray& solution) const {
  auto g = toGraph();
  g->solutionAsIDs = true;
  const int count = upperValue < maxint ? upperTree[0] : 0;
  // Only the contractions made before the tree was stored belong to it.
  g->contractID[0] = std::min(upperTree[count + 1], g->contractID[0]);
  // solution only grows here, filled with zeros, and is never shrunk; entries past count+1 keep
  // their old values.
  if (solution.size() < static_cast<std::size_t>(count) + 2) solution.resize(count + 2, 0);
  solution[0] = count;
  for (int i = 1; i <= count; ++i) solution[i] = upperTree[i];
  return g;
}

}  // namespace tesmo
