/*
 * Reduces a graph by removing non-terminal vertices of degree three. For each such vertex v, it
 * first proves that the star of v's three edges can be ruled out, using reduced-cost bounds, the
 * spanning sum of distances between the three neighbours, or by extending the arms along forced
 * single edges. It then joins each neighbour pair that still needs a connection by an edge costing
 * both arms, and deletes v. ArmSearch supplies resumable searches from arm vertices, keyed by a
 * per-vertex stamp so that they restart for each tested vertex. After each replacement,
 * nearest-terminal data are repaired for the vertices whose path ran through v, or are recomputed
 * in full.
 */
#include "ExpansionEngine.h"

#include "ArmEngine.h"
#include "Check.h"
#include "FindSave.h"
#include "LogStream.h"
#include "Shell.h"

#include <algorithm>
#include <cstdint>

namespace tesmo {

namespace {

// Clamps a 64-bit sum to maxint so it fits the int distances; sums below maxint pass unchanged.
std::int64_t capped(std::int64_t x) { return std::min<std::int64_t>(x, maxint); }

// The pair index of arms i < j: ab, ac, bc.
int pairIndex(int i, int j) { return i + j - 1; }

}  // namespace

// Extensions of one tested vertex's arms before the phase gives up.
constexpr int kMaxExtensions = 16;

// Arrays are 1-based by vertex. reached_[0] counts the vertices listed after it, so the list needs
// one extra entry. The heap is built over dist_, whose maxint entries the search reads as
// unreached.
ArmSearch::ArmSearch(int vertices) {
  const std::size_t n = static_cast<std::size_t>(vertices) + 1;
  dist_.assign(n, maxint);
  reached_.assign(n + 1, 0);
  heap_.emplace(vertices, dist_);
}

// Begins a new search from vertex at distance 0, clearing any earlier state first. The avoided
// vertex is never entered, so the search runs in the graph without it.
void ArmSearch::start(int vertex, int avoid) {
  reset();
  avoid_ = avoid;
  reached_[++reached_[0]] = vertex;
  heap_->heapInsert(vertex, 0);
}

// Restores only the entries listed in reached_ to maxint, so a reset costs the number of vertices
// touched rather than the vertex count.
void ArmSearch::reset() {
  heap_->clearHeap();
  for (int k = 1; k <= reached_[0]; ++k) dist_[reached_[k]] = maxint;
  reached_[0] = 0;
}

// Advances a Dijkstra search that may already have run. When the target reaches the heap top it
// stays in the heap, so a later call with a higher limit can go on. A result below limit is exact;
// otherwise the true distance is at least limit. Example: with limit 8 and the heap minimum at 8,
// it stops and returns the target's tentative value, such as 11 or maxint.
int ArmSearch::continueSearch(const ReduceGraph& R, int target, int limit) {
  if (target < 1 || target > R.V) {
    exitWithWarning("stop<1 || stop>G->V", __LINE__, "gridder.C");
    return maxint;  // the run goes on only when the handler lets it: no distance is known
  }
  IndexedHeap& heap = *heap_;
  while (!heap.empty()) {
    const int u = heap.heapItemAt(1);
    if (u == target) break;
    const int du = dist_[u];
    // Nothing left in the heap can improve the target once the smallest key reaches the target's
    // tentative distance.
    if (du >= limit || du >= dist_[target]) break;
    heap.heapExtractMin();
    for (int s = R.nextLiveSlot(u, 0); s != 0; s = R.nextLiveSlot(u, s)) {
      const int w = R.arcs[s].head;
      if (w == avoid_) continue;
      const std::int64_t nd = std::int64_t{du} + R.arcs[s].cost;
      // Sums at or above maxint are treated as unreachable and never enter the heap.
      if (nd >= dist_[w] || nd >= maxint) continue;
      // maxint marks a vertex not yet in the heap, so its first reach records it in reached_ for
      // the next reset.
      if (dist_[w] == maxint) {
        reached_[++reached_[0]] = w;
        heap.heapInsert(w, static_cast<int>(nd));
      } else {
        heap.heapDecreaseKey(w, static_cast<int>(nd));
      }
    }
  }
  return dist_[target];
}

// dist_ aliases the search_ distances, so boundedDijkstra and repairDependents share one array,
// and repairDependents needs it at maxint for every vertex on entry. dependent_[0] holds the count
// of listed dependents.
ExpansionEngine::ExpansionEngine(ReduceGraph& R) : R_(R), nV_(R.V), search_(R.V), dist_(search_.distances()) {
  const std::size_t n = static_cast<std::size_t>(R.V) + 1;
  dependent_.assign(n + 1, 0);
  dependentMark_.assign(n, 0);
  mark_.assign(n, 0);
}

// Reads the options with the shell echo level raised to 3, then restores the previous level.
void ExpansionEngine::readOptions() {
  const int echo = shell.echoLevel;
  shell.echoLevel = 3;
  extend_ = shell.Iget("extend", 0);
  equality_ = shell.Iget("equality", 1);
  edgeAvoid_ = shell.Iget("edgeavoid", 1);
  // The pair resolution compares v's neighbours only: an arm that the extension phase followed
  // is known to go on that way only while v has three tree edges, not in the trees that the
  // replacement edges stand for. So the option has nothing to choose.
  (void)shell.Iget("allowextend", 1);
  permute_ = shell.Iget("gPermute", 1);
  // At least one vertex on each other arm takes part in the spanning-sum test of a candidate.
  stopExpand_ = std::max(1, shell.Iget("gStopExpand", 2));
  restricted_ = shell.Iget("gRestricted", 1);
  twoPass_ = shell.Iget("gTwopass", 1);
  allowDestroyUpper_ = shell.Iget("gAllowDestroyUpper", 0);
  useAscent_ = shell.Iget("gUseAscent", 0);
  testver_ = shell.Iget("testver", 1);
  shell.echoLevel = echo;
  // Without a usable stored tree there is nothing to preserve, so tree vertices are tested too.
  if (!R_.upperOk) allowDestroyUpper_ = 1;
  if (useAscent_ && !(restricted_ && testver_))
    exitWithWarning("useAscent && !(restrictedSpecial && testver)", __LINE__, "gridder.C");
  // Caps the number of reduced-cost sets asked for at R_.R.
  useAscent_ = std::clamp(useAscent_, 0, R_.R);
}

void ExpansionEngine::refreshNearestTerminals() { tesmo::refreshNearestTerminals(R_); }

void ExpansionEngine::refreshLinks() { refreshBottleneckStore(R_); }

ReduceGraph::SlotArrays ExpansionEngine::slotArrays() {
  return ReduceGraph::SlotArrays(rcArrays_.data(), static_cast<std::size_t>(rcCount_));
}

// With twoPass_ set, each replacement that returns a neighbour tests that neighbour at once,
// following the chain until a test returns 0. A neighbour numbered above v is reached again by the
// outer loop. At the end the graph is rebuilt, compacted and pruned of unreachable parts.
void ExpansionEngine::runGridder() {
  ReduceGraph& R = R_;
  R.isReq[0] = 0;
  emptyReducedCostSet(rc_);
  readOptions();
  // Edits below need contiguous ranges for the nearest-terminal repair and the edge space test.
  if (R.overflowMode) R.rebuildAdjacency();
  refreshNearestTerminals();
  refreshLinks();
  // The reduced costs follow the slots through every edit of R.
  attachReducedCosts(rc_, R, useAscent_, rcArrays_);
  // With rcCount_ at 0, every reduced-cost test below is skipped.
  rcCount_ = static_cast<int>(rcArrays_.size());
  deletedEdges_ = replaced_ = extensionProofs_ = 0;
  stats_ = {};
  for (int v = 1; v <= nV_; ++v) {
    int next = testVertex(v);
    while (twoPass_ && next != 0) {
      log(4) << "stack:" << next << "\n";
      next = testVertex(next);
    }
  }
  R.rebuildAdjacency();
  R.compactEdges(nullptr);
  R.deleteUnreachable();
  log(3) << "\ndeleted: " << deletedEdges_ << ", replaced: " << replaced_ << "\n";
}

// Row 0 of stats_ counts calls per test, and rows 1 to 3 split those calls by outcome. The
// bracketed figure is the outcomes recorded minus the calls, so it is zero when each call fell
// into exactly one row. Must run after runGridder, since it frees the reduced-cost sets.
void ExpansionEngine::gridderReport() {
  for (auto& list : armSearches_) list.clear();
  for (auto& list : armSearchStarted_) list.clear();
  for (int i = 0; i <= 12; ++i)
    log(4) << "i" << ":" << i << ", " << stats_[0][i] << "("
           << (stats_[1][i] + stats_[2][i] + stats_[3][i] - stats_[0][i]) << ") : " << stats_[1][i] << " "
           << stats_[2][i] << " " << stats_[3][i] << "\n";
  freeReducedCostSet(rc_);
  rcCount_ = 0;
}

// Estimates the bottleneck distance between x and y through their nearest terminals; it returns
// maxint when either has none. With one shared terminal it is the larger nearest distance:
// distances 3 and 5 give 5. With distinct terminals it is also at least the store's value for that
// terminal pair. Unrestricted mode takes the smaller R.bottleneckDistance and counts in row 2 when
// that is smaller.
int ExpansionEngine::pairBottleneckBound(int x, int y) {
  ReduceGraph& R = R_;
  const int bx = R.nearBase[1][x], by = R.nearBase[1][y];
  if (bx == 0 || by == 0) return maxint;
  const int s = std::max(R.nearDist[1][x], R.nearDist[1][y]);
  if (bx == by) return s;
  // Uses the store already attached to R when there is one.
  FindSave& store = R.findSave ? *R.findSave : R.getFindSave();
  const int e = std::max(s, store.d(R.isReq[bx], R.isReq[by], maxint));
  ++stats_[0][7];
  if (restricted_) {
    ++stats_[1][7];
    return e;
  }
  const int full = std::min(e, R.bottleneckDistance(x, y));
  ++stats_[full < e ? 2 : 1][7];
  return full;
}

int ExpansionEngine::boundedDijkstra(int start, int stop, int avoid1, int avoid2, int avoidVertex, int limit) {
  return search_.run(R_, start, stop, avoid1, avoid2, avoidVertex, limit, "gridder.C");
}

// Returns arm i's search from its p-th vertex, creating it on first need. started[p] holds the
// markStamp_ of its last start, so a new tested vertex forces a restart that avoids that vertex.
// armSearchTop_ keeps the highest index used, so resetArmSearches can stop there.
ArmSearch& ExpansionEngine::armSearch(int i, int p) {
  auto& list = armSearches_[i];
  auto& started = armSearchStarted_[i];
  if (static_cast<int>(list.size()) <= p) {
    list.resize(static_cast<std::size_t>(p) + 1);
    started.resize(static_cast<std::size_t>(p) + 1, 0);
  }
  if (!list[p]) list[p] = std::make_unique<ArmSearch>(R_.V);
  if (started[p] != markStamp_) {
    // First use for this tested vertex.
    started[p] = markStamp_;
    list[p]->start(paths_[i].vertex[p], testVertex_);
    armSearchTop_[i] = std::max(armSearchTop_[i], p);
  }
  return *list[p];
}

void ExpansionEngine::resetArmSearches() {
  for (int i = 0; i < 3; ++i) {
    auto& list = armSearches_[i];
    // Index 0 on an arm is v itself, and no caller asks for a search from it.
    for (int q = 1; q <= armSearchTop_[i] && q < static_cast<int>(list.size()); ++q)
      if (list[q]) list[q]->reset();
    armSearchTop_[i] = 0;
  }
}

// Distance between arm i's p-th vertex and y, taken as the smaller of the bottleneck estimate and
// the resumed search. The search is stopped at the lesser of limit and the estimate, since nothing
// beyond either can lower the result. Row 1 counts calls where the search beat the estimate.
std::int64_t ExpansionEngine::specialDistance(int i, int p, int y, std::int64_t limit, int statsIndex) {
  const int x = paths_[i].vertex[p];
  const int bound = pairBottleneckBound(x, y);
  const int stop = static_cast<int>(std::min<std::int64_t>({limit, std::int64_t{bound}, maxint}));
  const int search = x == y ? 0 : armSearch(i, p).continueSearch(R_, y, stop);
  ++stats_[0][statsIndex];
  ++stats_[search < bound ? 1 : 2][statsIndex];
  return std::min(bound, search);
}

// A fresh stamp voids all marks and arm searches of the previous tested vertex. Each path starts
// as v then its neighbour, with costs 0 and the edge cost. Per reduced-cost set, rcOut holds the
// arm's reduced cost leaving v and rcIn the cost along the partner slot back. The sets are stored
// from index 1, hence r + 1.
void ExpansionEngine::setUpArms(int v) {
  ReduceGraph& R = R_;
  testVertex_ = v;
  ++markStamp_;
  mark_[v] = markStamp_;
  resetArmSearches();
  for (int i = 0; i < 3; ++i) {
    ArmPath& path = paths_[i];
    path.vertex.assign({v, arms_[i].vertex});
    path.cost.assign({0, arms_[i].cost});
    path.rcOut.assign(static_cast<std::size_t>(rcCount_), 0);
    path.rcIn.assign(static_cast<std::size_t>(rcCount_), 0);
    for (int r = 0; r < rcCount_; ++r) {
      path.rcOut[r] = rc_.reducedCosts[r + 1][arms_[i].slot];
      path.rcIn[r] = rc_.reducedCosts[r + 1][R.partner[arms_[i].slot]];
    }
    mark_[arms_[i].vertex] = markStamp_;
  }
}

// Sets the order in which provenByExtension tries the arms, from a key per arm cost: 5 for a
// multiple of 5, plus 13 for a multiple of 13. Example: costs 7, 10 and 26 give keys 0, 5 and 13;
// the first swap yields order 2, 1, 0 and neither later swap applies. Without permute_ the order
// stays 0, 1, 2.
void ExpansionEngine::orderArms() {
  order_ = {0, 1, 2};
  if (!permute_) return;
  std::array<int, 3> key{};
  for (int i = 0; i < 3; ++i) key[i] = (arms_[i].cost % 5 == 0 ? 5 : 0) + (arms_[i].cost % 13 == 0 ? 13 : 0);
  if (key[order_[0]] == 0) std::swap(order_[0], order_[2]);
  if (key[order_[0]] == key[order_[1]]) std::swap(order_[0], order_[2]);
  if (key[order_[0]] == key[order_[2]]) std::swap(order_[0], order_[1]);
  log(5) << "order: " << arms_[order_[0]].vertex << " " << arms_[order_[1]].vertex << " " << arms_[order_[2]].vertex
         << "\n";
}

// Tests whether the star, with arm a lengthened by extraSlot (none when 0), is excluded by some
// reduced-cost set. A lower bound is formed for each arm through which the root's path could
// enter, and exclusion follows when the cheapest of them exceeds that set's gap.
bool ExpansionEngine::excludedByReducedCosts(int a, int extraSlot) const {
  const ReduceGraph& R = R_;
  // A tie suffices when an edge of the star is outside the stored tree (the edges that extended
  // the arms are not looked at: the tie then counts against the exclusion).
  bool outside = false;
  for (int i = 0; i < 3; ++i) outside = outside || !R.inTree[R.ID[arms_[i].slot]];
  if (extraSlot != 0) outside = outside || !R.inTree[R.ID[extraSlot]];
  const int flag = R.upperOk && outside ? 1 : 0;
  for (int r = 0; r < rcCount_; ++r) {
    const IntArray& costs = rc_.reducedCosts[r + 1];
    const IntArray& from = rc_.distFromRoots[r + 1];
    const IntArray& to = rc_.distToTerminals[r + 1];
    std::array<std::int64_t, 3> out{}, in{};
    std::array<int, 3> end{};
    for (int i = 0; i < 3; ++i) {
      out[i] = paths_[i].rcOut[r];
      in[i] = paths_[i].rcIn[r];
      end[i] = paths_[i].vertex.back();
    }
    if (extraSlot != 0) {
      // The extra edge adds its reduced cost to arm a in both directions and moves that arm's end
      // to its head.
      out[a] += costs[extraSlot];
      in[a] += costs[R.partner[extraSlot]];
      end[a] = R.arcs[extraSlot].head;
    }
    // The root's path enters the star through one arm end; every other end leads on to a terminal.
    std::int64_t best = INT64_MAX;
    for (int i = 0; i < 3; ++i) {
      // Sums are taken in 64 bits because the distance arrays may hold maxint.
      std::int64_t bound = std::int64_t{from[end[i]]} + in[i];
      for (int j = 0; j < 3; ++j)
        if (j != i) bound += out[j] + to[end[j]];
      best = std::min(best, bound);
    }
    // Example: with gap 10 and best 10, the star is excluded only when flag is 1, since 11 > 10.
    if (best + flag > rc_.gaps[r + 1]) return true;
  }
  return false;
}

// Tests candidate end x of arm a, reached at armCost, against each pair of vertices among the
// first stopExpand_ on the other two arms. If the three points span at no more than the cost of
// joining them through v, the candidate is excluded. b and c are the indices other than a; for
// example, a = 1 gives b = 0 and c = 2.
bool ExpansionEngine::excludedBySpanningSum(int a, int x, std::int64_t armCost) {
  const int b = a == 0 ? 1 : 0;
  const int c = a == 2 ? 1 : 2;
  const int nb = std::min(stopExpand_, paths_[b].length());
  const int nc = std::min(stopExpand_, paths_[c].length());
  for (int i = 1; i <= nb; ++i)
    for (int j = 1; j <= nc; ++j) {
      const std::int64_t total = armCost + paths_[b].cost[i] + paths_[c].cost[j];
      // No search needs to run past total, so the limit is one above it, capped at maxint.
      const std::int64_t limit = std::min<std::int64_t>(total + 1, maxint);
      std::array<std::int64_t, 3> sd{specialDistance(b, i, x, limit, 6), specialDistance(c, j, x, limit, 6),
                                     specialDistance(b, i, paths_[c].vertex[j], limit, 6)};
      const int largest = static_cast<int>(std::max_element(sd.begin(), sd.end()) - sd.begin());
      ++stats_[0][1];
      ++stats_[1 + largest][1];
      // Example: distances 4, 6 and 9 span at 10, which excludes x whenever total is at least 10.
      const std::int64_t spanning = sd[0] + sd[1] + sd[2] - sd[largest];
      if (spanning <= total) {
        log(5) << "noext: " << "t1" << i << "j1" << j << "t2" << x << "j2" << a << " " << spanning << "<=" << total
               << "\n";
        return true;
      }
    }
  return false;
}

// Counts a pair of ways on from w as refuted when its heads are joined, avoiding the tested
// vertex, by an estimate or bounded search cheaper than the pair's dearer edge; returns true only
// if every pair is refuted. Zero or one candidate gives true, since there is no pair; more than
// six gives false without searching.
bool ExpansionEngine::pairsRefuted(const std::vector<int>& candidates) {
  const ReduceGraph& R = R_;
  // Each pair costs a search; an end with many ways on is left alone.
  if (candidates.size() > 6) return false;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      const int s = candidates[i], t = candidates[j];
      const int y1 = R.arcs[s].head, y2 = R.arcs[t].head;
      const int dearer = std::max(R.arcs[s].cost, R.arcs[t].cost);
      if (pairBottleneckBound(y1, y2) < dearer) continue;
      // dearer - 1 is the largest distance that still refutes the pair, so the search need go no
      // further.
      if (boundedDijkstra(y1, y2, 0, 0, testVertex_, dearer - 1) < dearer) continue;
      return false;
    }
  return true;
}

