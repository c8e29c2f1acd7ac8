#include "OptimalTreeEnumeration.h"

#include "AscentEngine.h"
#include "CanonicalNumbering.h"
#include "Check.h"
#include "Exact.h"
#include "ReducedCostSet.h"
#include "LogStream.h"
#include "RunTimer.h"
#include "ScopedVerbosity.h"
#include "Shell.h"
#include "SolutionHash.h"
#include "TriangleTests.h"
#include "Upper.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace tesmo {

namespace {

bool isLiveEdge(const ReduceGraph& R, int s) { return !R.delE[s] && s < R.partner[s]; }

}  // namespace

// Costs are multiplied by this factor so that a tree through the cheapened edges is told apart
// from every other tree by its value modulo the factor. What the enumeration compares is the
// optimum and the values of trees below it (the tested links only get cheaper), and every link
// cost must stay a cost: scaled, `upper` (at least the optimum, the contracted cost included) and
// the dearest link stay below maxint (at or below maxint / 2 from the factor 3 on). Dearer
// trees only need to stay dearer, as in the search for one optimal tree.
int OptimalTreeEnumeration::chooseScale(const ReduceGraph& R, std::int64_t upper) {
  // Deleted links take no part (scaleCosts keeps them below maxint): a dear link that no tree
  // uses does not limit the factor.
  std::int64_t maxCost = 0;
  for (int s = 1; s <= 2 * R.E; ++s)
    if (!R.delE[s]) maxCost = std::max<std::int64_t>(maxCost, R.arcs[s].cost);
  const std::int64_t spread = 2 * std::max(upper, maxCost);
  if (spread <= 0) return maxScale;  // all links cost 0: any factor works
  const std::int64_t quotient = maxint / spread;
  // Scale 2 is the least that works; refuse when it would lift those values to maxint.
  if (quotient < 2 && spread >= maxint)
    exitWithError("link weights too large for the enumeration of optimal trees: scaled by 2, the "
                  "value " + std::to_string(spread / 2) + " would reach the solver's infinity " +
                  std::to_string(maxint));
  const int scale = static_cast<int>(std::clamp<std::int64_t>(quotient, 2, maxScale));
  log(3) << "scale for the tests of links: " << scale << " (largest link " << maxCost << ")\n";
  return scale;
}

int OptimalTreeEnumeration::chooseScale(const ReduceGraph& R) {
  std::int64_t links = std::max<std::int64_t>(R.contractCost, 0);  // no tree costs more
  for (int s = 1; s <= 2 * R.E; ++s)
    if (isLiveEdge(R, s)) links += R.arcs[s].cost;
  return chooseScale(R, links);
}

void OptimalTreeEnumeration::scaleCosts(ReduceGraph& R, int scale, bool up) {
  // A deleted slot's cost is read by nothing; scaled, it stops at maxint (the live ones stay below).
  for (int s = 1; s <= 2 * R.E; ++s)
    R.arcs[s].cost = up ? static_cast<int>(std::min<std::int64_t>(std::int64_t{R.arcs[s].cost} * scale, maxint))
                        : R.arcs[s].cost / scale;
  // maxCost may name a link deleted before: it is only a ceiling, kept below maxint.
  R.maxCost = up ? static_cast<int>(std::min<std::int64_t>(std::int64_t{R.maxCost} * scale, maxint)) : R.maxCost / scale;
  R.contractCost = up ? R.contractCost * scale : R.contractCost / scale;
}

void OptimalTreeEnumeration::deleteMarkedEdges(ReduceGraph& R, IntArray& mark) {
  for (int i = 1; i <= 2 * R.E; ++i) {
    if (!isLiveEdge(R, i) || mark[i] >= 0) continue;
    if (R.upperOk && R.inTree[R.ID[i]]) R.destroyUpper();
    R.delE[i] = R.delE[R.partner[i]] = 1;
    --R.Eanz;
    R.vertexWork[R.arcs[i].tail] = 1;
    R.vertexWork[R.arcs[i].head] = 1;
  }
  R.compactEdges(&mark);
}

std::int64_t OptimalTreeEnumeration::solveForced(ReduceGraph& R, int slot) {
  // Requiring both ends forces the edge in: a tree through both ends can take the edge in place
  // of a link of the path between them without costing more.
  int added[2];
  int addedCount = 0;
  for (int v : {R.arcs[slot].tail, R.arcs[slot].head}) {
    if (R.isReq[v] != 0) continue;
    if (R.terminals.size() < static_cast<std::size_t>(R.R) + 2) R.terminals.resize(R.R + 2, 0);
    R.terminals[++R.R] = v;
    R.isReq[v] = R.R;
    added[addedCount++] = v;
  }
  const int value = search_.run(R, maxint);
  for (int k = addedCount - 1; k >= 0; --k) {
    R.isReq[added[k]] = 0;
    R.terminals[R.R--] = 0;
  }
  return value;
}

std::int64_t OptimalTreeEnumeration::solveFirst(Graph& graph, ReduceGraph& R) {
  copy_.reset();
  const int order = shell.Iget("canonicalOrder", 2);
  const bool asRead = R.V == graph.V && R.E == graph.E && R.Eanz == graph.E && R.contractCost == 0;
  if (order <= 0 || !asRead) return search_.run(R, maxint);
  Graph canonical;
  numbering_.build(graph, canonical,
                   order == 1 ? CanonicalNumbering::Order::colours : CanonicalNumbering::Order::sweep);
  CurrentGraphScope scope(canonical);
  copy_.emplace(canonical);
  const int value = search_.run(*copy_, maxint);
  R.lowerValue = copy_->lowerValue;
  R.upperValue = copy_->upperValue;
  IntArray tree(1, 0);
  for (int k = 1; k <= solutionList[0]; ++k) {
    const int s = slotOfCopy(R, solutionList[k]);
    TESMO_CHECK(s == 0, "OptimalTreeEnumeration");
    tree.push_back(s);
  }
  tree[0] = static_cast<int>(tree.size()) - 1;
  std::copy(tree.begin(), tree.end(), solutionList.begin());
  return value;
}

int OptimalTreeEnumeration::slotOfCopy(const ReduceGraph& R, int c, const std::vector<char>* taken) const {
  const Arc& a = copy_->arcs[c];
  const int u = numbering_.oldNumber(a.tail), v = numbering_.oldNumber(a.head);
  for (int s = R.nextLiveSlot(u, 0); s != 0; s = R.nextLiveSlot(u, s))
    if (R.arcs[s].head == v && R.arcs[s].cost == a.cost && !(taken && (*taken)[s])) return s;
  return 0;
}

