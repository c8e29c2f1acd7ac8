#pragma once
// Every edge that lies in some optimal tree, and optimal trees that cover them all. One exact
// solve gives the optimum and a first tree; the reduced costs of dual ascents then rule out the
// edges that no tree of that value can use, and trees that differ from a found one in one key
// path (a path of the same cost between the two parts the path leaves) are optimal too and need
// no search. Each edge still unknown takes an exact solve (shared by a group of edges, those
// nearest to being ruled out first): with all costs multiplied by a scale >= 2 and the
// tested edges made cheaper by a share of the costs' common step, the perturbed optimum stays
// the optimum exactly when no optimal tree uses them; a tree below it is an optimal tree through
// some of them, or a dearer one through several, which splits the group. A zero-cost edge cannot
// be made cheaper; it is tested by forcing it in (its ends required), which keeps its cost at 0.
// Edges of any optimal tree found on the way need no test of their own. Edges in no optimal tree
// are deleted, so the instance is afterwards the network of all optimal trees.
//
// With option pruneEquivalent the degree reductions run before the tests and after the
// deletions, and the enumeration starts again when they remove a vertex. They keep one of two
// equally short alternatives (a path through a median vector of degree 2 beside a link of the
// same length) and drop zero-cost links to leaves, so the network is then the union of the
// optimal trees up to such equivalent alternatives.

#include "Branching.h"
#include "CanonicalNumbering.h"
#include "Graph.h"
#include "Heap.h"
#include "ReduceGraph.h"
#include "SolutionHash.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tesmo {

class OptimalTreeEnumeration {
public:
  // graph: the graph read from the file (the trees are stored in its arc numbers); R: the
  // instance built from it, edited in place. On return R's lowerValue and upperValue hold the
  // optimal value in the input costs.
  void enumerate(Graph& graph, ReduceGraph& R);

  int count = 0;      // trees stored
  IntArray store;     // tree s: 0-terminated arc list of graph from store[starts[s]]
  IntArray starts;    // [0..count]
  std::int64_t optimalValue = 0;
  // The time limit (option R-maxSec) ended the enumeration before the network was complete: R is
  // left as it was then, and the trees stored are those found before. When the first search was
  // cut short, optimumProven is false and the one tree stored is the best it found (or one from
  // the upper-bound heuristic), of value optimalValue, no tree costing less than provenLower.
  bool timedOut = false;
  bool optimumProven = true;
  std::int64_t provenLower = 0;