// Lengthens arm a by slot: appends the head with the running cost and adds the reduced costs of
// the slot and its partner per set. The head is marked so that later candidates cannot return to
// it.
void ExpansionEngine::extendArm(int a, int slot) {
  const ReduceGraph& R = R_;
  ArmPath& path = paths_[a];
  const int x = R.arcs[slot].head;
  path.vertex.push_back(x);
  path.cost.push_back(path.cost.back() + R.arcs[slot].cost);
  for (int r = 0; r < rcCount_; ++r) {
    path.rcOut[r] += rc_.reducedCosts[r + 1][slot];
    path.rcIn[r] += rc_.reducedCosts[r + 1][R.partner[slot]];
  }
  mark_[x] = markStamp_;
}

// Lengthens arms one forced edge at a time, restarting from the first arm in order_ after each
// extension, for at most kMaxExtensions steps. At an arm's end w, edges to unmarked vertices are
// candidates, and excluded ones are dropped. An arm with two survivors, or with candidates not all
// pairwise refuted, is passed over. A single survivor extends the arm, and no survivor proves the
// star. The loop ends after a pass with no extension.
bool ExpansionEngine::provenByExtension() {
  const ReduceGraph& R = R_;
  orderArms();
  int extensions = 0;
  bool proven = false;
  bool progress = true;
  while (progress && !proven && extensions < kMaxExtensions) {
    progress = false;
    for (int k = 0; k < 3 && !progress && !proven; ++k) {
      const int a = order_[k];
      ArmPath& path = paths_[a];
      const int w = path.vertex.back();
      // Arms ending at a terminal are not extended.
      if (R.isReq[w] != 0) continue;
      // Every way on from w; a vertex already on an arm would close a cycle.
      candidates_.clear();
      for (int s = R.nextLiveSlot(w, 0); s != 0; s = R.nextLiveSlot(w, s))
        if (mark_[R.arcs[s].head] != markStamp_) candidates_.push_back(s);
      remaining_.clear();
      for (const int s : candidates_) {
        const int x = R.arcs[s].head;
        const std::int64_t armCost = path.cost.back() + R.arcs[s].cost;
        if ((rcCount_ > 0 && excludedByReducedCosts(a, s)) || excludedBySpanningSum(a, x, armCost)) continue;
        remaining_.push_back(s);
        // Two survivors already leave the arm undecided, so the rest are not tested.
        if (remaining_.size() > 1) break;
      }
      if (remaining_.size() > 1) continue;
      // The arm goes on by one edge only if w cannot branch in the tree.
      if (candidates_.size() > 1 && !pairsRefuted(candidates_)) continue;
      // Every way on from w is excluded here, which includes the case of no candidate at all.
      if (remaining_.empty()) {
        proven = true;
        break;
      }
      const int s = remaining_[0];
      log(5) << "--ext: " << R.arcs[s] << " " << path.cost.back() + R.arcs[s].cost << "\n";
      extendArm(a, s);
      ++extensions;
      progress = true;
    }
  }
  if (extensions > 0) {
    log(4) << paths_[order_[0]].length() << " " << paths_[order_[1]].length();
    for (int i = 0; i < 3; ++i)
      for (int p = 1; p <= paths_[i].length(); ++p) log(4) << " " << paths_[i].vertex[p];
    log(4) << "\n";
  }
  return proven;
}

