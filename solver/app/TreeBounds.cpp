#include "TreeBounds.h"

#include "UnionFind.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace tesmo {

namespace {

// Far above every real path or tree (at most V links below 2^31 each), far below the overflow
// of a sum of two.
constexpr std::int64_t unreached = std::int64_t{1} << 62;

using DistanceEntry = std::pair<std::int64_t, int>;

// Shortest distances from every vertex whose distance is set (below unreached); improved(v, w, a)
// is told when arc a from v shortens the distance of w. The heap is the caller's, kept for reuse.
template <class Improved>
void spreadDistances(const Graph& g, std::int64_t* dist, std::vector<DistanceEntry>& heap, Improved improved) {
  heap.clear();
  for (int v = 1; v <= g.V; ++v)
    if (dist[v] < unreached) heap.emplace_back(dist[v], v);
  std::make_heap(heap.begin(), heap.end(), std::greater<>());
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    const auto [d, v] = heap.back();
    heap.pop_back();
    if (d != dist[v]) continue;
    for (int a = g.firstArc[v]; a < g.firstArc[v] + g.degree[v]; ++a) {
      const int w = g.arcs[a].head;
      const std::int64_t length = d + g.arcs[a].cost;
      if (length >= dist[w]) continue;
      dist[w] = length;
      improved(v, w, a);
      heap.emplace_back(length, w);
      std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
  }
}

}  // namespace

TreeBounds shortestTreeBounds(const Graph& g) {
  TreeBounds bounds;
  if (g.R <= 1) {
    bounds.upper = 0;
    return bounds;
  }
  const std::size_t n = static_cast<std::size_t>(g.V) + 1;
  // Nearest terminal of every vertex (its region), the distance to it and the arc that reaches it.
  std::vector<std::int64_t> dist(n, unreached);
  std::vector<int> base(n, 0), via(n, 0);
  for (int k = 1; k <= g.R; ++k) {
    const int t = g.terminals[k];
    if (dist[t] == 0) continue;
    dist[t] = 0;
    base[t] = k;
  }
  std::vector<DistanceEntry> heap;
  spreadDistances(g, dist.data(), heap, [&](int v, int w, int a) {
    base[w] = base[v];
    via[w] = a;
  });
  // Links between regions, the shortest first, join the regions into one tree (Kruskal).
  std::vector<std::tuple<std::int64_t, int>> links;
  for (int a = 1; a <= 2 * g.E; ++a) {
    const Arc& arc = g.arcs[a];
    if (arc.tail >= arc.head || dist[arc.tail] == unreached || dist[arc.head] == unreached) continue;
    if (base[arc.tail] != base[arc.head]) links.emplace_back(dist[arc.tail] + arc.cost + dist[arc.head], a);
  }
  std::sort(links.begin(), links.end());
  UnionFind regions(g.R);
  std::vector<char> inTree(static_cast<std::size_t>(2) * g.E + 1, 0);
  // Only compared with the solver's infinity: capped long before 64 bits could overflow.
  constexpr std::int64_t spanningCap = std::int64_t{1} << 60;
  std::int64_t spanning = 0;
  int joined = 1;
  for (const auto& [length, a] : links) {
    if (!regions.join(base[g.arcs[a].tail], base[g.arcs[a].head])) continue;
    spanning = std::min(spanning + length, spanningCap);
    ++joined;
    inTree[a] = 1;
    // The paths from both ends back to their terminals; the regions' shortest-path trees and the
    // links between them form a tree.
    for (int v : {g.arcs[a].tail, g.arcs[a].head})
      for (; via[v] != 0 && !inTree[via[v]]; v = g.arcs[via[v]].tail) inTree[via[v]] = 1;
  }
  if (joined < g.R) return bounds;  // some terminal cannot be reached
  // Cut off the non-terminal leaves.
  std::vector<int> treeDegree(n, 0);
  std::vector<std::vector<int>> treeArcs(n);
  for (int a = 1; a <= 2 * g.E; ++a) {
    if (!inTree[a]) continue;
    for (int v : {g.arcs[a].tail, g.arcs[a].head}) {
      ++treeDegree[v];
      treeArcs[v].push_back(a);
    }
  }
  std::vector<char> required(n, 0), cut(static_cast<std::size_t>(2) * g.E + 1, 0);
  for (int k = 1; k <= g.R; ++k) required[g.terminals[k]] = 1;
  std::vector<int> leaves;
  for (int v = 1; v <= g.V; ++v)
    if (treeDegree[v] == 1 && !required[v]) leaves.push_back(v);
  while (!leaves.empty()) {
    const int v = leaves.back();
    leaves.pop_back();
    for (int a : treeArcs[v]) {
      if (cut[a]) continue;
      cut[a] = 1;
      const int w = g.arcs[a].tail == v ? g.arcs[a].head : g.arcs[a].tail;
      if (--treeDegree[w] == 1 && !required[w]) leaves.push_back(w);
    }
    treeDegree[v] = 0;
  }
  std::int64_t tree = 0;
  for (int a = 1; a <= 2 * g.E; ++a)
    if (inTree[a] && !cut[a]) tree += g.arcs[a].cost;
  bounds.upper = tree;
  // spanning <= 2 (1 - 1/R) x optimum, rounded up.
  const std::int64_t r = g.R;
  bounds.lower = (spanning / (2 * (r - 1))) * r + ((spanning % (2 * (r - 1))) * r + 2 * (r - 1) - 1) / (2 * (r - 1));
  return bounds;
}

}  // namespace tesmo