void OptimalTreeEnumeration::putEdgeIntoTree(const ReduceGraph& R, int slot) {
  const int count = solutionList[0];
  const int other = R.partner[slot];
  for (int k = 1; k <= count; ++k)
    if (solutionList[k] == slot || solutionList[k] == other) return;
  // The tree holds a path between the edge's ends whose links all cost 0 (else the forced tree
  // would not be optimal); the edge replaces the first link of that path.
  const int from = R.arcs[slot].tail;
  const int to = R.arcs[slot].head;
  std::vector<int> via(static_cast<std::size_t>(R.V) + 1, 0);  // tree entry reaching a vertex
  std::vector<char> seen(static_cast<std::size_t>(R.V) + 1, 0);
  std::vector<int> stack = {from};
  seen[from] = 1;
  while (!stack.empty() && !seen[to]) {
    const int v = stack.back();
    stack.pop_back();
    for (int k = 1; k <= count; ++k) {
      const Arc& a = R.arcs[solutionList[k]];
      const int w = a.tail == v ? a.head : a.head == v ? a.tail : 0;
      if (w == 0 || seen[w]) continue;
      seen[w] = 1;
      via[w] = k;
      stack.push_back(w);
    }
  }
  if (!seen[to]) {
    if (solutionList.size() < static_cast<std::size_t>(count) + 2) solutionList.resize(count + 2, 0);
    solutionList[++solutionList[0]] = slot;
    return;
  }
  solutionList[via[to]] = slot;
}

// Every step decides an edge by the value of its search: a value the search did not prove
// optimal would put a wrong edge into the network or leave one out. A search the time limit cut
// short ends the enumeration before this (cutShort); what is left here are node scripts that
// delete without proof.
void OptimalTreeEnumeration::requireProven(const ReduceGraph& R, std::int64_t value) {
  if (R.lowerValue >= value) return;
  exitWithError("the exact search proved no optimum (lower bound " + std::to_string(R.lowerValue) +
                ", tree " + std::to_string(value) +
                "): the network of all optimal trees cannot be given; use node scripts without "
                "heuristic deletions");
}

bool OptimalTreeEnumeration::outOfTime() {
  if (!timeLimitReached()) return false;
  log(1) << "time limit reached: no further search\n";
  timedOut = true;
  return true;
}

bool OptimalTreeEnumeration::cutShort(const ReduceGraph& R, std::int64_t value) {
  if (R.lowerValue >= value || !timeLimitReached()) return false;
  log(1) << "time limit reached in a search: its value " << value << " is not proven\n";
  timedOut = true;
  return true;
}

bool OptimalTreeEnumeration::endCutShort(ReduceGraph& R, int scale) {
  if (scale > 1) scaleCosts(R, scale, false);
  optimalValue = value_;
  if (optimumProven) provenLower = value_;
  log(0) << "the time limit ended the search for all optimal trees: " << count
         << (optimumProven ? " optimal trees found, of cost " : " tree found, not proven optimal, of cost ")
         << value_ << (optimumProven ? "" : ", lower bound " + std::to_string(provenLower)) << std::endl;
  solutionList[0] = 0;
  return false;
}

int OptimalTreeEnumeration::ruleOutByReducedCosts(ReduceGraph& R, std::int64_t optimum, IntArray& mark) {
  int ruledOut = ruleOutIn(R, optimum, mark);
  if (!copy_) return ruledOut;
  // The ascents of the copy too: which terminal's ascent comes close depends on how ties fall
  // (ovomucoid at one mutation: 205,548 links ruled out in the file's numbering, 382,517 in the
  // instance's own; ringe at one mutation: 2,037 and 1,978). Every bound holds, so the links
  // either rules out are out, and a link keeps the better of its bounds.
  std::vector<std::int64_t> slack = std::move(slackOfIdentity_);
  IntArray copyMark(2 * static_cast<std::size_t>(copy_->E) + 1, 0);
  ruleOutIn(*copy_, optimum, copyMark);
  std::vector<std::int64_t> copySlack = std::move(slackOfIdentity_);
  slackOfIdentity_ = std::move(slack);
  if (slackOfIdentity_.empty() && !copySlack.empty())
    slackOfIdentity_.assign(static_cast<std::size_t>(R.IDmax) + 1, std::numeric_limits<std::int64_t>::min());
  // Links of the same ends and cost are told apart by taking each of R's slots once.
  std::vector<char> taken(2 * static_cast<std::size_t>(R.E) + 1, 0);
  for (int c = 1; c <= 2 * copy_->E; ++c) {
    if (!isLiveEdge(*copy_, c)) continue;
    const int s = slotOfCopy(R, c, &taken);
    TESMO_CHECK(s == 0, "OptimalTreeEnumeration");
    taken[s] = taken[R.partner[s]] = 1;
    if (mark[s] != 0) continue;
    if (copyMark[c] < 0) {
      setMark(R, mark, s, -1);
      ++ruledOut;
    } else if (!copySlack.empty()) {
      slackOfIdentity_[R.ID[s]] = std::max(slackOfIdentity_[R.ID[s]], copySlack[copy_->ID[c]]);
    }
  }
  copy_.reset();
  return ruledOut;
}

int OptimalTreeEnumeration::ruleOutIn(ReduceGraph& R, std::int64_t optimum, IntArray& mark) {
  slackOfIdentity_.clear();
  const int rootCount = shell.Iget("enumerationRoots", 8);
  if (rootCount <= 0 || R.R < 2) return 0;
  slackOfIdentity_.assign(static_cast<std::size_t>(R.IDmax) + 1, std::numeric_limits<std::int64_t>::min());
  AscentEngine engine(R);
  engine.applyToInstance = 0;  // the bounds are read here; the instance keeps its own
  const IntArray roots = spreadRoots(R.R, rootCount);
  int ruledOut = 0;
  for (int r = 1; r <= roots[0]; ++r) {
    engine.run(roots[r]);
    if (engine.disconnected()) continue;
    // The distances overwrite the reduced costs of arcs beyond the stored tree's gap; the test
    // below needs them as the ascent left them.
    reducedCosts_.assign(engine.reducedCosts().begin(), engine.reducedCosts().end());
    engine.reducedCostDistances();
    const std::int64_t gap = optimum - engine.lowerBound();
    TESMO_CHECK(gap < 0, "OptimalTreeEnumeration");
    const IntArray& fromRoot = engine.distancesFromRoot();
    const IntArray& toTerminal = engine.distancesToTerminal();
    // Orient a tree away from the root: it costs at least the bound plus the reduced costs of a
    // path from the root to the arc's tail, the arc, and a path from its head to a terminal. A
    // subtree without a terminal consists of zero-cost links only (else the tree is not optimal),
    // so the terminal path counts only beyond an arc of positive cost.
    auto excess = [&](int s) {
      const Arc& a = R.arcs[s];
      std::int64_t bound = std::int64_t{fromRoot[a.tail]} + reducedCosts_[s];
      if (a.cost > 0) bound += toTerminal[a.head];
      return bound;
    };
    const int before = ruledOut;
    for (int s = 1; s <= 2 * R.E; ++s) {
      if (!isLiveEdge(R, s) || mark[s] != 0) continue;
      // A tree may take the link either way.
      const std::int64_t least = std::min(excess(s), excess(R.partner[s]));
      if (least > gap) {
        setMark(R, mark, s, -1);
        ++ruledOut;
      } else {
        slackOfIdentity_[R.ID[s]] = std::max(slackOfIdentity_[R.ID[s]], least - gap);
      }
    }
    log(3) << "ascent from terminal " << roots[r] << ": bound " << engine.lowerBound() << " of " << optimum
           << ", links ruled out " << ruledOut - before << "\n";
  }
  return ruledOut;
}