// Applies the reduced-cost bound to the bare star, reading the sets from index 1 directly. The
// root's path enters through one neighbour, paying its distance from the roots plus the reduced
// cost of the edge into v, and the other two edges lead out to terminals. The star is ruled out
// when the cheapest bound exceeds a set's gap, or equals it when flag is 1.
bool ExpansionEngine::provenByReducedCosts() const {
  bool outside = false;
  for (const Arm& arm : arms_) outside = outside || !R_.inTree[R_.ID[arm.slot]];
  const int flag = R_.upperOk && outside ? 1 : 0;
  for (int r = 1; r <= rcCount_; ++r) {
    const IntArray& costs = rc_.reducedCosts[r];
    const IntArray& from = rc_.distFromRoots[r];
    const IntArray& to = rc_.distToTerminals[r];
    std::int64_t best = INT64_MAX;
    for (int i = 0; i < 3; ++i) {
      std::int64_t bound = std::int64_t{from[arms_[i].vertex]} + costs[R_.partner[arms_[i].slot]];
      for (int j = 0; j < 3; ++j)
        if (j != i) bound += std::int64_t{costs[arms_[j].slot]} + to[arms_[j].vertex];
      best = std::min(best, bound);
    }
    if (best + flag > rc_.gaps[r]) return true;
  }
  return false;
}