  // Shared with the file-writing variant of the enumeration.
  // The factor all costs are multiplied by: maxint / (2 x the larger of `upper` and the dearest
  // live link), at least 2 and at most maxScale (maxScale when both are 0). `upper` bounds the
  // values the enumeration compares: the optimum (contracted cost included) or any tree's value
  // above it. Ends the run when even the factor 2 could lift them to maxint.
  static int chooseScale(const ReduceGraph& R, std::int64_t upper);
  // Without a known optimum: bounded by every live link and the contracted cost together.
  static int chooseScale(const ReduceGraph& R);
  static constexpr int maxScale = 1000;
  // Multiplies (up) or divides every slot cost, maxCost and contractCost by scale; scaled up, a
  // deleted slot stops at maxint.
  static void scaleCosts(ReduceGraph& R, int scale, bool up);
  // The largest divisor of step (the costs' common step) that is at most `most` (at least 1).
  static std::int64_t commonDivisorDiscount(std::int64_t step, std::int64_t most);
  // Deletes every live edge whose smaller slot is marked negative, then compacts the slots; the
  // marks move with their slots.
  static void deleteMarkedEdges(ReduceGraph& R, IntArray& mark);

private:
  // One pass; true when the deletions removed a vertex (the caller starts again).
  bool pass(Graph& graph, ReduceGraph& R);
  // The optimum and a first optimal tree (solutionList, R's slots). While R is the graph as read,
  // the search runs on a copy in the numbering of the instance's own (option canonicalOrder, as
  // program 2's search): its ties are broken by vertex number, and in the numbering of the file
  // ovomucoid at one mutation took four times longer. The copy is kept for the dual ascents of
  // ruleOutByReducedCosts; the later searches keep R's numbering, in which ringe at one mutation
  // needs half as many of them.
  std::int64_t solveFirst(Graph& graph, ReduceGraph& R);
  // R's live slot of the same ends and cost as the copy's slot c, not one marked in taken (0
  // when none).
  int slotOfCopy(const ReduceGraph& R, int c, const std::vector<char>* taken = nullptr) const;
  std::int64_t solveForced(ReduceGraph& R, int slot);
  static void putEdgeIntoTree(const ReduceGraph& R, int slot);
  static void requireProven(const ReduceGraph& R, std::int64_t value);
  // Before a search: true (and timedOut set) when the time limit has passed, so that the
  // enumeration ends with the trees it holds.
  bool outOfTime();
  // After a search of the given value: true (and timedOut set) when the time limit cut it short,
  // so that its value proves nothing.
  bool cutShort(const ReduceGraph& R, std::int64_t value);
  // The end of a pass the time limit cut short (costs divided by scale again); false.
  bool endCutShort(ReduceGraph& R, int scale);
  static void setMark(const ReduceGraph& R, IntArray& mark, int s, int value);
  // Marks -1 the unknown live edges that the reduced costs of dual ascents from a few roots
  // (option enumerationRoots, 0: none) prove to lie in no tree of value optimum (R's costs,
  // contractCost included); returns their number.
  // On R, and on the copy of the first search while it is kept (then released).
  int ruleOutByReducedCosts(ReduceGraph& R, std::int64_t optimum, IntArray& mark);
  int ruleOutIn(ReduceGraph& R, std::int64_t optimum, IntArray& mark);
  // slotOfIdentity_ for R's live edges (their smaller slot).
  void indexSlots(const ReduceGraph& R);
  // Varies the optimal tree in solutionList (R's slots) and every tree found so: a key path (its
  // inner vertices non-required, of tree degree 2) removed leaves two parts, and a path of the
  // same cost between them gives another optimal tree. For each such tree through an unmarked
  // link of positive cost, onTree is called with the tree in solutionList. Returns their number.
  template <class OnTree>
  int exchangeKeyPaths(const ReduceGraph& R, const IntArray& mark, OnTree&& onTree);
  // The steps of the exchange: per-vertex buffers and the slots cheapest first; one tree's
  // incidences and its depth-first numbering; one key path walked and placed; the paths of its
  // cost between the parts it leaves.
  void prepareExchange(const ReduceGraph& R);
  int otherTreeEnd(const ReduceGraph& R, int k, int v) const;
  bool isKeyVertex(const ReduceGraph& R, int v) const;
  std::int64_t loadTree(const ReduceGraph& R, int n);
  void numberTree(const ReduceGraph& R, int n);
  int walkKeyPath(const ReduceGraph& R, int a, int first, std::int64_t& pathCost);
  void placeKeyPath(const ReduceGraph& R, int a, int b);
  template <class OnTree>
  int replaceKeyPath(const ReduceGraph& R, const IntArray& mark, int n, std::int64_t pathCost,
                     std::int64_t treeCost, OnTree& onTree);
  // The steps of a pass, in order, and what they share.
  void startPass(const Graph& graph, const ReduceGraph& R);
  void keepKnownTree(const ReduceGraph& R);
  void recordTree(const Graph& graph, ReduceGraph& R);
  void markTree(const ReduceGraph& R);
  void varyKnownTree(const Graph& graph, ReduceGraph& R);
  std::int64_t solveAndRuleOut(Graph& graph, ReduceGraph& R);
  void ruleOutDearLinks(ReduceGraph& R, std::int64_t optimum);
  void numberSteps(const ReduceGraph& R);
  void logStep(const ReduceGraph& R, int i, std::int64_t value) const;
  void testZeroCostLinks(Graph& graph, ReduceGraph& R, std::int64_t optimum);
  // The links of positive cost tested in groups (see the source for the sizes and the discount).
  void testInGroups(Graph& graph, ReduceGraph& R, std::int64_t optimum, int scale);
  void planGroups(const ReduceGraph& R, int scale);
  std::int64_t slackClass(int id) const;
  bool fillGroup();
  void changeGroupCosts(ReduceGraph& R, std::int64_t by);
  static std::int64_t treeCost(const ReduceGraph& R);
  std::int64_t searchGroup(ReduceGraph& R, std::int64_t optimum);
  void requeueSegment(const std::vector<int>& ids);
  void retryInHalves(const ReduceGraph& R);
  void afterRuledOut(ReduceGraph& R);
  void splitByDearerTree(const ReduceGraph& R);
  void splitSharingTree(const ReduceGraph& R);
  void afterOptimalTree(const Graph& graph, ReduceGraph& R);
  bool finishPass(ReduceGraph& R, int scale, bool pruneEquivalent);
  // Distances of at most limit from the tree vertices of side `from` (1 or 2), through vertices
  // outside both sides; vertices of the other side are reached but not passed. Side 2 is
  // searched after side 1 and only through what side 1 reached within the limit. The vertices
  // reached are listed in reached_[from], the sources first.
  void sideDistances(const ReduceGraph& R, int from, std::int64_t limit);
  // Side of a vertex for the key path at hand: 1 or 2 for the two parts of the tree it leaves,
  // 0 for the path's inner vertices and for vertices off the tree.
  int sideOf(int v) const;

