/*
 * Builds small grouped graphs from edge lists for the solver tests, and derives from a ReduceGraph
 * the count-prefixed slot lists and Steiner trees the tests pass around. makeGraph is the single
 * way a graph is made here; shuffledCopy renumbers and reorders an instance and rebuilds it
 * through makeGraph. Every list returned holds its count at index 0, followed by 1-based slots
 * that match the 1-based arcs, vertices and terminals of the graphs. mstPruneTree and randomTree
 * both take a spanning forest by union-find and then strip non-required leaves until none is left;
 * storeSimpleTree hands the first one to setUpper.
 */
#include "InstanceBuilders.h"

#include "UnionFind.h"

#include <algorithm>
#include <numeric>

namespace tesmotest {

tesmo::Graph makeGraph(int V, const std::vector<Edge>& edges, const std::vector<int>& terminals) {
  tesmo::Graph g;
  g.allocate(V, static_cast<int>(edges.size()), static_cast<int>(terminals.size()));
  int k = 0;
  // Edges are numbered 1, 2, ... in list order, so the k-th listed edge becomes edge k; the
  // adjacency is built only after every edge and terminal is in place.
  for (const auto& [u, v, c] : edges) g.setEdge(++k, u, v, c);
  g.R = static_cast<int>(terminals.size());
  for (std::size_t i = 0; i < terminals.size(); ++i) g.terminals[i + 1] = terminals[i];
  g.buildAdjacency();
  return g;
}

tesmo::Graph shuffledCopy(const tesmo::Graph& g, std::mt19937& rng, tesmo::IntArray& number) {
  // Only indices 1..V are shuffled and number[0] stays 0; e.g. V = 3 may give number = {0, 2, 3,
  // 1}.
  number.assign(static_cast<std::size_t>(g.V) + 1, 0);
  std::iota(number.begin(), number.end(), 0);
  std::shuffle(number.begin() + 1, number.end(), rng);
  std::vector<Edge> edges;
  // Each edge is stored as two arcs; taking only the one with tail < head copies each edge once.
  for (int a = 1; a <= 2 * g.E; ++a)
    if (g.arcs[a].tail < g.arcs[a].head)
      edges.push_back({number[g.arcs[a].tail], number[g.arcs[a].head], g.arcs[a].cost});
  std::shuffle(edges.begin(), edges.end(), rng);
  std::vector<int> terminals;
  for (int k = 1; k <= g.R; ++k) terminals.push_back(number[g.terminals[k]]);
  return makeGraph(g.V, edges, terminals);
}

int slotOf(const tesmo::ReduceGraph& R, int u, int v) {
  // A result of 0 can mean "none" because slots are numbered from 1.
  for (int s = R.firstArc[u]; s < R.firstArc[u] + R.degree[u]; ++s)
    if (!R.delE[s] && R.arcs[s].head == v) return s;
  return 0;
}

tesmo::IntArray slotList(const tesmo::ReduceGraph& R, std::span<const std::pair<int, int>> edges) {
  // Index 0 is reserved for the count, which is written once all slots are in; an edge that is not
  // found adds a 0 entry instead of being skipped.
  tesmo::IntArray list(1, 0);
  for (const auto& [u, v] : edges) list.push_back(slotOf(R, u, v));
  list[0] = static_cast<int>(list.size()) - 1;
  return list;
}

tesmo::IntArray slotList(const tesmo::ReduceGraph& R, std::initializer_list<std::pair<int, int>> edges) {
  return slotList(R, std::span<const std::pair<int, int>>(edges.begin(), edges.size()));
}

tesmo::IntArray intList(std::initializer_list<int> entries) {
  // The count comes first, so intList({7}) gives {1, 7}.
  tesmo::IntArray list(1, static_cast<int>(entries.size()));
  list.insert(list.end(), entries.begin(), entries.end());
  return list;
}

std::vector<int> liveEdgeSlots(const tesmo::ReduceGraph& R) {
  std::vector<int> slots;
  for (int v = 1; v <= R.V; ++v)
    for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s))
      if (R.arcs[s].tail < R.arcs[s].head) slots.push_back(s);
  return slots;
}

tesmo::IntArray mstPruneTree(const tesmo::ReduceGraph& R) {
  std::vector<int> slots;
  for (int s = 1; s <= 2 * R.E; ++s)
    if (!R.delE[s] && s < R.partner[s]) slots.push_back(s);
  // A stable sort keeps slot order among equal costs, so the same instance always yields the same
  // tree.
  std::stable_sort(slots.begin(), slots.end(),
                   [&R](int a, int b) { return R.arcs[a].cost < R.arcs[b].cost; });
  tesmo::UnionFind sets(R.V);
  std::vector<int> kept;
  std::vector<int> degree(static_cast<std::size_t>(R.V) + 1, 0);
  for (int s : slots) {
    // join fails when both ends are already connected, and taking that edge would close a cycle.
    if (!sets.join(R.arcs[s].tail, R.arcs[s].head)) continue;
    kept.push_back(s);
    ++degree[R.arcs[s].tail];
    ++degree[R.arcs[s].head];
  }
  // Degrees drop inside a pass, so several leaves can go in one pass, and passes repeat until none
  // removes an edge. E.g. with only vertex 1 required and edges 1-2 then 2-3, pass one drops 2-3,
  // pass two drops 1-2, and the tree is empty.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<int> next;
    for (int s : kept) {
      const int t = R.arcs[s].tail;
      const int h = R.arcs[s].head;
      if ((degree[t] == 1 && R.isReq[t] == 0) || (degree[h] == 1 && R.isReq[h] == 0)) {
        --degree[t];
        --degree[h];
        changed = true;
      } else {
        next.push_back(s);
      }
    }
    kept.swap(next);
  }
  tesmo::IntArray list(1, static_cast<int>(kept.size()));
  list.insert(list.end(), kept.begin(), kept.end());
  return list;
}

void storeSimpleTree(tesmo::ReduceGraph& R) {
  tesmo::IntArray tree = mstPruneTree(R);
  R.setUpper(tree, "MST", 0);
}

tesmo::IntArray randomTree(const tesmo::ReduceGraph& R, std::mt19937& rng) {
  std::vector<int> edges = liveEdgeSlots(R);
  std::shuffle(edges.begin(), edges.end(), rng);
  tesmo::UnionFind sets;
  sets.reset(R.V);
  std::vector<int> kept;
  for (int s : edges)
    if (sets.join(R.arcs[s].tail, R.arcs[s].head)) kept.push_back(s);
  // Each pass recounts degrees, removes at most one leaf edge and then starts over, until a pass
  // finds none.
  for (bool stripped = true; stripped;) {
    stripped = false;
    std::vector<int> degree(R.V + 1, 0);
    for (int s : kept) ++degree[R.arcs[s].tail], ++degree[R.arcs[s].head];
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const tesmo::Arc& a = R.arcs[kept[i]];
      // An edge goes when either end is a non-required vertex of degree 1; an edge between two
      // required leaves stays.
      const int leaf = degree[a.tail] == 1 && !R.isReq[a.tail] ? a.tail : degree[a.head] == 1 && !R.isReq[a.head] ? a.head : 0;
      if (leaf == 0) continue;
      kept.erase(kept.begin() + static_cast<long>(i));
      stripped = true;
      break;
    }
  }
  tesmo::IntArray tree(1, 0);
  for (int s : kept) tree.push_back(s);
  tree[0] = static_cast<int>(kept.size());
  return tree;
}

}  // namespace tesmotest