// Example: arms costing 4, 5 and 6 give star 15, and neighbour distances 7, 8 and 9 span at 15, so
// v is proven. The searches stop at limit 16, since larger distances cannot change the outcome.
bool ExpansionEngine::provenBySpanningSum() {
  const std::int64_t star = std::int64_t{arms_[0].cost} + arms_[1].cost + arms_[2].cost;
  const int limit = static_cast<int>(capped(star + 1));
  // Arm 0's search serves both of its pairs, arm 2's the pair of arms 1 and 2.
  std::array<std::int64_t, 3> sd{specialDistance(0, 1, arms_[1].vertex, limit, 6),
                                 specialDistance(0, 1, arms_[2].vertex, limit, 6),
                                 specialDistance(2, 1, arms_[1].vertex, limit, 6)};
  // The minimum spanning tree of three points leaves out the largest distance.
  const int largest = static_cast<int>(std::max_element(sd.begin(), sd.end()) - sd.begin());
  ++stats_[0][0];
  ++stats_[1 + largest][0];
  return sd[0] + sd[1] + sd[2] - sd[largest] <= star;
}

// Returns what resolvePair adds to the bottleneck estimate. A 0 lets an estimate equal to the two
// arms' cost drop the pair, while a 1 demands a strictly cheaper estimate. Without equality_ it is
// always 1.
int ExpansionEngine::tieAllowance(int x, int y) const {
  const ReduceGraph& R = R_;
  if (!equality_) return 1;
  const bool tx = R.isReq[x] != 0, ty = R.isReq[y] != 0;
  // A tie of the estimate is sound only when neither end's nearest-terminal path can run
  // through v itself, which a positive distance to the nearest terminal rules out.
  if (!tx && !ty) return R.nearDist[1][x] > 0 && R.nearDist[1][y] > 0 ? 0 : 1;
  // Between terminals the estimate may be the very link through v: no tie.
  return 1;
}