// Tree values are then multiples of the discount, and the search closes a node whose bound comes
// within a discount of the optimum; a discount that does not divide the step leaves it only the
// unit (ovomucoid at one mutation: a discount of 33 on a step of 10,000, 141 processor seconds
// against 63 for 10).
std::int64_t OptimalTreeEnumeration::commonDivisorDiscount(std::int64_t step, std::int64_t most) {
  if (step <= 1 || most <= 1) return 1;
  if (most >= step) return step;
  std::int64_t best = 1;
  for (std::int64_t k = 1; k * k <= step; ++k) {
    if (step % k != 0) continue;
    if (k <= most) best = std::max(best, k);
    if (step / k <= most) best = std::max(best, step / k);
  }
  return best;
}

void OptimalTreeEnumeration::setMark(const ReduceGraph& R, IntArray& mark, int s, int value) {
  mark[s] = mark[R.partner[s]] = value;
}

void OptimalTreeEnumeration::indexSlots(const ReduceGraph& R) {
  slotOfIdentity_.assign(static_cast<std::size_t>(R.IDmax) + 1, 0);
  for (int s = 1; s <= 2 * R.E; ++s)
    if (isLiveEdge(R, s)) slotOfIdentity_[R.ID[s]] = s;
}

int OptimalTreeEnumeration::sideOf(int v) const {
  if (treeStamp_[v] != treeStampNow_) return 0;
  const int t = enter_[v];
  if (t >= enter_[bottom_] && t < leave_[bottom_]) return bottomSide_;
  if (t >= enter_[belowTop_] && t < leave_[belowTop_]) return 0;  // inside the key path
  return 3 - bottomSide_;
}

void OptimalTreeEnumeration::sideDistances(const ReduceGraph& R, int from, std::int64_t limit) {
  const int other = 3 - from;
  IntArray& dist = distance_[from];
  IntArray& pred = predecessor_[from];
  IntArray& stamp = reachedStamp_[from];
  IntArray& reached = reached_[from];
  IndexedHeap& heap = *heaps_[from];
  const int current = ++stamp_;
  sideStamp_[from] = current;
  heap.clearHeap();
  int count = 0;
  auto addSource = [&](int v) {
    if (stamp[v] == current) return;
    stamp[v] = current;
    pred[v] = 0;
    reached[++count] = v;
    heap.heapInsert(v, 0);
  };
  // Side 1 is the smaller part and is searched in full. Side 2 is searched only through the
  // vertices side 1 reached within the limit: a vertex on a path of cost at most the limit
  // between the parts lies no farther from side 1 than the limit less its distance to side 2,
  // and so does every vertex on its shortest path to side 2.
  const bool restricted = from == 2;
  const IntArray& firstStamp = reachedStamp_[1];
  const IntArray& firstDist = distance_[1];
  const int firstCurrent = sideStamp_[1];
  if (!restricted) {
    const int lo = enter_[bottom_], hi = leave_[bottom_];
    if (bottomSide_ == from) {
      for (int t = lo; t < hi; ++t) addSource(treeOrder_[t]);
    } else {
      const int innerLo = enter_[belowTop_], innerHi = leave_[belowTop_];
      for (int t = 0; t < innerLo; ++t) addSource(treeOrder_[t]);
      for (int t = innerHi; t < treeVertexCount_; ++t) addSource(treeOrder_[t]);
    }
  } else {
    for (int r = sourceCount_[1] + 1; r <= reached_[1][0]; ++r)
      if (sideOf(reached_[1][r]) == from) addSource(reached_[1][r]);
  }
  sourceCount_[from] = count;
  for (int w = heap.heapExtractMin(); w >= 0; w = heap.heapExtractMin()) {
    if (sideOf(w) == other) continue;  // reached, not passed
    for (int i = sortedStart_[w]; i < sortedStart_[w + 1]; ++i) {
      const int s = sortedSlots_[i];
      const std::int64_t d = std::int64_t{dist[w]} + R.arcs[s].cost;
      if (d > limit) break;  // the slots come cheapest first
      const int y = R.arcs[s].head;
      if (sideOf(y) == from) continue;
      if (restricted && (firstStamp[y] != firstCurrent || firstDist[y] + d > limit)) continue;
      if (stamp[y] != current) {
        stamp[y] = current;
        pred[y] = s;
        reached[++count] = y;
        heap.heapInsert(y, static_cast<int>(d));
      } else if (heap.position(y) != 0 && d < dist[y]) {
        pred[y] = s;
        heap.heapDecreaseKey(y, static_cast<int>(d));
      }
    }
  }
  reached[0] = count;
}

// Every vertex's live slots, cheapest first, so that the searches of the key-path exchange,
// bounded by a key path's cost, stop at the first dearer link: vertices of high degree have
// mostly dear ones. The per-vertex buffers are sized once per vertex count.
void OptimalTreeEnumeration::prepareExchange(const ReduceGraph& R) {
  const std::size_t vertexSlots = static_cast<std::size_t>(R.V) + 1;
  if (treeDegree_.size() != vertexSlots) {
    treeDegree_.assign(vertexSlots, 0);
    treeFirst_.assign(vertexSlots, 0);
    onPath_.assign(vertexSlots, 0);
    treeStamp_.assign(vertexSlots, 0);
    enter_.assign(vertexSlots, 0);
    leave_.assign(vertexSlots, 0);
    treeOrder_.assign(vertexSlots, 0);
    treeStampNow_ = 0;
    for (int k = 1; k <= 2; ++k) {
      distance_[k].assign(vertexSlots, 0);
      predecessor_[k].assign(vertexSlots, 0);
      reachedStamp_[k].assign(vertexSlots, 0);
      reached_[k].assign(vertexSlots + 1, 0);
      heaps_[k].emplace(R.V, distance_[k]);
    }
    stamp_ = 0;
  }
  sortedStart_.assign(vertexSlots + 1, 0);
  sortedSlots_.clear();
  for (int v = 1; v <= R.V; ++v) {
    sortedStart_[v] = static_cast<int>(sortedSlots_.size());
    for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s)) sortedSlots_.push_back(s);
    std::sort(sortedSlots_.begin() + sortedStart_[v], sortedSlots_.end(),
              [&](int a, int b) { return R.arcs[a].cost < R.arcs[b].cost; });
  }
  sortedStart_[R.V + 1] = static_cast<int>(sortedSlots_.size());
}

int OptimalTreeEnumeration::otherTreeEnd(const ReduceGraph& R, int k, int v) const {
  const Arc& a = R.arcs[tree_[k]];
  return a.tail == v ? a.head : a.tail;
}

bool OptimalTreeEnumeration::isKeyVertex(const ReduceGraph& R, int v) const {
  return R.isReq[v] != 0 || treeDegree_[v] != 2;
}

// The tree of n links in tree_ as lists of incidences per vertex (treeLinks_[2i] the link,
// [2i + 1] the next incidence; treeFirst_ the first, treeDegree_ their number); returns its cost.
std::int64_t OptimalTreeEnumeration::loadTree(const ReduceGraph& R, int n) {
  treeLinks_.assign(4 * static_cast<std::size_t>(n) + 2, 0);
  std::int64_t treeCost = 0;
  int incidences = 0;
  for (int k = 1; k <= n; ++k) {
    treeCost += R.arcs[tree_[k]].cost;
    for (int v : {R.arcs[tree_[k]].tail, R.arcs[tree_[k]].head}) {
      ++treeDegree_[v];
      treeLinks_[2 * incidences] = k;
      treeLinks_[2 * incidences + 1] = treeFirst_[v];
      treeFirst_[v] = ++incidences;
    }
  }
  return treeCost;
}

