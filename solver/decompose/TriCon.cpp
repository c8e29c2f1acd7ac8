/*
 * Finds pairs made of a terminal t and a terminal cut vertex of R without t, within a shared work
 * budget. For each pair whose renumbered ends still differ, it looks for a small side within size
 * limits and runs a case analysis on it. A graph that is not biconnected is handed to the block
 * decomposition instead.
 */
#include "TriCon.h"

#include "BlockAnalyser.h"
#include "EdgeDeletion.h"
#include "LogStream.h"
#include "SeparatorCases.h"
#include "Shell.h"
#include "SmallSide.h"

#include <algorithm>
#include <vector>

namespace tesmo {

namespace {

// The terminal cut vertices of R without t, found by one depth-first search per component
// (numbers are depths, as lowpoints compare them); a terminal is listed once per child that
// cannot climb above it. Iterative, so long paths do not grow the call stack.
class TerminalCuts {
public:
  explicit TerminalCuts(const ReduceGraph& R)
      : num_(static_cast<std::size_t>(R.V) + 2, 0), low_(static_cast<std::size_t>(R.V) + 2, 0) {}

  const std::vector<int>& run(const ReduceGraph& R, int t) {
    std::fill(num_.begin(), num_.end(), 0);
    list_.clear();
    for (int v = 1; v <= R.V; ++v)
      if (num_[v] == 0 && v != t && R.hasLiveSlot(v)) search(R, t, v);
    return list_;
  }

private:
  struct Frame {
    int vertex, parent, slot;
  };
  void search(const ReduceGraph& R, int t, int root) {
    frames_.clear();
    // Depths start at 1, so a num_ of 0 marks a vertex as unvisited.
    num_[root] = low_[root] = 1;
    frames_.push_back({root, R.V + 1, 0});
    while (!frames_.empty()) {
      const Frame f = frames_.back();
      const int s = R.nextLiveSlot(f.vertex, f.slot);
      if (s == 0) {
        frames_.pop_back();
        if (frames_.empty()) break;
        const int v = frames_.back().vertex;
        // The child's subtree cannot climb above v, so v separates it; a terminal v is listed, and
        // otherwise the child's lowpoint is passed up to v.
        if (low_[f.vertex] >= num_[v] && R.isReq[v] != 0) list_.push_back(v);
        else low_[v] = std::min(low_[v], low_[f.vertex]);
        continue;
      }
      // The slot is stored before any push, so the scan of this vertex resumes after s when
      // control returns to it.
      frames_.back().slot = s;
      const int w = R.arcs[s].head;
      // t counts as removed, so its arcs are never followed.
      if (w == t) continue;
      if (num_[w] == 0) {
        // The new depth is the parent's depth plus one: the root has depth 1 at a stack size of 1,
        // and its child gets 2.
        num_[w] = low_[w] = static_cast<int>(frames_.size()) + 1;
        frames_.push_back({w, f.vertex, 0});
      } else if (num_[w] < num_[f.vertex] && w != f.parent) {
        low_[f.vertex] = std::min(low_[f.vertex], num_[w]);
      }
    }
  }

