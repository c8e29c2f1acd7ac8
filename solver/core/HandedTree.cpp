/*
 * Pairs the tree left in solutionList with its graph and numbering, and expands it into arcs of a
 * target graph. handedBackTree reads the numbering from the graph's solutionAsIDs flag,
 * handBackTree sets the flag from the stated numbering, and expandTree checks that the two agree.
 */
#include "HandedTree.h"

#include "Check.h"

namespace tesmo {

HandedTree handedBackTree() {
  const TreeNumbering numbering = currentGraph && currentGraph->solutionAsIDs
                                      ? TreeNumbering::identities
                                      : TreeNumbering::slots;
  return HandedTree{currentGraph, &solutionList, numbering};
}

HandedTree handBackTree(Graph& graph, TreeNumbering numbering) {
  graph.solutionAsIDs = numbering == TreeNumbering::identities;
  return HandedTree{&graph, &solutionList, numbering};
}

std::int64_t expandTree(const HandedTree& tree, const Graph& target) {
  if (tree.graph == nullptr || tree.edges == nullptr) exitWithError("no tree handed back");
  const bool identities = tree.numbering == TreeNumbering::identities;
  TESMO_CHECK(identities != tree.graph->solutionAsIDs, "handedTree");
  TESMO_CHECK(identities && tree.graph->ID.empty(), "handedTree");
  return expandSolutionTree(*tree.graph, *tree.edges, target);
}

}  // namespace tesmo