// The tree rooted at a key vertex, its vertices numbered in depth-first order: a subtree is then
// a range of numbers, and every key path runs down from its upper end, so that the part below it
// is the subtree of its lower end and the rest lies outside the subtree of the path's first link.
void OptimalTreeEnumeration::numberTree(const ReduceGraph& R, int n) {
  ++treeStampNow_;
  treeVertexCount_ = 0;
  if (n == 0) return;
  int root = R.arcs[tree_[1]].tail;
  if (!isKeyVertex(R, root)) root = R.arcs[tree_[1]].head;
  for (int k = 1; k <= n && !isKeyVertex(R, root); ++k)
    for (int v : {R.arcs[tree_[k]].tail, R.arcs[tree_[k]].head})
      if (isKeyVertex(R, v)) root = v;
  // walk_ holds the vertices being visited; walked_ per vertex the next incidence to try,
  // and the parent's incidence rides in leave_ until the vertex is left.
  walk_.assign(1, root);
  treeStamp_[root] = treeStampNow_;
  enter_[root] = treeVertexCount_;
  treeOrder_[treeVertexCount_++] = root;
  leave_[root] = treeFirst_[root];
  while (!walk_.empty()) {
    const int u = walk_.back();
    const int i = leave_[u];
    if (i == 0) {
      leave_[u] = treeVertexCount_;
      walk_.pop_back();
      continue;
    }
    leave_[u] = treeLinks_[2 * (i - 1) + 1];
    const int w = otherTreeEnd(R, treeLinks_[2 * (i - 1)], u);
    if (treeStamp_[w] == treeStampNow_) continue;
    treeStamp_[w] = treeStampNow_;
    enter_[w] = treeVertexCount_;
    treeOrder_[treeVertexCount_++] = w;
    leave_[w] = treeFirst_[w];
    walk_.push_back(w);
  }
  TESMO_CHECK(treeVertexCount_ != n + 1, "OptimalTreeEnumeration");
}

// Walks from key vertex a along tree link `first` through inner vertices to the next key
// vertex, which it returns; the path's links go to pathLinks_ (count first), its cost to
// pathCost.
int OptimalTreeEnumeration::walkKeyPath(const ReduceGraph& R, int a, int first, std::int64_t& pathCost) {
  pathLinks_.assign(1, 0);
  pathCost = 0;
  int k = first, v = a;
  while (true) {
    walked_[k] = 1;
    pathLinks_.push_back(k);
    pathCost += R.arcs[tree_[k]].cost;
    v = otherTreeEnd(R, k, v);
    if (isKeyVertex(R, v)) break;
    int next = 0;
    for (int j = treeFirst_[v]; j != 0; j = treeLinks_[2 * (j - 1) + 1])
      if (treeLinks_[2 * (j - 1)] != k) next = treeLinks_[2 * (j - 1)];
    k = next;
  }
  pathLinks_[0] = static_cast<int>(pathLinks_.size()) - 1;
  return v;
}

// The key path's ends a and b: the upper one is an ancestor of the lower one. The smaller of the
// two parts the path leaves is side 1, the one searched in full.
void OptimalTreeEnumeration::placeKeyPath(const ReduceGraph& R, int a, int b) {
  const bool aOnTop = enter_[a] < enter_[b];
  const int top = aOnTop ? a : b;
  bottom_ = aOnTop ? b : a;
  const int nearTop = aOnTop ? pathLinks_[1] : pathLinks_[pathLinks_[0]];
  belowTop_ = otherTreeEnd(R, nearTop, top);
  const int below = leave_[bottom_] - enter_[bottom_];
  const int above = treeVertexCount_ - (leave_[belowTop_] - enter_[belowTop_]);
  bottomSide_ = below <= above ? 1 : 2;
}

// Why a path found here closes an optimal tree: the tree is optimal, so no path between the two
// parts, its inner vertices outside both, costs less than the key path. Were the path to the
// tail of a positive-cost link x-y and the path from its head to share a vertex z, the detour
// through z would cost less; so the two paths and the link form a simple path, and the parts
// joined by it are a tree of the same cost.
template <class OnTree>
int OptimalTreeEnumeration::exchangeKeyPaths(const ReduceGraph& R, const IntArray& mark, OnTree&& onTree) {
  prepareExchange(R);
  pendingTrees_.assign(solutionList.begin(), solutionList.begin() + solutionList[0] + 1);
  int found = 0;
  for (std::size_t head = 0; head < pendingTrees_.size();) {
    const int n = pendingTrees_[head];
    tree_.assign(pendingTrees_.begin() + static_cast<std::ptrdiff_t>(head),
                 pendingTrees_.begin() + static_cast<std::ptrdiff_t>(head + n + 1));
    head += static_cast<std::size_t>(n) + 1;
    const std::int64_t treeCost = loadTree(R, n);
    numberTree(R, n);
    walked_.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int start = 0; start < 2 * n; ++start) {
      const Arc& startArc = R.arcs[tree_[start / 2 + 1]];
      const int a = start % 2 == 0 ? startArc.tail : startArc.head;
      if (!isKeyVertex(R, a)) continue;
      for (int i = treeFirst_[a]; i != 0; i = treeLinks_[2 * (i - 1) + 1]) {
        const int first = treeLinks_[2 * (i - 1)];
        if (walked_[first]) continue;
        std::int64_t pathCost = 0;
        const int b = walkKeyPath(R, a, first, pathCost);
        if (pathCost == 0) continue;
        for (int p = 1; p <= pathLinks_[0]; ++p) onPath_[pathLinks_[p]] = 1;
        placeKeyPath(R, a, b);
        sideDistances(R, 1, pathCost);
        sideDistances(R, 2, pathCost);
        found += replaceKeyPath(R, mark, n, pathCost, treeCost, onTree);
        for (int p = 1; p <= pathLinks_[0]; ++p) onPath_[pathLinks_[p]] = 0;
      }
    }
    for (int k = 1; k <= n; ++k)
      for (int v : {R.arcs[tree_[k]].tail, R.arcs[tree_[k]].head}) {
        treeDegree_[v] = 0;
        treeFirst_[v] = 0;
      }
  }
  return found;
}