  IntArray num_, low_;
  std::vector<int> list_;
  std::vector<Frame> frames_;
};

}  // namespace

void findSeparatorPairs(ReduceGraph& R, IntMatrix& pairs, int maxSeparators) {
  int n = 0;
  // Row 0 holds the count, so at most rows()-1 pairs fit.
  const int limit = std::min(maxSeparators, pairs.rows() - 1);
  // One search over the whole graph per terminal: on networks of 50,000 vertices and 45
  // terminals that is a fifth of a branch-and-bound node, run twice per node, for pairs that
  // rarely change between nodes. The searches share a budget of link scans; the terminals past
  // it are not tried (fewer pairs, fewer reductions).
  const std::int64_t budget = std::max(0, shell.Iget("separatorWork", 10000000));
  // Each search scans both arcs of every edge plus the vertices. With a budget of 10,000,000, Eanz
  // 1,000,000 and Vanz 500,000, perSearch is 2,500,000: terminals 1 to 4 are searched, and the
  // fifth would reach 12,500,000.
  const std::int64_t perSearch = 2 * std::int64_t{R.Eanz} + R.Vanz;
  std::int64_t work = 0;
  if (limit >= 1) {
    TerminalCuts cuts(R);
    for (int i = 1; i <= R.R && n < limit; ++i) {
      // The first search always runs, because work is still 0.
      if (work > 0 && work + perSearch > budget) {
        log(3) << "separator pairs: the terminals from " << i << " on not tried (separatorWork)\n";
        break;
      }
      work += perSearch;
      const int t = R.terminals[i];
      for (int v : cuts.run(R, t)) {
        if (n >= limit) break;
        // A cut vertex is kept only when its isReq value exceeds the index i of t.
        if (R.isReq[v] > i) {
          ++n;
          pairs[n][1] = t;
          pairs[n][2] = v;
        }
      }
    }
  }
  if (!pairs.isNull()) pairs[0][0] = n;
  log(3) << "\n" << n << " separator pairs:\n";
  for (int i = 1; i <= n; ++i) log(3) << pairs[i][1] << "," << pairs[i][2];
  log(3) << "\n";
}

int triConCases(ReduceGraph& R, int head, const IntArray& next, int a, int b, IntArray& vertexMap) {
  const int separator[] = {a, b};
  SeparatorCases cases(R, head, next, separator, vertexMap, SeparatorCases::TerminalOrder::Ascending);
  // Indexed by case number; slot 0 is unused.
  bool ruled[3] = {false, false, false};
  cases.computeOutside();
  cases.computeInsideSteiner();
  log(3) << cases.outside(1, 2) << " " << cases.insideSteiner(1, 2) << "\n";
  if (cases.insideSteiner(1, 2) <= cases.outside(1, 2)) {
    log(3) << "ruled out case 2\n";
    ruled[2] = true;
  }
  cases.computeInside();
  cases.computeWholeSteiner();
  log(3) << cases.inside(1, 2) << " " << cases.wholeSteiner(1, 2) << "\n";
  if (cases.wholeSteiner(1, 2) < cases.inside(1, 2)) {
    log(3) << "ruled out case 1\n";
    ruled[1] = true;
  }
  if (!ruled[1]) {
    log(3) << "TRICON:  1" << std::endl;
    cases.solveAndCount({"!B.upperOpt || !B.upperOk", 639}, {});
  }
  if (!ruled[2]) {
    log(3) << "TRICON: 2" << std::endl;
    const std::pair<int, int> bottle[] = {{1, 2}};
    // A case 2 solve that does not succeed counts as ruled out.
    if (!cases.solveAndCount({"!B.upperOpt || !B.upperOk", 663}, bottle)) ruled[2] = true;
  }
  return cases.apply(2, ruled[1] + ruled[2]);
}

void triCon(ReduceGraph& R) {
  leaveOverflowMode(R);
  if (R.R < 2) return;
  {
    BlockAnalyser analyser(R);
    analyser.reset();
    analyser.search(R.terminals[1]);
    // Two or more blocks from terminal 1's search: the block decomposition takes over, and this
    // pass ends.
    if (analyser.blockCount() >= 2) {
      log(3) << "graph not biconnected! TriCon->biCon\n";
      decomposeBlocks(R, analyser, false, {880, "s != B.upperValue", 889, 902});
      return;
    }
  }
  const int maxSeparators = shell.Iget("maxSeparators", R.R);
  // With V=900 this gives min(300,450)=300, and with V=300 it gives min(200,150)=150.
  const int maxSize = std::min(std::max(R.V / 3, 200), R.V / 2);
  const SideLimits limits{shell.Iget("maxSize", maxSize), shell.Iget("minReqs", 6), 0};
  IntMatrix pairs(std::max(maxSeparators, 0), 2);
  findSeparatorPairs(R, pairs, maxSeparators);
  IntArray vertexMap(static_cast<std::size_t>(R.V) + 1, 0);
  // Entry 0 holds V and entries 1..V start as the identity; every pair end is read through this
  // map, which each case analysis receives.
  vertexMap[0] = R.V;
  for (int v = 1; v <= R.V; ++v) vertexMap[v] = v;
  SmallSide side(R);
  for (int i = 1; i <= pairs[0][0]; ++i) {
    const int a = vertexMap[pairs[i][1]];
    const int b = vertexMap[pairs[i][2]];
    // Pairs whose ends map to 0 or to the same vertex are skipped.
    if (a == 0 || b == 0 || a == b) continue;
    const int separator[] = {a, b};
    if (!side.find(R, separator, limits)) continue;
    triConCases(R, side.head(), side.next(), a, b, vertexMap);
  }
}

}  // namespace tesmo
