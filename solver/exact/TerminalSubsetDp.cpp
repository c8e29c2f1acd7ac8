/*
 * Solves the instance exactly by dynamic programming over subsets of its distinct terminals.
 * work() lets a caller turn down instances whose tables would be too large. run() compacts the
 * live graph with load(), gives each single terminal its own row and spreads it with Dijkstra,
 * then fills larger subsets in increasing order by joining split pairs at each vertex and
 * spreading again. collectTree() follows the back entries from the full row at the root terminal.
 * The union of arcs it finds is then cut to a forest without non-terminal leaves. The vectors
 * settled_ and degree_ are reused as scratch in several steps, so each step resets them before
 * use.
 */
#include "TerminalSubsetDp.h"

#include "Check.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace tesmo {

namespace {

// A quarter of the maximum, so adding two unreached entries, or one plus an arc cost, cannot
// overflow.
constexpr std::int64_t unreached = std::numeric_limits<std::int64_t>::max() / 4;

// A terminal listed twice is counted once; seen is left marking every terminal vertex.
int distinctTerminals(const ReduceGraph& R, std::vector<char>& seen) {
  seen.assign(static_cast<std::size_t>(R.V) + 1, 0);
  int count = 0;
  for (int k = 1; k <= R.R; ++k)
    if (!seen[R.terminals[k]]) {
      seen[R.terminals[k]] = 1;
      ++count;
    }
  return count;
}

}  // namespace

std::int64_t TerminalSubsetDp::work(const ReduceGraph& R) {
  std::vector<char> seen;
  const int k = distinctTerminals(R, seen);
  if (k > maxTerminals) return -1;
  // The shortest paths need costs of no sign.
  for (int s = 1; s <= 2 * R.E; ++s)
    if (!R.delE[s] && R.arcs[s].cost < 0) return -1;
  std::int64_t vertices = 0;
  for (int v = 1; v <= R.V; ++v)
    if (R.hasLiveSlot(v) || R.isReq[v] != 0) ++vertices;
  // 2^(k-1) rows, since the first terminal is never a row bit; k = 0 still gives one row.
  const std::int64_t rows = std::int64_t{1} << std::max(k - 1, 0);
  if (rows * vertices > maxEntries) return -1;
  std::int64_t splits = 1;
  // 3^(k-1) counts the pairs of a subset and its part across all subsets; for k = 4 it is 27.
  for (int i = 1; i < k; ++i) splits *= 3;
  const std::int64_t slots = 2 * static_cast<std::int64_t>(R.E);
  // For k = 3, 100 vertices and E = 200: 9*100 + 4*(400+100)*4 = 8900.
  return splits * vertices + rows * (slots + vertices) * 4;
}

void TerminalSubsetDp::load(const ReduceGraph& R) {
  const std::size_t vertices = static_cast<std::size_t>(R.V) + 1;
  compact_.assign(vertices, -1);
  vertexOf_.clear();
  for (int v = 1; v <= R.V; ++v)
    if (R.hasLiveSlot(v) || R.isReq[v] != 0) {
      compact_[v] = static_cast<int>(vertexOf_.size());
      vertexOf_.push_back(v);
    }
  n_ = static_cast<int>(vertexOf_.size());
  adjacencyStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int s = 1; s <= 2 * R.E; ++s)
    if (!R.delE[s] && R.arcs[s].tail != R.arcs[s].head) ++adjacencyStart_[compact_[R.arcs[s].tail] + 1];
  for (int i = 0; i < n_; ++i) adjacencyStart_[i + 1] += adjacencyStart_[i];
  const std::size_t arcs = static_cast<std::size_t>(adjacencyStart_[n_]);
  adjacencyTail_.resize(arcs);
  adjacencyHead_.resize(arcs);
  adjacencyCost_.resize(arcs);
  adjacencySlot_.resize(arcs);
  // degree_ serves as the fill cursor here; run() gives it new contents before using it as
  // degrees.
  std::vector<int>& fill = degree_;  // fill position per vertex
  fill.assign(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
  for (int s = 1; s <= 2 * R.E; ++s) {
    if (R.delE[s] || R.arcs[s].tail == R.arcs[s].head) continue;
    const int at = fill[compact_[R.arcs[s].tail]]++;
    adjacencyTail_[at] = compact_[R.arcs[s].tail];
    adjacencyHead_[at] = compact_[R.arcs[s].head];
    adjacencyCost_[at] = R.arcs[s].cost;
    adjacencySlot_[at] = s;
  }
  std::vector<char>& seen = settled_;
  distinctTerminals(R, seen);
  terminals_.clear();
  for (int k = 1; k <= R.R; ++k)
    if (seen[R.terminals[k]]) {
      // Clearing the mark on first sight keeps each distinct terminal once, in the order it first
      // appears.
      seen[R.terminals[k]] = 0;
      terminals_.push_back(compact_[R.terminals[k]]);
    }
}