// Every path of the key path's cost between its two parts through a link x-y of positive cost
// not yet marked gives a tree: onTree is called with it in solutionList, and it is queued to be
// varied in turn. Returns their number.
template <class OnTree>
int OptimalTreeEnumeration::replaceKeyPath(const ReduceGraph& R, const IntArray& mark, int n,
                                           std::int64_t pathCost, std::int64_t treeCost, OnTree& onTree) {
  int found = 0;
  // A link x-y of the new path has an end reached from a side it is not on: x outside side 1,
  // or y outside side 2 (then x may lie on side 1 and y on side 2).
  auto tryLink = [&](int s, int x, int y) {
    const std::int64_t c = R.arcs[s].cost;
    if (c <= 0 || mark[s] != 0 || sideOf(x) == 2 || sideOf(y) == 1) return;
    if (reachedStamp_[1][x] != sideStamp_[1] || reachedStamp_[2][y] != sideStamp_[2]) return;
    if (std::int64_t{distance_[1][x]} + c + distance_[2][y] != pathCost) return;
    // The new tree: the two parts, the path to x, the link, the path from y.
    walk_.assign(1, 0);
    for (int t = 1; t <= n; ++t)
      if (!onPath_[t]) walk_.push_back(tree_[t]);
    for (int u = x; predecessor_[1][u] != 0; u = R.arcs[predecessor_[1][u]].tail)
      walk_.push_back(predecessor_[1][u]);
    walk_.push_back(s);
    for (int u = y; predecessor_[2][u] != 0; u = R.arcs[predecessor_[2][u]].tail)
      walk_.push_back(predecessor_[2][u]);
    walk_[0] = static_cast<int>(walk_.size()) - 1;
    std::int64_t cost = 0;
    for (int t = 1; t <= walk_[0]; ++t) cost += R.arcs[walk_[t]].cost;
    TESMO_CHECK(cost != treeCost, "OptimalTreeEnumeration");
    solutionList.assign(walk_.begin(), walk_.end());
    onTree();
    ++found;
    pendingTrees_.insert(pendingTrees_.end(), walk_.begin(), walk_.end());
  };
  // x reached from side 1 off it (side 2 included: then the link may come straight from side
  // 1), or y reached from side 2 off it.
  for (int from = 1; from <= 2; ++from) {
    const IntArray& reached = reached_[from];
    for (int r = sourceCount_[from] + 1; r <= reached[0]; ++r) {
      const int u = reached[r];
      const std::int64_t room = pathCost - distance_[from][u];
      for (int i = sortedStart_[u]; i < sortedStart_[u + 1]; ++i) {
        const int s = sortedSlots_[i];
        if (R.arcs[s].cost > pathCost) break;
        const int w = R.arcs[s].head;
        if (from == 1) {
          if (R.arcs[s].cost <= room) tryLink(s, u, w);
          if (sideOf(u) == 2) tryLink(s, w, u);
        } else if (R.arcs[s].cost <= room) {
          tryLink(s, w, u);
        }
      }
    }
  }
  return found;
}

// The tables of a pass, empty: the trees' store grows with them, at most one tree per step, each
// at most one arc per input link.
void OptimalTreeEnumeration::startPass(const Graph& graph, const ReduceGraph& R) {
  const int E = R.E;
  count = 0;
  nextFree_ = 1;
  starts.assign(static_cast<std::size_t>(E) + 4, 0);
  store.assign(static_cast<std::size_t>(graph.V) * 4 + 16, 0);
  mark_.assign(2 * static_cast<std::size_t>(E) + 1, 0);
  hash_.setUp(E + 3, std::max(1, R.V), store.data(), starts.data());
  value_ = 0;
  inSolCount_ = 0;
  exchanged_ = 0;
  // As edge identities, which stay while deletions move the slots.
  knownTree_.assign(1, 0);
}

// The tree in solutionList becomes the known optimal tree.
void OptimalTreeEnumeration::keepKnownTree(const ReduceGraph& R) {
  knownTree_.assign(1, 0);
  for (int k = 1; k <= solutionList[0]; ++k) {
    knownTree_.push_back(R.ID[solutionList[k]]);
    ++knownTree_[0];
  }
}

// Stores the tree in solutionList, as arcs of graph, unless the same tree is stored already.
void OptimalTreeEnumeration::recordTree(const Graph& graph, ReduceGraph& R) {
  ++count;
  starts[count] = nextFree_;
  value_ = expandSolutionTree(R, solutionList, graph);
  const std::size_t need = static_cast<std::size_t>(nextFree_) + solutionList[0] + 1;
  if (store.size() <= need) {
    store.resize(std::max(need + 1, 2 * store.size()), 0);
    hash_.setStore(store.data());
  }
  for (int k = 1; k <= solutionList[0]; ++k) store[nextFree_++] = solutionList[k];
  store[nextFree_++] = 0;
  starts[0] = count;
  if (hash_.checkAndInsert(count) == 0) {
    nextFree_ = starts[count];
    starts[count] = 0;
    starts[0] = --count;
  }
}

// Marks the links of the tree in solutionList as lying in an optimal tree.
void OptimalTreeEnumeration::markTree(const ReduceGraph& R) {
  for (int k = 1; k <= solutionList[0]; ++k) {
    const int u = solutionList[k];
    TESMO_CHECK(mark_[u] < 0, "OptimalTreeEnumeration");
    if (mark_[u] == 0) {
      setMark(R, mark_, u, 1);
      ++inSolCount_;
    }
  }
}

// A tree that differs from a found one in a single key path needs no search of its own.
void OptimalTreeEnumeration::varyKnownTree(const Graph& graph, ReduceGraph& R) {
  if (!exchange_ || knownTree_[0] == 0) return;
  solutionList.assign(knownTree_.begin(), knownTree_.end());
  for (int k = 1; k <= solutionList[0]; ++k) solutionList[k] = slotOfIdentity_[solutionList[k]];
  exchanged_ += exchangeKeyPaths(R, mark_, [&]() {
    markTree(R);
    recordTree(graph, R);
  });
}

// The optimum and one optimal tree first: every later search is judged against them. Most links
// lie in no optimal tree, and the reduced costs of a few dual ascents show it without a search.
// Deleting them leaves every optimal tree, and so every later search its answer: whether some
// optimal tree holds one of the tested links. Returns the optimum (R's costs).
std::int64_t OptimalTreeEnumeration::solveAndRuleOut(Graph& graph, ReduceGraph& R) {
  verbose = shell.Iget("rVerbose", 1);
  R.clearUpper();
  R.lowerValue = 0;
  const std::int64_t optimum = solveFirst(graph, R);
  verbose = shell.Iget("verbose", 2);
  if (cutShort(R, optimum)) {
    // The best tree the search found is all the run has; without one, the heuristic's.
    optimumProven = false;
    provenLower = R.lowerValue;
    if (solutionList[0] == 0) {
      R.clearUpper();
      upper(R);
      IntArray tree;
      storedTreeSlots(R, tree);
      if (solutionList.size() < tree.size()) solutionList.resize(tree.size(), 0);
      std::copy(tree.begin(), tree.end(), solutionList.begin());
    }
    R.upperOk = 0;
    if (solutionList[0] == 0) exitWithError("no tree joins all taxa");
    recordTree(graph, R);
    return optimum;
  }
  R.upperOk = 0;
  if (optimum >= maxint) exitWithError("no tree joins all taxa");
  requireProven(R, optimum);
  markTree(R);
  keepKnownTree(R);
  recordTree(graph, R);
  const int linksBefore = R.Eanz;
  const int ruledOut = ruleOutByReducedCosts(R, optimum, mark_);
  log(2) << "\nlinks in no optimal tree by reduced costs: " << ruledOut << " of " << linksBefore << "\n";
  ruleOutDearLinks(R, optimum);
  deleteMarkedEdges(R, mark_);
  return optimum;
}