// Returns 1 when neighbours i and j are joined, without v, at no more than their two arms' cost,
// and -1 when their new edge is needed. The search avoids either both arm slots or, without
// edgeAvoid_, the tail of arm i's slot. Example: costs 3 and 4 give path 7; an estimate of 6 + 1
// sets limit 6, and with no shorter path D is 7, so the result is 1.
int ExpansionEngine::resolvePair(int i, int j) {
  const Arm& a = arms_[i];
  const Arm& b = arms_[j];
  const std::int64_t path = std::int64_t{a.cost} + b.cost;
  // With both arms in the stored tree, testver_ keeps the pair; otherwise the pair is tested and
  // the link data are recomputed after the replacement.
  if (inStoredTree(a.slot) && inStoredTree(b.slot)) {
    if (testver_) {
      log(4) << "Missing one edge due to tree restrictions.\n";
      return -1;
    }
    treePairsDropped_ = true;
  }
  const std::int64_t estimate = std::int64_t{pairBottleneckBound(a.vertex, b.vertex)} + tieAllowance(a.vertex, b.vertex);
  const int limit = static_cast<int>(capped(std::min(path, estimate - 1)));
  // A negative limit runs no search, so the estimate alone decides.
  const int search = limit < 0 ? maxint
                                : boundedDijkstra(a.vertex, b.vertex, edgeAvoid_ ? a.slot : 0, edgeAvoid_ ? b.slot : 0,
                                                  edgeAvoid_ ? 0 : R_.arcs[a.slot].tail, limit);
  const std::int64_t D = std::min<std::int64_t>(estimate, search);
  ++stats_[0][2];
  ++stats_[search < estimate ? 2 : 1][2];
  const int result = D <= path ? 1 : -1;
  if (result > 0) log(6) << "B(" << a.vertex << "," << b.vertex << ")=" << D << "<=" << path << "\n";
  log(5) << "pair " << a.vertex << " " << b.vertex << ": " << result << "\n";
  return result;
}

