/*
 * Computes a vertex numbering from the graph's own structure and builds the renumbered copy. build
 * sizes the member arrays and gives each vertex a first colour from its kind and degree. It then
 * calls refine in rounds until the class count stops growing or reaches V. orderByColours, or
 * orderBySweep with sweepFrom, turns the final colour_ into the list oldNumber_. Its inverse
 * newNumber_ goes to renumberGraph together with oldArc_, which arcsBack later reads. The member
 * arrays are per-build state, so build must run before any accessor.
 */
#include "CanonicalNumbering.h"

#include <algorithm>
#include <numeric>

namespace tesmo {

void renumberGraph(const Graph& g, const IntArray& number, Graph& h, IntArray* oldArc) {
  const int V = g.V;
  const int arcCount = g.firstArc[V + 1] - 1;
  IntArray vertexOf(static_cast<std::size_t>(V) + 1, 0);
  // vertexOf inverts number: number[v] = w gives vertexOf[w] = v, so h is filled in increasing new
  // number.
  for (int v = 1; v <= V; ++v) vertexOf[number[v]] = v;
  if (oldArc) oldArc->assign(static_cast<std::size_t>(arcCount) + 1, 0);
  h = Graph();
  h.allocate(V, arcCount / 2, g.R);
  h.R = g.R;
  h.maxCost = g.maxCost;
  h.contractCost = g.contractCost;
  std::vector<int> arcs;
  int position = 1;
  for (int w = 1; w <= V; ++w) {
    const int v = vertexOf[w];
    h.firstArc[w] = position;
    arcs.clear();
    for (int a = g.firstArc[v]; a < g.firstArc[v] + g.degree[v]; ++a) arcs.push_back(a);
    // Sorting v's arcs by the new number of their head gives each group of h an order that does
    // not depend on g's arc order.
    std::sort(arcs.begin(), arcs.end(),
              [&](int a, int b) { return number[g.arcs[a].head] < number[g.arcs[b].head]; });
    for (int a : arcs) {
      h.arcs[position] = Arc{w, number[g.arcs[a].head], g.arcs[a].cost};
      if (oldArc) (*oldArc)[position] = a;
      ++position;
    }
    h.degree[w] = position - h.firstArc[w];
  }
  h.firstArc[V + 1] = position;
  for (int k = 1; k <= g.R; ++k) h.terminals[k] = number[g.terminals[k]];
  // The terminals are sorted so that their order, too, does not depend on g's terminal order.
  std::sort(h.terminals.begin() + 1, h.terminals.begin() + g.R + 1);
}

int CanonicalNumbering::refine(const Graph& g) {
  const int V = g.V;
  for (int v = 1; v <= V; ++v) {
    const int first = g.firstArc[v], end = first + g.degree[v];
    // Each arc pairs its cost with its head's current colour; sorting inside the tail's range
    // makes a vertex's entries a comparable multiset.
    for (int a = first; a < end; ++a) entries_[a] = {g.arcs[a].cost, colour_[g.arcs[a].head]};
    std::sort(entries_.begin() + first, entries_.begin() + end);
  }
  auto less = [this, &g](int x, int y) {
    if (colour_[x] != colour_[y]) return colour_[x] < colour_[y];
    // Equal colours imply equal degrees (the first colours hold the degree).
    const auto bx = entries_.begin() + g.firstArc[x], by = entries_.begin() + g.firstArc[y];
    return std::lexicographical_compare(bx, bx + g.degree[x], by, by + g.degree[y]);
  };
  std::iota(byRank_.begin() + 1, byRank_.begin() + V + 1, 1);
  std::sort(byRank_.begin() + 1, byRank_.begin() + V + 1, less);
  int rank = 0;
  for (int k = 1; k <= V; ++k) {
    // Vertices sorted by (colour, entry list) get dense ranks from 1, and the rank grows only
    // where a vertex is strictly greater than the one before, so equal signatures share a rank.
    // The old colour is compared first, so classes can split but never merge.
    if (k == 1 || less(byRank_[k - 1], byRank_[k])) ++rank;
    nextColour_[byRank_[k]] = rank;
  }
  // The new ranks become colour_ for the next round; nextColour_ keeps the old values until it is
  // overwritten.
  std::swap(colour_, nextColour_);
  return rank;
}

void CanonicalNumbering::orderByColours(int V) {
  std::iota(oldNumber_.begin() + 1, oldNumber_.begin() + V + 1, 1);
  std::sort(oldNumber_.begin() + 1, oldNumber_.begin() + V + 1, [this](int x, int y) {
    // Vertices with equal colours, which refinement could not tell apart, keep their input order.
    return colour_[x] != colour_[y] ? colour_[x] < colour_[y] : x < y;
  });
}

int CanonicalNumbering::sweepFrom(const Graph& g, int start, int stamp) {
  int head = 0, tail = 0;
  queue_[tail++] = start;
  // A vertex is marked when it is enqueued, so vertices popped later skip it.
  mark_[start] = stamp;
  while (head < tail) {
    const int v = queue_[head++];
    heads_.clear();
    for (int a = g.firstArc[v]; a < g.firstArc[v] + g.degree[v]; ++a)
      if (mark_[g.arcs[a].head] != stamp) heads_.push_back(a);
    // Unmarked neighbours are enqueued by arc cost, then by colour, and finally by input number.
    std::sort(heads_.begin(), heads_.end(), [this, &g](int a, int b) {
      const Arc &x = g.arcs[a], &y = g.arcs[b];
      if (x.cost != y.cost) return x.cost < y.cost;
      if (colour_[x.head] != colour_[y.head]) return colour_[x.head] < colour_[y.head];
      return x.head < y.head;
    });
    for (int a : heads_) {
      mark_[g.arcs[a].head] = stamp;
      queue_[tail++] = g.arcs[a].head;
    }
  }
  return tail;
}

void CanonicalNumbering::orderBySweep(const Graph& g) {
  const int V = g.V;
  // byRank_ holds the vertices by colour (ties by input number): the starts of the components.
  std::iota(byRank_.begin() + 1, byRank_.begin() + V + 1, 1);
  std::sort(byRank_.begin() + 1, byRank_.begin() + V + 1, [this](int x, int y) {
    return colour_[x] != colour_[y] ? colour_[x] < colour_[y] : x < y;
  });
  // nextColour_ is not needed after refinement and serves as the per-vertex done flag; colour_
  // holds the final colours.
  IntArray& done = nextColour_;
  std::fill(done.begin(), done.end(), 0);
  // Stamps start at 1, so 0 in mark_ means not reached by any sweep.
  std::fill(mark_.begin(), mark_.end(), 0);
  int numbered = 0, stamp = 0;
  for (int k = 1; k <= V; ++k) {
    if (done[byRank_[k]]) continue;
    // A vertex not yet done starts a sweep over its component. queue_ is copied out before the
    // next sweep overwrites it, so components are numbered in the colour order of their first
    // vertex.
    const int count = sweepFrom(g, byRank_[k], ++stamp);
    for (int i = 0; i < count; ++i) {
      oldNumber_[++numbered] = queue_[i];
      done[queue_[i]] = 1;
    }
  }
}

void CanonicalNumbering::build(const Graph& g, Graph& h, Order order, int maxRounds) {
  const int V = g.V;
  const int arcCount = g.firstArc[V + 1] - 1;
  const std::size_t vertices = static_cast<std::size_t>(V) + 1;
  colour_.assign(vertices, 0);
  nextColour_.assign(vertices, 0);
  byRank_.assign(vertices, 0);
  newNumber_.assign(vertices, 0);
  oldNumber_.assign(vertices, 0);
  queue_.assign(vertices, 0);
  mark_.assign(vertices, 0);
  entries_.assign(static_cast<std::size_t>(arcCount) + 1, {0, 0});

  // First colours: terminals before the other vertices, then by degree.
  for (int k = 1; k <= g.R; ++k) colour_[g.terminals[k]] = 1;
  // Terminals get their degree and other vertices V+1 plus their degree, so terminals rank first
  // while degrees stay at most V. Example with V=5: a terminal of degree 2 gets 2, and a
  // non-terminal of degree 2 gets 8.
  for (int v = 1; v <= V; ++v) colour_[v] = (colour_[v] ? 0 : V + 1) + g.degree[v];
  classes_ = 0;
  for (int round = 0; round <= maxRounds; ++round) {
    // Round 0 turns the first colours into ranks; later rounds refine.
    const int before = classes_;
    classes_ = refine(g);
    // Round 0 always runs and turns the first colours into ranks. A later round ends the loop when
    // it split no class or every vertex is alone, so refine runs at most maxRounds+1 times.
    if (round > 0 && (classes_ == before || classes_ == V)) break;
  }

  if (order == Order::sweep)
    orderBySweep(g);
  else
    orderByColours(V);
  // newNumber_ is the inverse of oldNumber_.
  for (int w = 1; w <= V; ++w) newNumber_[oldNumber_[w]] = w;

  renumberGraph(g, newNumber_, h, &oldArc_);
}

void CanonicalNumbering::arcsBack(IntArray& list) const {
  // An empty list counts as zero entries and is left as it is.
  const int count = list.empty() ? 0 : list[0];
  for (int i = 1; i <= count; ++i) list[i] = oldArc_[list[i]];
}

}  // namespace tesmo