// A link dearer than the optimum without the contracted cost is in no optimal tree either; it
// goes before the scale is chosen, so that its cost does not limit the factor.
void OptimalTreeEnumeration::ruleOutDearLinks(ReduceGraph& R, std::int64_t optimum) {
  int dear = 0;
  for (int s = 1; s <= 2 * R.E; ++s)
    if (isLiveEdge(R, s) && mark_[s] == 0 && std::int64_t{R.arcs[s].cost} > optimum - R.contractCost) {
      setMark(R, mark_, s, -1);
      ++dear;
    }
  if (dear > 0) log(2) << "links dearer than the optimum: " << dear << "\n";
}

// Steps are numbered by the live edges in slot order.
void OptimalTreeEnumeration::numberSteps(const ReduceGraph& R) {
  stepOfIdentity_.assign(static_cast<std::size_t>(R.IDmax) + 1, 0);
  int step = 0;
  for (int i = 1; i <= 2 * R.E; ++i)
    if (isLiveEdge(R, i)) stepOfIdentity_[R.ID[i]] = ++step;
}

void OptimalTreeEnumeration::logStep(const ReduceGraph& R, int i, std::int64_t value) const {
  log(2) << "\nStep: " << stepOfIdentity_[R.ID[i]] << " of " << R.Eanz << ". " << "sols" << ":" << count << ", "
         << "inSolCount" << ":" << inSolCount_ << ", " << "val" << ":" << value << ", " << std::endl;
}

// A zero-cost edge cannot be made cheaper: it is forced in, one at a time.
void OptimalTreeEnumeration::testZeroCostLinks(Graph& graph, ReduceGraph& R, std::int64_t optimum) {
  for (int i = 1; i <= 2 * R.E; ++i) {
    if (!isLiveEdge(R, i) || mark_[i] != 0 || R.arcs[i].cost != 0) continue;
    if (outOfTime()) return;
    verbose = shell.Iget("rVerbose", 1);
    R.clearUpper();
    R.lowerValue = 0;
    const std::int64_t value = solveForced(R, i);
    verbose = shell.Iget("verbose", 2);
    logStep(R, i, value);
    R.upperOk = 0;
    if (cutShort(R, value)) return;
    requireProven(R, value);
    // No tree through both ends (a part of the network that no taxon reaches), or only dearer
    // ones: the link is in no optimal tree, and that tree is not recorded.
    if (value != optimum) {
      setMark(R, mark_, i, -1);
      continue;
    }
    putEdgeIntoTree(R, i);
    markTree(R);
    keepKnownTree(R);
    recordTree(graph, R);
    varyKnownTree(graph, R);
  }
}
  // The other edges are tested in groups, each edge made `discount` cheaper: a tree holding m of
  // them costs c - m x discount, so a tree below the optimum is either an optimal tree through
  // some of them or a dearer one through several; the search's optimum is the optimum exactly
  // when no optimal tree holds any of them. A discount of a share of the costs' common step
  // (option enumerationShare, rounded down to a divisor of the step) leaves the search a margin
  // below the optimum, so that its nodes close with a lower bound short of it, as when one
  // optimal tree is searched for; the edges of a dearer tree found below the optimum are tested
  // later, and a single edge never yields one (a dearer tree costs at least a step more). A
  // thousandth (ovomucoid at one mutation: 10 on a step of 10,000) beat a tenth and a hundredth
  // there (63-65 against 83-85 and 69-70 processor seconds: no dearer trees, 31 searches against
  // 47-51) and kept ringe and the flu-like network as they were; but with no dearer tree to end
  // it, a search can branch long, which the node budget below bounds. A group rules its edges
  // out with one search; the edges of a group that an optimal tree found leaves out are tested
  // again. Groups start at option enumerationGroup, double while searches rule them out (up to
  // enumerationMaxGroup, halved where the links' reduced-cost bounds drop a class, see below) and
  // fall back once a tree is found. A search that closes at its root costs about the reductions
  // of the whole network, whatever the group's size: on large networks the groups start by
  // default at a hundredth of the links to test and may grow to a tenth (ovomucoid at one
  // mutation: 135,550 links, searches of 2.5 to 9 s each for groups of 1,351 to 13,511 links).
  // Starting at a 25th took ovomucoid from 58 to 52 processor seconds but ringe at one mutation
  // from 22 to 25.5, and starting at a 50th met a group that needs hundreds of nodes. The
  // searches split on the vertices of the tested edges first.
  // Edges ruled out are deleted after each search that rules them out, so that the next searches
  // work on fewer; the queue and the known tree hold edge identities, which deletions keep.
void OptimalTreeEnumeration::testInGroups(Graph& graph, ReduceGraph& R, std::int64_t optimum, int scale) {
  planGroups(R, scale);
  while (fillGroup()) {
    if (outOfTime()) return;
    const std::int64_t value = searchGroup(R, optimum);
    const bool below = value < optimum;
    if (!below && search_.search().budgetSpent()) {
      retryInHalves(R);
      continue;
    }
    if (!below && cutShort(R, value)) return;
    if (!below) requireProven(R, value);
    // The tree the search ends with, at the costs without discount: only an optimal one is kept.
    const std::int64_t cost = treeCost(R);
    TESMO_CHECK(cost < optimum, "OptimalTreeEnumeration");
    const bool optimalTree = cost == optimum;
    if (!below)
      for (int i : group_) setMark(R, mark_, i, -1);
    if (optimalTree) {
      markTree(R);
      keepKnownTree(R);
      recordTree(graph, R);
    }
    if (!below) {
      afterRuledOut(R);
      continue;
    }
    if (!optimalTree) {
      splitByDearerTree(R);
      continue;
    }
    afterOptimalTree(graph, R);
  }
}

// The queue of links to test (edge identities) and the groups' sizes and discount.
void OptimalTreeEnumeration::planGroups(const ReduceGraph& R, int scale) {
  queue_.clear();
  for (int i = 1; i <= 2 * R.E; ++i)
    if (isLiveEdge(R, i) && mark_[i] == 0 && R.arcs[i].cost > 0) queue_.push_back(R.ID[i]);
  const int links = static_cast<int>(std::min<std::size_t>(queue_.size(), maxint));
  largestGroup_ =
      static_cast<std::size_t>(std::max(1, shell.Iget("enumerationMaxGroup", std::max(999, links / 10))));
  quickNodes_ = shell.Iget("enumerationQuickNodes", 20);
  nodeBudget_ = std::max(0, shell.Iget("enumerationNodeBudget", 50));
  firstGroup_ = std::min(
      largestGroup_, static_cast<std::size_t>(std::max(1, shell.Iget("enumerationGroup", std::max(100, links / 100)))));
  groupLimit_ = firstGroup_;
  baseStep_ = BranchAndBound::costStep(R);
  discount_ = commonDivisorDiscount(baseStep_, baseStep_ / std::max(1, shell.Iget("enumerationShare", 1000)));
  log(3) << "discount of a tested link: " << discount_ << ", first group " << firstGroup_ << ", largest "
         << largestGroup_ << "\n";
  // Links whose reduced-cost bound came closest to ruling them out go first, in the large groups
  // that searches rule out quickly; the links nearest to an optimal tree come last.
  bySlack_ = slackOfIdentity_.size() == static_cast<std::size_t>(R.IDmax) + 1;
  if (bySlack_)
    std::stable_sort(queue_.begin(), queue_.end(),
                     [&](int a, int b) { return slackOfIdentity_[a] > slackOfIdentity_[b]; });
  indexSlots(R);
  group_.clear();
  group_.reserve(largestGroup_);
  waited_.assign(static_cast<std::size_t>(R.IDmax) + 1, 0);
  // The links come in classes of reduced-cost bounds a cost step apart (at most about five
  // classes): a group holds links of one class, and the largest group halves, down to the first
  // size, where a lower class begins. The links of a lower class leave a search less room, and
  // large groups of them made single searches branch long (ringe at one mutation: 51 nodes for
  // 999 links, where two groups of half the size needed 1 to 7).
  classWidth_ = 1;
  if (bySlack_ && !queue_.empty()) {
    const auto [least, most] = std::minmax_element(queue_.begin(), queue_.end(), [&](int a, int b) {
      return slackOfIdentity_[a] < slackOfIdentity_[b];
    });
    const std::int64_t spread = slackOfIdentity_[*most] / 4 - slackOfIdentity_[*least] / 4;
    classWidth_ = std::max({std::int64_t{1}, baseStep_ / scale, spread + 1});
  }
  currentClass_ = queue_.empty() ? 0 : slackClass(queue_.front());
  head_ = 0;
}