  // One pass: per slot 0 not known, 1 in an optimal tree, -1 in none (the same in both slots
  // of an edge, so that it moves with them when the slots are compacted); the stored trees'
  // hash and the next free place in store; the value of the last tree recorded (input costs);
  // links known in an optimal tree, trees found by exchange, and option enumerationExchange.
  IntArray mark_;
  SolutionHash hash_;
  int nextFree_ = 1;
  std::int64_t value_ = 0;
  int inSolCount_ = 0;
  int exchanged_ = 0;
  bool exchange_ = true;
  // The group tests: the queue of edge identities, walked from head_; the group at hand (slots),
  // its links outside a dearer tree (identities), and where its segment of the queue starts; the
  // groups' sizes (the first, the largest now, the limit of the next); the node count above
  // which a search counts as slow and the budget that ends one; the discount and the costs'
  // common step; the links' classes of reduced-cost bounds and the class at hand.
  std::vector<int> queue_, group_, others_;
  std::size_t head_ = 0, groupStart_ = 0;
  std::size_t firstGroup_ = 0, largestGroup_ = 0, groupLimit_ = 0;
  int quickNodes_ = 0, nodeBudget_ = 0;
  std::int64_t discount_ = 1, baseStep_ = 0;
  bool bySlack_ = false;
  std::int64_t classWidth_ = 1, currentClass_ = 0;
  Branching search_;  // one working copy for every step
  std::optional<ReduceGraph> copy_;  // the first search's instance in its own numbering
  CanonicalNumbering numbering_;
  IntArray knownTree_;  // an optimal tree found so far, as edge identities (count first)
  IntArray offered_;    // its slots handed to setUpper, which may reorder them
  IntArray reducedCosts_;   // of one ascent, before the distances overwrite them
  IntArray slotOfIdentity_;  // [0..IDmax] the live slot of an edge
  std::vector<char> inDearerTree_;  // per slot: in a tree below the optimum that is not optimal
  std::vector<char> waited_;        // [0..IDmax] moved to the end of the queue by such a tree
  std::vector<int> splitFirst_, splitSecond_;  // the halves of a group split by such a tree
  IntArray stepOfIdentity_;  // [0..IDmax] the step number of an edge in the log
  // [0..IDmax] the best reduced-cost bound of a link not ruled out, less the gap (<= 0)
  std::vector<std::int64_t> slackOfIdentity_;

  // Key-path exchange: the trees still to vary (slot lists, count first, one after the other),
  // the tree's vertices and links, and per side the distances, their predecessor slots and stamps.
  std::vector<int> pendingTrees_;
  IntArray tree_, walked_, treeFirst_, treeLinks_, treeDegree_, onPath_, pathLinks_, walk_;
  // The tree rooted at a key vertex: per vertex its depth-first number (enter_) and the number
  // after its subtree (leave_), stamped per tree; treeOrder_ the vertices by number. For the key
  // path at hand: its lower end, the path's vertex below its upper end, and the side (1 or 2)
  // of the part below it.
  IntArray treeStamp_, enter_, leave_, treeOrder_;
  int treeStampNow_ = 0;
  int treeVertexCount_ = 0;
  int bottom_ = 0, belowTop_ = 0, bottomSide_ = 1;
  IntArray distance_[3], predecessor_[3], reachedStamp_[3], reached_[3];
  IntArray sortedStart_, sortedSlots_;  // per vertex its live slots, cheapest first
  int stamp_ = 0;
  int sideStamp_[3] = {0, 0, 0};
  int sourceCount_[3] = {0, 0, 0};  // the sources come first in reached_
  std::optional<IndexedHeap> heaps_[3];
};

// Fills count, store and starts as described above; the caller owns them.
void enumerateOptimalTrees(int& count, IntArray& store, IntArray& starts, Graph& graph,
                           ReduceGraph& R);

// The network of all optimal trees of graph and the trees stored, all as arcs of graph.
struct OptimalNetwork {
  IntArray network;  // count-prefixed, merged and contracted links expanded
  int links = 0;     // links of the network before that, a merged path counted once
  int count = 0;     // trees stored, 0-terminated arc lists from store[starts[t]]
  IntArray store, starts;
  std::int64_t value = 0;  // the optimum (R's upperValue, as the program reports it)
  std::int64_t lowerValue = 0;
  // The time limit ended the enumeration: no network is given (network empty), and the trees
  // stored are optimal when optimumProven is set, else the one best tree found, of cost value,
  // no tree costing less than lowerValue.
  bool timedOut = false;
  bool optimumProven = true;
};

// The enumeration as the programs run it on graph (currentGraph).
OptimalNetwork enumerateOptimalNetwork(Graph& graph);

}  // namespace tesmo