void TerminalSubsetDp::spread(std::size_t row) {
  std::int64_t* cost = cost_.data() + row * static_cast<std::size_t>(n_);
  std::int64_t* back = back_.data() + row * static_cast<std::size_t>(n_);
  heap_.clear();
  settled_.assign(static_cast<std::size_t>(n_), 0);
  for (int v = 0; v < n_; ++v)
    if (cost[v] < unreached) heap_.emplace_back(cost[v], v);
  const auto later = std::greater<>();
  std::make_heap(heap_.begin(), heap_.end(), later);
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const auto [d, u] = heap_.back();
    heap_.pop_back();
    // Lazy deletion: an entry whose distance has since dropped is skipped.
    if (settled_[u] || d != cost[u]) continue;
    settled_[u] = 1;
    for (int a = adjacencyStart_[u]; a < adjacencyStart_[u + 1]; ++a) {
      const int w = adjacencyHead_[a];
      const std::int64_t through = d + adjacencyCost_[a];
      // Strictly cheaper only: every label then comes from a vertex settled before, so the
      // arcs kept in back form no cycle.
      if (settled_[w] || through >= cost[w]) continue;
      cost[w] = through;
      // The arc index is stored plus one, so 0 still marks a starting vertex.
      back[w] = a + 1;
      heap_.emplace_back(through, w);
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
}

std::int64_t TerminalSubsetDp::run(const ReduceGraph& R, IntArray& slots) {
  if (slots.empty()) slots.assign(1, 0);
  slots[0] = 0;
  load(R);
  const int k = static_cast<int>(terminals_.size());
  if (k > maxTerminals) exitWithError("subset table: too many terminals");
  // No edge is needed with one terminal or none, so the value is just the contracted cost.
  if (k <= 1) return R.contractCost;
  const int others = k - 1;  // the first terminal is the root of every tree
  const std::size_t rows = std::size_t{1} << others;
  const std::size_t n = static_cast<std::size_t>(n_);
  cost_.assign(rows * n, unreached);
  back_.assign(rows * n, 0);
  // Bit i stands for terminals_[i+1]: its row holds the shortest-path distance to that terminal.
  for (int i = 0; i < others; ++i) {
    const std::size_t row = std::size_t{1} << i;
    cost_[row * n + static_cast<std::size_t>(terminals_[i + 1])] = 0;
    spread(row);
  }
  // A and S^A are both numerically smaller than S, so their rows are final when S is filled.
  for (std::size_t S = 3; S < rows; ++S) {
    if ((S & (S - 1)) == 0) continue;  // single terminals are done
    std::int64_t* cost = cost_.data() + S * n;
    std::int64_t* back = back_.data() + S * n;
    // The lowest set bit, e.g. S = 0b1010 gives 0b0010.
    const std::size_t low = S & (~S + 1);
    // Each split once: the part holding the lowest terminal of S, without all of S.
    for (std::size_t A = (S - 1) & S; A != 0; A = (A - 1) & S) {
      if ((A & low) == 0) continue;
      const std::int64_t* left = cost_.data() + A * n;
      const std::int64_t* right = cost_.data() + (S ^ A) * n;
      for (std::size_t v = 0; v < n; ++v) {
        const std::int64_t joined = left[v] + right[v];
        if (joined < cost[v]) {
          cost[v] = joined;
          // A is at least 1, so a negative entry never mixes with 0 or with arc entries.
          back[v] = -static_cast<std::int64_t>(A);
        }
      }
    }
    spread(S);
  }
  const std::size_t full = rows - 1;
  const int root = terminals_[0];
  // The root is in no row bit, so this entry is the cheapest tree joining all terminals.
  if (cost_[full * n + static_cast<std::size_t>(root)] >= unreached) return maxint;
  collectTree(full, root);

  // The union of the parts may share edges or close a cycle of zero-cost edges: a spanning
  // forest of it, stripped of leaves that are no terminal, costs no more than the table said.
  sets_.reset(n_);
  std::vector<int>& degree = degree_;
  degree.assign(n, 0);
  kept_.clear();
  for (int a : treeArcs_) {
    const int tail = adjacencyTail_[a];
    const int head = adjacencyHead_[a];
    // An arc whose join fails is left out, which breaks shared edges and zero-cost cycles.
    if (!sets_.join(tail + 1, head + 1)) continue;
    kept_.push_back(a);
    ++degree[tail];
    ++degree[head];
  }
  std::vector<char>& required = settled_;
  required.assign(n, 0);
  for (int t : terminals_) required[t] = 1;
  alive_.assign(kept_.size(), 1);
  // Removing one leaf arc can expose another, so passes repeat until one removes nothing.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t j = 0; j < kept_.size(); ++j) {
      if (!alive_[j]) continue;
      const int tail = adjacencyTail_[kept_[j]];
      const int head = adjacencyHead_[kept_[j]];
      if ((required[tail] || degree[tail] > 1) && (required[head] || degree[head] > 1)) continue;
      alive_[j] = 0;
      --degree[tail];
      --degree[head];
      changed = true;
    }
  }
  std::int64_t value = R.contractCost;
  int count = 0;
  if (slots.size() < kept_.size() + 1) slots.resize(kept_.size() + 1, 0);
  for (std::size_t j = 0; j < kept_.size(); ++j)
    if (alive_[j]) {
      slots[++count] = adjacencySlot_[kept_[j]];
      value += adjacencyCost_[kept_[j]];
    }
  slots[0] = count;
  return value;
}

// An arc entry moves to the arc's tail in the same subset, a split entry pushes both parts at v,
// and a zero entry ends the branch. Arcs shared by parts may appear twice.
void TerminalSubsetDp::collectTree(std::size_t full, int root) {
  const std::size_t n = static_cast<std::size_t>(n_);
  treeArcs_.clear();
  stack_.clear();
  stack_.emplace_back(full, root);
  while (!stack_.empty()) {
    const auto [S, v] = stack_.back();
    stack_.pop_back();
    const std::int64_t b = back_[S * n + static_cast<std::size_t>(v)];
    if (b > 0) {
      const int a = static_cast<int>(b - 1);
      treeArcs_.push_back(a);
      stack_.emplace_back(S, adjacencyTail_[a]);  // settled before v
    } else if (b < 0) {
      const std::size_t A = static_cast<std::size_t>(-b);
      stack_.emplace_back(A, v);
      stack_.emplace_back(S ^ A, v);
    }
  }
}

}  // namespace tesmo