std::int64_t OptimalTreeEnumeration::slackClass(int id) const {
  return bySlack_ ? slackOfIdentity_[id] / classWidth_ : 0;
}

// The next group from the queue: links not decided since they were queued, of one class, at
// most groupLimit_ of them. False when none is left.
bool OptimalTreeEnumeration::fillGroup() {
  if (head_ >= queue_.size()) return false;
  group_.clear();
  groupStart_ = head_;
  for (; head_ < queue_.size() && group_.size() < groupLimit_; ++head_) {
    const int id = queue_[head_];
    const int i = slotOfIdentity_[id];
    if (mark_[i] != 0) continue;
    if (slackClass(id) < currentClass_) {
      if (!group_.empty()) break;
      currentClass_ = slackClass(id);
      largestGroup_ = std::max(std::min(firstGroup_, largestGroup_), largestGroup_ / 2);
      groupLimit_ = std::min(groupLimit_, largestGroup_);
      log(3) << "links of a lower reduced-cost class, groups of at most " << largestGroup_ << "\n";
    }
    group_.push_back(i);
  }
  return !group_.empty();
}

void OptimalTreeEnumeration::changeGroupCosts(ReduceGraph& R, std::int64_t by) {
  for (int i : group_) {
    R.arcs[i].cost = static_cast<int>(R.arcs[i].cost + by);
    R.arcs[R.partner[i]].cost = static_cast<int>(R.arcs[R.partner[i]].cost + by);
  }
}

std::int64_t OptimalTreeEnumeration::treeCost(const ReduceGraph& R) {
  std::int64_t cost = R.contractCost;
  for (int k = 1; k <= solutionList[0]; ++k) cost += R.arcs[solutionList[k]].cost;
  return cost;
}

// The exact search with the group's links made cheaper by the discount; returns its value (the
// tree it ends with in solutionList), the costs restored.
std::int64_t OptimalTreeEnumeration::searchGroup(ReduceGraph& R, std::int64_t optimum) {
  changeGroupCosts(R, -discount_);
  verbose = shell.Iget("rVerbose", 1);
  R.clearUpper();
  R.lowerValue = 0;
  // A tree found before is optimal and holds none of these edges (they are unmarked): as the
  // search's starting upper bound it leaves only the question whether a tree through them is
  // as short.
  if (knownTree_[0] > 0) {
    offered_ = knownTree_;
    for (int k = 1; k <= offered_[0]; ++k) offered_[k] = slotOfIdentity_[offered_[k]];
    R.setUpper(offered_, nullptr, 0);
  }
  const auto searchStart = std::chrono::steady_clock::now();
  // No tree costs less than the optimum (proven) less the discount of every tested link: a node
  // of the search that has lost those links costs a multiple of the common step again, and this
  // bound rounded up to one may close it.
  BranchAndBound::Hints hints;
  hints.knownLower = optimum - static_cast<std::int64_t>(group_.size()) * discount_;
  // Any tree below the optimum settles the search: an optimal one through some of the links,
  // or a dearer one that splits the group.
  hints.stopBelow = optimum;
  hints.baseStep = discount_ < baseStep_ ? baseStep_ : 0;
  hints.splitOnAttachment = false;
  // A search of many links that branches past the budget is given up and its group tested
  // again in halves; a single link is searched to the end, so every link gets decided.
  hints.maxSteps = group_.size() > 1 ? nodeBudget_ : 0;
  const std::int64_t value = search_.run(R, maxint, hints);
  verbose = shell.Iget("verbose", 2);
  logStep(R, group_.front(), value);
  log(3) << "group of " << group_.size() << " links, search "
         << std::chrono::duration<double>(std::chrono::steady_clock::now() - searchStart).count() << " s, nodes "
         << search_.search().steps() << "\n";
  if (value < maxint) TESMO_CHECK(treeCost(R) != value, "OptimalTreeEnumeration");
  changeGroupCosts(R, discount_);
  R.upperOk = 0;
  if (value >= maxint) exitWithError("no tree joins all taxa");
  return value;
}

// Puts the queue's segment of the group back: the links decided before (skipped by fillGroup)
// first, then `ids`; the next group starts there.
void OptimalTreeEnumeration::requeueSegment(const std::vector<int>& ids) {
  std::size_t at = groupStart_;
  for (std::size_t k = groupStart_; k < head_; ++k)
    if (mark_[slotOfIdentity_[queue_[k]]] != 0) queue_[at++] = queue_[k];
  for (int id : ids) queue_[at++] = id;
  head_ = groupStart_;
}

// Nothing proven and no tree found: the same links again, in halves (ovomucoid at one mutation,
// groups from 2,702 links on: one of 10,808 links ran past 575 nodes and six minutes; with the
// budget it gave up after 46 s, and its halves took 5 and 1 nodes).
void OptimalTreeEnumeration::retryInHalves(const ReduceGraph& R) {
  splitFirst_.clear();
  for (int i : group_) splitFirst_.push_back(R.ID[i]);
  requeueSegment(splitFirst_);
  log(3) << "node budget spent: the group again in halves of " << group_.size() / 2 << " links\n";
  largestGroup_ = std::max<std::size_t>(1, group_.size() / 2);
  groupLimit_ = largestGroup_;
}

// The group's links lie in no optimal tree and are deleted. A search that had to branch much is
// a sign of links near the optimal trees, which make large groups slow: from then on the groups
// stay below half its size.
void OptimalTreeEnumeration::afterRuledOut(ReduceGraph& R) {
  if (search_.search().steps() > quickNodes_) largestGroup_ = std::max<std::size_t>(1, group_.size() / 2);
  groupLimit_ = std::min(largestGroup_, 2 * groupLimit_);
  deleteMarkedEdges(R, mark_);
  indexSlots(R);
}