// Lists v, then breadth first every non-terminal vertex whose nearest-terminal predecessor chain
// passes through v. It must run before v is deleted, while those chains still run over v's edges.
void ExpansionEngine::collectDependents(int v) {
  ReduceGraph& R = R_;
  ++dependentStamp_;
  dependent_[0] = 0;
  dependent_[++dependent_[0]] = v;
  dependentMark_[v] = dependentStamp_;
  const int* pred = R.nearPred[1];
  for (int k = 1; k <= dependent_[0]; ++k) {
    const int u = dependent_[k];
    for (int s = R.nextLiveSlot(u, 0); s != 0; s = R.nextLiveSlot(u, s)) {
      const int w = R.arcs[s].head;
      if (pred[w] == u && R.isReq[w] == 0 && dependentMark_[w] != dependentStamp_) {
        dependentMark_[w] = dependentStamp_;
        dependent_[++dependent_[0]] = w;
      }
    }
  }
}

// Rebuilds nearest-terminal data for the dependents only, with a Dijkstra run over them seeded
// from neighbours whose own data stayed valid. v, at index 1, is not seeded. The shared distances
// must be maxint on entry, and are put back for the dependents after v.
void ExpansionEngine::repairDependents() {
  ReduceGraph& R = R_;
  int* d1 = R.nearDist[1];
  int* pred = R.nearPred[1];
  int* base = R.nearBase[1];
  IndexedHeap& heap = search_.heap();
  heap.clearHeap();
  for (int k = 1; k <= dependent_[0]; ++k) {
    const int x = dependent_[k];
    d1[x] = maxint;
    pred[x] = base[x] = 0;
  }
  // Seeds: the cheapest way into each dependent vertex from a vertex whose path stays valid.
  for (int k = 2; k <= dependent_[0]; ++k) {
    const int x = dependent_[k];
    for (int s = R.nextLiveSlot(x, 0); s != 0; s = R.nextLiveSlot(x, s)) {
      const int w = R.arcs[s].head;
      // Other dependents, and vertices without a nearest terminal, offer no valid start.
      if (dependentMark_[w] == dependentStamp_ || base[w] == 0) continue;
      const std::int64_t nd = std::int64_t{d1[w]} + R.arcs[s].cost;
      if (nd >= dist_[x]) continue;
      if (dist_[x] == maxint) heap.heapInsert(x, static_cast<int>(capped(nd)));
      else heap.heapDecreaseKey(x, static_cast<int>(capped(nd)));
      pred[x] = w;
      base[x] = base[w];
      // The stored slot points from w into x, the partner of the slot scanned from x.
      R.voronoiSlot[x] = R.partner[s];
    }
  }
  while (!heap.empty()) {
    const int u = heap.heapExtractMin();
    // The extracted key is final and becomes u's nearest-terminal distance.
    d1[u] = dist_[u];
    for (int s = R.nextLiveSlot(u, 0); s != 0; s = R.nextLiveSlot(u, s)) {
      const int w = R.arcs[s].head;
      // Only dependents not yet settled are updated; all other vertices keep their data.
      if (dependentMark_[w] != dependentStamp_ || d1[w] != maxint) continue;
      const std::int64_t nd = std::int64_t{dist_[u]} + R.arcs[s].cost;
      if (nd >= dist_[w]) continue;
      if (dist_[w] == maxint) heap.heapInsert(w, static_cast<int>(capped(nd)));
      else heap.heapDecreaseKey(w, static_cast<int>(capped(nd)));
      pred[w] = u;
      base[w] = base[u];
      R.voronoiSlot[w] = s;
    }
  }
  bool isolated = false;
  for (int k = 2; k <= dependent_[0]; ++k) {
    const int x = dependent_[k];
    // A dependent with edges left but no terminal reached cannot be fixed by this local repair.
    if (base[x] == 0 && R.hasLiveSlot(x)) {
      log(4) << "isolated component:" << x << "\n";
      isolated = true;
    }
    dist_[x] = maxint;
  }
  // Left-out vertices would keep no valid estimate: recompute everything.
  if (isolated) refreshNearestTerminals();
}

