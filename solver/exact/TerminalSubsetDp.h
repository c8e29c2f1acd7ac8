#pragma once
// Exact solution of an instance with few terminals by dynamic programming over the subsets of
// its terminals: for every subset S of the terminals other than the first and every vertex v,
// the cheapest tree joining S and v, built from two trees at v (a split of S) and then carried
// along shortest paths. The work grows with 3^(terminals - 1) times the vertices and does not
// depend on how far apart the bounds are, which is what dense symmetric graphs with few
// terminals need (their lower bounds stay far below the optimum).
//
// The object keeps its tables from one instance to the next.

#include "ReduceGraph.h"
#include "UnionFind.h"

#include <cstdint>
#include <vector>

namespace tesmo {

class TerminalSubsetDp {
public:
  // Estimated steps of a run on R (3^(k-1) per vertex for k distinct terminals plus the
  // shortest-path passes), or -1 when R's tables would pass maxEntries or a live cost is
  // negative.
  static std::int64_t work(const ReduceGraph& R);
  // Largest terminal count the tables take: their size doubles with every terminal.
  static constexpr int maxTerminals = 24;
  // Largest table (subsets times vertices); two tables of 8-byte entries are kept.
  static constexpr std::int64_t maxEntries = std::int64_t{1} << 22;

  // The optimal tree of R as a count-prefixed list of its slots (one per edge) and its value
  // with R's contractCost; maxint and an empty list when the terminals are not connected.
  // R must be one that work() accepts.
  std::int64_t run(const ReduceGraph& R, IntArray& slots);

private:
  void load(const ReduceGraph& R);
  // Carries the labels of subset row `row` along the edges (Dijkstra from every labelled vertex).
  void spread(std::size_t row);
  void collectTree(std::size_t full, int root);

  // The live graph in compact numbers, adjacency by vertex.
  std::vector<int> compact_;        // [0..V] compact number, -1 without live edges
  std::vector<int> vertexOf_;       // compact number -> vertex of R
  std::vector<int> adjacencyStart_; // [0..n] start of each vertex's arcs
  std::vector<int> adjacencyTail_;  // tail of each arc
  std::vector<int> adjacencyHead_;  // head of each arc
  std::vector<int> adjacencyCost_;
  std::vector<int> adjacencySlot_;  // slot of R
  std::vector<int> terminals_;      // compact numbers of the distinct terminals
  int n_ = 0;

  std::vector<std::int64_t> cost_;  // [subset * n + v]
  std::vector<std::int64_t> back_;  // > 0: arc index + 1 into v; < 0: -(split part); 0: start
  std::vector<std::pair<std::int64_t, int>> heap_;
  std::vector<char> settled_;
  std::vector<std::pair<std::size_t, int>> stack_;
  std::vector<int> treeArcs_;
  std::vector<int> kept_;           // arcs of the spanning forest of the union
  std::vector<char> alive_;         // per kept arc, false once stripped
  std::vector<int> degree_;
  UnionFind sets_;
};

}  // namespace tesmo
