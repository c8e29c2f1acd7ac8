/*
 * Improves a Steiner tree by local moves. respan re-spans a slot list through TreeCompletion over
 * the vertices it touches, and build splits the current tree_ into key paths over a compact tree
 * adjacency. tryMove takes out one key path, or a non-terminal key vertex with all its paths,
 * labels the parts left and rejoins them by bounded Dijkstra searches in joinNearestPart. run
 * repeats build and the first improving move until none improves; each accepted move changes
 * tree_, so build must run again before the next. keyPathSearch feeds R's stored tree in and
 * offers the result to setUpper.
 */
#include "KeyPathSearch.h"

#include "LogStream.h"

#include <algorithm>

namespace tesmo {

KeyPathSearch::KeyPathSearch(const SlotView& view)
    : view_(view), V_(view.graph().V), required_(V_ + 1, 0), edgeTail_(V_ + 1, 0), edgeHead_(V_ + 1, 0),
      treeDegree_(V_ + 1, 0), adjStart_(V_ + 1, 0), adjEdge_(2 * V_ + 2, 0), treeVertex_(V_), pathOfEdge_(V_ + 1, 0),
      removedEdge_(V_), labelled_(V_), part_(V_ + 1, 0), dist_(V_ + 1, 0), predSlot_(V_ + 1, 0), reached_(V_),
      settled_(V_), heap_(V_, dist_), flagged_(V_ + 1, 0), completion_(V_) {
  const Graph& g = view.graph();
  // required_ stays fixed for the whole search: the terminals of the graph at construction.
  for (int k = 1; k <= g.R; ++k) required_[g.terminals[k]] = 1;
}

bool KeyPathSearch::respan(IntArray& tree) {
  const Graph& g = view_.graph();
  // flagged_ is all zeros between calls: the ends of each slot are set for the completion and
  // cleared after it, whatever it returns.
  for (int i = 1; i <= tree[0]; ++i) {
    const Arc& a = view_.arc(tree[i]);
    flagged_[a.tail] = flagged_[a.head] = 1;
  }
  const bool joined = completion_.run(view_, flagged_.data(), required_.data(), g.R);
  for (int i = 1; i <= tree[0]; ++i) {
    const Arc& a = view_.arc(tree[i]);
    flagged_[a.tail] = flagged_[a.head] = 0;
  }
  if (!joined) return false;
  // The result goes to tree_, not to the argument; run copies it back at its end.
  completion_.writeSlots(tree_);
  weight_ = completion_.weight();
  return true;
}

void KeyPathSearch::build() {
  // Only the previous tree's vertices had nonzero degree, so resetting them clears treeDegree_
  // without a pass over all V.
  for (int v : treeVertices_) treeDegree_[v] = 0;
  treeVertices_.clear();
  treeVertex_.clear();
  const int n = tree_[0];
  for (int e = 1; e <= n; ++e) {
    const Arc& a = view_.arc(tree_[e]);
    edgeTail_[e] = a.tail;
    edgeHead_[e] = a.head;
    for (int x : {a.tail, a.head}) {
      if (treeVertex_.insert(x)) treeVertices_.push_back(x);
      ++treeDegree_[x];
    }
  }
  // Each vertex's edges in one block: the block's end first, filled backwards.
  int end = 0;
  // adjStart_[v] first holds the end of v's block, and each edge decrements it before writing, so
  // it ends at the block's start. Example: vertices a then b with degrees 1 and 2 give ends 1 and
  // 3; a's edge lands at 0, b's edges at 2 then 1.
  for (int v : treeVertices_) adjStart_[v] = end += treeDegree_[v];
  for (int e = 1; e <= n; ++e) {
    adjEdge_[--adjStart_[edgeTail_[e]]] = e;
    adjEdge_[--adjStart_[edgeHead_[e]]] = e;
  }

  pathStart_.clear();
  pathEdges_.clear();
  pathA_.clear();
  pathB_.clear();
  pathWeight_.clear();
  // pathOfEdge_ stores the path index plus 1, so 0 marks an edge no walk has taken yet.
  for (int e = 1; e <= n; ++e) pathOfEdge_[e] = 0;
  for (int v : treeVertices_) {
    if (!isKey(v)) continue;
    // Each path is walked from one key end; its last edge is then marked, so the walk from the
    // other end skips it.
    for (int i = adjStart_[v]; i < adjStart_[v] + treeDegree_[v]; ++i) {
      int e = adjEdge_[i];
      if (pathOfEdge_[e] != 0) continue;
      const int p = static_cast<int>(pathA_.size());
      pathStart_.push_back(static_cast<int>(pathEdges_.size()));
      std::int64_t weight = 0;
      int at = v;
      for (;;) {
        pathEdges_.push_back(e);
        pathOfEdge_[e] = p + 1;
        weight += view_.arc(tree_[e]).cost;
        at = otherEnd(e, at);
        if (isKey(at)) break;
        // A non-key vertex has tree degree exactly 2, so the next edge is whichever of its two is
        // not e.
        const int* edges = &adjEdge_[adjStart_[at]];
        e = edges[0] == e ? edges[1] : edges[0];
      }
      pathA_.push_back(v);
      pathB_.push_back(at);
      pathWeight_.push_back(weight);
    }
  }
  // A sentinel, so path p's edges end before pathStart_[p+1] for the last path too.
  pathStart_.push_back(static_cast<int>(pathEdges_.size()));
}

std::int64_t KeyPathSearch::joinNearestPart(std::int64_t limit) {
  // Heap keys are int; capping keeps nd, which never exceeds limit when inserted, inside int.
  limit = std::min<std::int64_t>(limit, maxint - 1);
  if (limit < 0) return -1;
  reached_.clear();
  settled_.clear();
  heap_.clearHeap();
  // Multi-source Dijkstra at distance 0; reached_ drops the duplicates that sources_ collects.
  for (int v : sources_) {
    if (reached_.insert(v)) {
      predSlot_[v] = 0;
      heap_.heapInsert(v, 0);
    }
  }
  while (!heap_.empty()) {
    const int u = heap_.heapExtractMin();
    const std::int64_t d = dist_[u];
    // Keys come out in ascending order, so once one passes limit, no part lies within it.
    if (d > limit) return -1;
    settled_.mark(u);
    // Freed vertices have part 0, vertices outside the old tree are unlabelled, and merged parts
    // are skipped, so u is the nearest vertex of an unmerged part.
    if (labelled_.marked(u) && part_[u] > 0 && !merged_[part_[u]]) {
      for (int x = u; predSlot_[x] != 0;) {
        const int s = predSlot_[x];
        joinSlots_.push_back(s);
        // The path's vertices become sources of the next search; the last tail is a source
        // already.
        x = view_.arc(s).tail;
        sources_.push_back(x);
      }
      const int joined = part_[u];
      merged_[joined] = 1;
      for (int i = partBegin_[joined]; i < partBegin_[joined + 1]; ++i) sources_.push_back(partVertices_[i]);
      return d;
    }
    view_.forEach(u, [&](int s, const Arc& a) {
      const int w = a.head;
      if (settled_.marked(w)) return;
      const std::int64_t nd = d + a.cost;
      // Longer branches never enter the heap, which keeps each search within the remaining budget.
      if (nd > limit) return;
      if (reached_.insert(w)) {
        predSlot_[w] = s;
        heap_.heapInsert(w, static_cast<int>(nd));
      } else if (nd < dist_[w]) {
        predSlot_[w] = s;
        heap_.heapDecreaseKey(w, static_cast<int>(nd));
      }
    });
  }
  return -1;
}

bool KeyPathSearch::tryMove(const int* paths, int pathCount, int center) {
  removedEdge_.clear();
  labelled_.clear();
  std::int64_t removed = 0;
  for (int k = 0; k < pathCount; ++k) {
    const int p = paths[k];
    removed += pathWeight_[p];
    for (int i = pathStart_[p]; i < pathStart_[p + 1]; ++i) removedEdge_.mark(pathEdges_[i]);
    // The inner vertices leave the tree.
    for (int i = pathStart_[p]; i + 1 < pathStart_[p + 1]; ++i) {
      const int e = pathEdges_[i], f = pathEdges_[i + 1];
      // Consecutive edges of a path share exactly one vertex, the inner one.
      const int inner = edgeTail_[e] == edgeTail_[f] || edgeTail_[e] == edgeHead_[f] ? edgeTail_[e] : edgeHead_[e];
      labelled_.mark(inner);
      part_[inner] = 0;
    }
  }
  // Each of center's key paths ends at it, so labelling it freed keeps it out of every part.
  if (center != 0) {
    labelled_.mark(center);
    part_[center] = 0;
  }

  // The parts, each labelled from one end of a removed path.
  int parts = 0;
  partVertices_.clear();
  // partBegin_ starts as {0, 0}, so part p, numbered from 1, spans partBegin_[p] up to
  // partBegin_[p+1].
  partBegin_.assign(1, 0);
  partBegin_.push_back(0);
  for (int k = 0; k < pathCount; ++k) {
    for (int end : {pathA_[paths[k]], pathB_[paths[k]]}) {
      // An end reached by an earlier end's labelling, or freed, already has its part.
      if (labelled_.marked(end)) continue;
      ++parts;
      labelled_.mark(end);
      part_[end] = parts;
      stack_.assign(1, end);
      while (!stack_.empty()) {
        const int v = stack_.back();
        stack_.pop_back();
        partVertices_.push_back(v);
        for (int i = adjStart_[v]; i < adjStart_[v] + treeDegree_[v]; ++i) {
          const int e = adjEdge_[i];
          const int w = otherEnd(e, v);
          // The walk crosses only kept tree edges and stops at labelled vertices, freed ones
          // included.
          if (removedEdge_.marked(e) || labelled_.marked(w)) continue;
          labelled_.mark(w);
          part_[w] = parts;
          stack_.push_back(w);
        }
      }
      partBegin_.push_back(static_cast<int>(partVertices_.size()));
    }
  }

  // The searches grow from the smallest part: a search's ball grows with the vertices it starts
  // from.
  int first = 1;
  for (int p = 2; p <= parts; ++p)
    if (partBegin_[p + 1] - partBegin_[p] < partBegin_[first + 1] - partBegin_[first]) first = p;
  merged_.assign(static_cast<std::size_t>(parts) + 1, 0);
  merged_[first] = 1;
  sources_.assign(partVertices_.begin() + partBegin_[first], partVertices_.begin() + partBegin_[first + 1]);
  joinSlots_.clear();
  std::int64_t joined = 0;
  // parts-1 joins merge all parts, each limited by the removed weight not yet used, so the joining
  // paths weigh at most the removed ones, ties allowed. Example: removed 10 and a first join of 6
  // leave 4 for the next.
  for (int step = 1; step < parts; ++step) {
    const std::int64_t length = joinNearestPart(removed - joined);
    if (length < 0) return false;
    joined += length;
  }

  // The new tree's vertices: the parts' and the joining paths'; spanned anew over them.
  candidate_.assign(1, 0);
  for (int e = 1; e <= tree_[0]; ++e)
    if (!removedEdge_.marked(e)) candidate_.push_back(tree_[e]);
  candidate_.insert(candidate_.end(), joinSlots_.begin(), joinSlots_.end());
  candidate_[0] = static_cast<int>(candidate_.size()) - 1;
  const std::int64_t before = weight_;
  // respan writes tree_, so the old tree waits in savedTree_ and is swapped back when the move
  // fails or gains nothing.
  savedTree_.swap(tree_);
  if (respan(candidate_) && weight_ < before) return true;
  tree_.swap(savedTree_);
  weight_ = before;
  return false;
}

std::int64_t KeyPathSearch::run(IntArray& tree) {
  improvements_ = 0;
  if (!respan(tree)) return -1;
  std::vector<int> moves;
  for (;;) {
    build();
    bool improved = false;
    // First improvement: any gain restarts the loop with a rebuild, since the paths and adjacency
    // describe the old tree.
    for (int p = 0; p < static_cast<int>(pathA_.size()) && !improved; ++p) improved = tryMove(&p, 1, 0);
    for (std::size_t i = 0; i < treeVertices_.size() && !improved; ++i) {
      const int v = treeVertices_[i];
      // Terminals are never removed, and a vertex of degree under 3 is a leaf or lies inside a key
      // path.
      if (required_[v] || treeDegree_[v] < 3) continue;
      moves.clear();
      // Each tree edge of v starts a different key path, since the tree has no cycle; the minus 1
      // turns pathOfEdge_ back into a path index.
      for (int j = adjStart_[v]; j < adjStart_[v] + treeDegree_[v]; ++j) moves.push_back(pathOfEdge_[adjEdge_[j]] - 1);
      improved = tryMove(moves.data(), static_cast<int>(moves.size()), v);
    }
    if (!improved) break;
    ++improvements_;
  }
  // Copies only the count-prefixed part of tree_.
  tree.assign(tree_.begin(), tree_.begin() + tree_[0] + 1);
  return weight_;
}

void keyPathSearch(ReduceGraph& R) {
  if (!R.upperOk || R.R < 2) {
    log(3) << "key paths: no stored tree\n";
    return;
  }
  IntArray tree(1, 0);
  std::int64_t before = 0;
  // Takes each stored-tree link once, from its lower-numbered end, and sums the costs as the
  // weight to beat.
  for (int v = 1; v <= R.V; ++v)
    for (int s = R.nextLiveSlot(v, 0); s != 0; s = R.nextLiveSlot(v, s))
      if (R.arcs[s].head > v && R.inTree[R.ID[s]]) {
        tree.push_back(s);
        before += R.arcs[s].cost;
      }
  tree[0] = static_cast<int>(tree.size()) - 1;
  KeyPathSearch search{SlotView(R)};
  const std::int64_t after = search.run(tree);
  log(3) << "key paths: " << search.improvements() << " improvements, tree " << before << " --> " << after << "\n";
  // Only a strictly cheaper tree replaces the stored one; -1 means the stored slots did not join
  // the terminals.
  if (after >= 0 && after < before) R.setUpper(tree, "keyPath", 1);
}

}  // namespace tesmo
