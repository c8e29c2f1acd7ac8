#pragma once
// Local search on one Steiner tree (script letter K): key-path exchange and key-vertex
// elimination.
//
// A key vertex of a tree is a terminal or a non-terminal of tree degree 3 or more; a key path
// joins two key vertices through non-terminals of tree degree 2. Taking out one key path, or a
// non-terminal key vertex with all its key paths, splits the tree into parts; shortest paths
// join them again (from the smallest part to the nearest other part, and so on), and the result,
// spanned anew over its vertices and stripped of non-terminal leaves, replaces the tree when it
// is cheaper. Joining paths as long as the removed ones are taken too: where many trees tie (as
// in median-joining networks), the spanning anew over the new vertices is what gains. The
// heuristics that build a tree from one root at a time miss such exchanges: on median-joining
// networks a key vertex one step off its best place keeps the whole tree above the optimum.
//
// Each search of a move stops once its distance passes what is left of the removed cost, so a
// move costs a search around the gap it leaves, not one over the instance.

#include "Heap.h"
#include "MarkerSet.h"
#include "ReduceGraph.h"
#include "SlotView.h"
#include "TreeCompletion.h"

#include <cstdint>
#include <vector>

namespace tesmo {

class KeyPathSearch {
public:
  // Sized for the view's graph; run() reuses the buffers.
  explicit KeyPathSearch(const SlotView& view);

  // tree: count-prefixed slots of a tree of the view's graph that joins every terminal. The
  // tree is improved in place until no move improves it (it is re-spanned and pruned first).
  // Returns its weight afterwards; -1 (tree untouched) when the slots do not join the terminals.
  std::int64_t run(IntArray& tree);

  // Moves that improved the tree in the last run.
  int improvements() const { return improvements_; }

private:
  // Re-spans the tree over its own vertices and prunes it; false when it misses a terminal.
  bool respan(IntArray& tree);
  // Tree adjacency, key paths and their weights from tree_.
  void build();
  int otherEnd(int e, int v) const { return edgeTail_[e] == v ? edgeHead_[e] : edgeTail_[e]; }
  bool isKey(int v) const { return required_[v] != 0 || treeDegree_[v] != 2; }
  // Removes the given key paths (and the vertex center, 0 for none) and joins the parts again;
  // true when the tree became cheaper (then tree_ holds the new tree).
  bool tryMove(const int* paths, int pathCount, int center);
  // Joins the part set merged so far to the nearest unmerged part by a shortest path of at most
  // limit; returns its length, or -1 when there is none.
  std::int64_t joinNearestPart(std::int64_t limit);

  SlotView view_;
  int V_;
  std::int64_t weight_ = 0;
  int improvements_ = 0;

  IntArray tree_;                  // count-prefixed slots of the current tree
  IntArray required_;              // [v] 1 for terminals
  IntArray edgeTail_, edgeHead_;   // [e] ends of tree edge e (index into tree_)
  IntArray treeDegree_;            // [v] degree in the current tree
  IntArray adjStart_, adjEdge_;    // tree adjacency: edges of v at adjStart_[v] .. + degree
  MarkerSet treeVertex_;
  std::vector<int> treeVertices_;
  // Key paths: edges pathEdges_[pathStart_[p] .. pathStart_[p+1]-1], ends pathA_, pathB_.
  std::vector<int> pathStart_, pathEdges_, pathA_, pathB_;
  std::vector<std::int64_t> pathWeight_;
  IntArray pathOfEdge_;            // [e] key path of tree edge e

  // A move: removed edges, parts, joining paths.
  MarkerSet removedEdge_;
  MarkerSet labelled_;
  IntArray part_;                  // [v] part of a labelled vertex (0 for a freed one)
  std::vector<int> partVertices_;  // the parts' vertices, part p from partBegin_[p]
  std::vector<int> partBegin_;     // [p] 1..parts + 1
  std::vector<unsigned char> merged_;  // [part] joined to the first part already
  std::vector<int> stack_;
  std::vector<int> sources_;       // vertices of the merged parts and of the joining paths
  std::vector<int> joinSlots_;
  IntArray dist_, predSlot_;
  MarkerSet reached_, settled_;
  IndexedHeap heap_;
  std::vector<unsigned char> flagged_;
  IntArray candidate_;             // the tree of a move before it is spanned anew
  IntArray savedTree_;             // the tree before a move, kept until the move is taken
  TreeCompletion completion_;
};

// Letter K: improves R's stored tree and offers the better tree to setUpper (label "keyPath").
void keyPathSearch(ReduceGraph& R);

}  // namespace tesmo