// Returns a neighbour to test next, or 0. v qualifies only as a non-terminal with exactly three
// live edges to distinct neighbours and a star cost below maxint, and, when the stored tree must
// be kept, only if it lies outside that tree. The star is tried by reduced costs, then the
// spanning sum, then arm extension, before the three pairs are resolved.
int ExpansionEngine::testVertex(int v) {
  ReduceGraph& R = R_;
  if (v < 1 || v > R.V || R.isReq[v] != 0) return 0;
  if (!allowDestroyUpper_ && R.upperOk && R.treeDegree[v] != 0) return 0;
  int d = 0;
  for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s)) {
    // Only the first three slots are kept, but every slot is counted, so a degree above three is
    // rejected.
    if (d < 3) arms_[d] = {s, R.arcs[s].head, R.arcs[s].cost};
    ++d;
  }
  if (d != 3) return 0;
  if (arms_[0].vertex == arms_[1].vertex || arms_[0].vertex == arms_[2].vertex || arms_[1].vertex == arms_[2].vertex)
    return 0;
  // Each new edge costs two arm costs, so the full sum must stay below maxint.
  if (std::int64_t{arms_[0].cost} + arms_[1].cost + arms_[2].cost >= maxint) return 0;

  setUpArms(v);
  if (!(rcCount_ > 0 && provenByReducedCosts()) && !provenBySpanningSum()) {
    if (!provenByExtension()) return 0;
    ++extensionProofs_;
  }

  treePairsDropped_ = false;
  int proven = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      pairResult_[pairIndex(i, j)] = resolvePair(i, j);
      if (pairResult_[pairIndex(i, j)] > 0) ++proven;
    }
  // Fewer than two dropped pairs mean two or three new edges in place of the three removed, which
  // only extend_ allows.
  if (proven < 2 && !extend_) return 0;
  // New edges must find room without the instance running out of slots.
  if (proven < 3 && R.lacksEdgeSpace(v)) {
    R.rebuildAdjacency(slotArrays());
    // If there is still no room after rebuilding, v is left unchanged.
    if (R.lacksEdgeSpace(v)) return 0;
    // The slots moved: the arms' first edges are found again by their far ends (distinct).
    for (Arm& arm : arms_)
      for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s))
        if (R.arcs[s].head == arm.vertex) arm.slot = s;
  }

  if (restricted_) collectDependents(v);
  log(4) << "replacing " << v << " with ";
  int added = 0;
  int treePair = -1;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      if (pairResult_[pairIndex(i, j)] > 0) continue;
      const Arm& a = arms_[i];
      const Arm& b = arms_[j];
      // Each kept pair gets an edge costing both arms together: arms of 3 and 4 give 7.
      const Arc edge{a.vertex, b.vertex, a.cost + b.cost};
      R.addEdge(edge, a.slot, b.slot, slotArrays());
      if (inStoredTree(a.slot) && inStoredTree(b.slot)) treePair = pairIndex(i, j);
      log(proven == 2 ? 4 : 5) << (proven == 2 ? "added:" : "  add:") << edge << "\n";
      ++added;
    }
  if (proven == 3) log(4) << " -- all 3 deleted -- ";
  // The stored tree's path through v now runs over the new edge.
  if (R.upperOk && R.treeDegree[v] == 2 && treePair >= 0) R.treeDegree[v] = 0;
  R.deleteVertex(v, slotArrays());
  if (!testver_ && proven < 2) R.rebuildAdjacency(slotArrays());
  log(4) << "(" << added << " edges)\n";
  // v's three edges count as deleted, however many edges were added.
  deletedEdges_ += 3;
  ++replaced_;
  if (proven == 3) log(4) << "sum deleted: " << deletedEdges_ << "\n";

  if (restricted_) repairDependents();
  else refreshNearestTerminals();
  // After a tree pair was tested instead of kept, the Voronoi regions (restricted mode only) and
  // the link store are recomputed.
  if (treePairsDropped_) {
    if (restricted_) R.computeVoronoiRegions(maxint);
    refreshLinks();
  }
  // A follow-up neighbour is returned only when exactly one new edge was added.
  if (proven != 2) return 0;
  // The neighbour on the arm that both dropped pairs share has lost its edge to v.
  for (int k = 0; k < 3; ++k) {
    bool shared = true;
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j)
        if (pairResult_[pairIndex(i, j)] < 0 && (i == k || j == k)) shared = false;
    if (shared) return R.isReq[arms_[k].vertex] == 0 ? arms_[k].vertex : 0;
  }
  return 0;
}

// The newGrid option hands the whole run to gridderBrasil2 instead.
void gridderBrasil(ReduceGraph& R) {
  if (shell.Iget("newGrid", 0) != 0) {
    gridderBrasil2(R);
    return;
  }
  ExpansionEngine engine(R);
  engine.runGridder();
  engine.gridderReport();
}

}  // namespace tesmo