// A dearer tree through several of the links: they wait at the end of the queue (once each), and
// the others are tested again without them. When the tree holds all of them, or one that waited
// before, each half is tested on its own; a single link never yields such a tree, so the
// splitting ends.
void OptimalTreeEnumeration::splitByDearerTree(const ReduceGraph& R) {
  if (group_.size() == 1) exitWithError("the exact search gave a dearer tree through one tested link");
  inDearerTree_.assign(2 * static_cast<std::size_t>(R.E) + 1, 0);
  for (int k = 1; k <= solutionList[0]; ++k) {
    inDearerTree_[solutionList[k]] = 1;
    inDearerTree_[R.partner[solutionList[k]]] = 1;
  }
  others_.clear();
  bool waitedBefore = false;
  for (int i : group_) {
    if (!inDearerTree_[i])
      others_.push_back(R.ID[i]);
    else if (waited_[R.ID[i]])
      waitedBefore = true;
  }
  log(3) << "a dearer tree through " << group_.size() - others_.size() << " of " << group_.size()
         << " tested links\n";
  if (others_.empty() || waitedBefore) {
    splitSharingTree(R);
    return;
  }
  for (int i : group_)
    if (inDearerTree_[i]) {
      waited_[R.ID[i]] = 1;
      queue_.push_back(R.ID[i]);
    }
  head_ -= others_.size();
  std::copy(others_.begin(), others_.end(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
  // Groups beyond the first size that hold such a tree are too large for the discount: the
  // largest group halves (ovomucoid at one mutation: groups of 8,000 links gave dearer trees
  // through 25 to 56 of them five searches in a row, 15 s each).
  if (group_.size() > firstGroup_) largestGroup_ = std::max(firstGroup_, group_.size() / 2);
  groupLimit_ = std::min(others_.size(), largestGroup_);
}

// The group is tested again in two halves that share the dearer tree's tested links out between
// them, so that neither holds that tree again (in queue order the links of such a tree came
// back together, and plain halves found it again down to groups of 84).
void OptimalTreeEnumeration::splitSharingTree(const ReduceGraph& R) {
  splitFirst_.clear();
  splitSecond_.clear();
  int taken = 0;
  for (int i : group_)
    if (inDearerTree_[i]) (taken++ % 2 == 0 ? splitFirst_ : splitSecond_).push_back(R.ID[i]);
  const std::size_t half = std::max({std::size_t{1}, group_.size() / 2, splitFirst_.size()});
  for (int i : group_)
    if (!inDearerTree_[i]) (splitFirst_.size() < half ? splitFirst_ : splitSecond_).push_back(R.ID[i]);
  splitFirst_.insert(splitFirst_.end(), splitSecond_.begin(), splitSecond_.end());
  requeueSegment(splitFirst_);
  log(3) << "the group again in halves of " << half << " and " << group_.size() - half
         << " links that share out the tree's\n";
  groupLimit_ = half;
}

// An optimal tree through some of the links: the others are tested again, at the end of the
// queue, and the tree is varied.
void OptimalTreeEnumeration::afterOptimalTree(const Graph& graph, ReduceGraph& R) {
  groupLimit_ = std::min(firstGroup_, largestGroup_);
  bool progress = false;
  for (int i : group_) {
    if (mark_[i] != 0)
      progress = true;
    else
      queue_.push_back(R.ID[i]);
  }
  if (!progress) exitWithError("the exact search gave a tree through none of the tested links");
  varyKnownTree(graph, R);
}

// The edges left are the network of all optimal trees; the costs go back to the input's.
// True when the deletions removed a vertex.
bool OptimalTreeEnumeration::finishPass(ReduceGraph& R, int scale, bool pruneEquivalent) {
  deleteMarkedEdges(R, mark_);
  const int liveVertices = R.Vanz;
  if (pruneEquivalent) R.removeVertices();
  // Only strictly cheaper detours delete an edge here, so every optimal tree survives.
  triangle2(R, true);
  scaleCosts(R, scale, false);
  R.lowerValue = R.upperValue = static_cast<int>(value_);
  optimalValue = value_;
  solutionList[0] = 0;
  return liveVertices != R.Vanz;
}

bool OptimalTreeEnumeration::pass(Graph& graph, ReduceGraph& R) {
  chooseProblemClass(R);
  const bool pruneEquivalent = shell.Iget("pruneEquivalent", 0) != 0;
  if (pruneEquivalent) R.removeVertices();
  startPass(graph, R);
  exchange_ = shell.Iget("enumerationExchange", 1) != 0;
  std::int64_t optimum = R.contractCost;  // in R's costs, contractCost included
  if (R.Eanz == 0) {
    solutionList.assign(std::max<std::size_t>(solutionList.size(), 2), 0);
    R.setUpper(solutionList, nullptr, 1);
    recordTree(graph, R);
  } else {
    optimum = solveAndRuleOut(graph, R);
    if (timedOut) return endCutShort(R, 1);
  }
  // Chosen for the edges left: fewer edges allow a larger factor, and so larger groups below.
  const int scale = chooseScale(R, optimum);
  scaleCosts(R, scale, true);
  optimum *= scale;
  indexSlots(R);
  varyKnownTree(graph, R);
  numberSteps(R);
  testZeroCostLinks(graph, R, optimum);
  if (!timedOut) testInGroups(graph, R, optimum, scale);
  if (timedOut) return endCutShort(R, scale);
  log(2) << "\ntrees found by exchanging a key path: " << exchanged_ << "\n";
  return finishPass(R, scale, pruneEquivalent);
}

void OptimalTreeEnumeration::enumerate(Graph& graph, ReduceGraph& R) {
  while (pass(graph, R)) {
    log(1) << "\n\nfound biologically equivalent solutions.\n";
    log(1) << "restarting computation in a pruned network.\n\n\n";
  }
}

void enumerateOptimalTrees(int& count, IntArray& store, IntArray& starts, Graph& graph,
                           ReduceGraph& R) {
  OptimalTreeEnumeration enumeration;
  enumeration.enumerate(graph, R);
  count = enumeration.count;
  store = std::move(enumeration.store);
  starts = std::move(enumeration.starts);
}

namespace {

// Like enumerateOptimalTrees, with what the time limit left.
void enumerateInto(OptimalNetwork& result, Graph& graph, ReduceGraph& R) {
  OptimalTreeEnumeration enumeration;
  enumeration.enumerate(graph, R);
  result.count = enumeration.count;
  result.store = std::move(enumeration.store);
  result.starts = std::move(enumeration.starts);
  result.timedOut = enumeration.timedOut;
  result.optimumProven = enumeration.optimumProven;
  if (result.timedOut) {
    result.value = enumeration.optimalValue;
    result.lowerValue = enumeration.provenLower;
  }
}

}  // namespace

OptimalNetwork enumerateOptimalNetwork(Graph& graph) {
  OptimalNetwork result;
  ReduceGraph R(graph);
  enumerateInto(result, graph, R);
  if (result.timedOut) {
    result.network.assign(1, 0);
    return result;
  }
  result.value = R.upperValue;
  result.lowerValue = R.lowerValue;
  IntArray& network = result.network;
  network.assign(1, 0);
  for (int s = 1; s <= 2 * R.E; ++s)
    if (isLiveEdge(R, s)) network.push_back(s);
  network[0] = static_cast<int>(network.size()) - 1;
  result.links = network[0];
  ScopedVerbosity quiet(0);
  expandSolution(R, network, graph);
  return result;
}

}  // namespace tesmo
