/*
 * Replaces non-required vertices of small degree when no star through them is cheaper than a tree
 * joining their neighbours along bottleneck distances. steinerDegree first computes Voronoi
 * regions, second and third nearest terminals, a generalized MST upper bound and getFindSave. It
 * then gathers each candidate's live edges and tests every subset of 3 up to min(n, R.R) of them
 * with StarCheck, stepping with nextSubset. A vertex is handed to replaceVertex only if every
 * subset passes. StarCheck reuses its buffers for all vertices, so they are sized once for
 * maxDegree records. Adjacency is rebuilt and unreachable parts deleted after the loop.
 */
#include "SteinerDegree.h"

#include "LiveEdgeIterator.h"
#include "LogStream.h"
#include "RunTimer.h"
#include "Shell.h"
#include "StableSort.h"
#include "UnionFind.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tesmo {

namespace {

// Whether the star of v's records at the chosen positions is never cheaper than the tree that
// joins their far ends along bottleneck distances.
class StarCheck {
public:
  // Pairs and sort keys are numbered from 1, so slot 0 is unused. k*k+1 slots cover the s*(s-1)/2
  // pairs for any s up to k, e.g. 28 pairs for k = 8. sets_ is indexed by vertex number 1..V.
  StarCheck(ReduceGraph& R, int k) : R_(R), pairs_(static_cast<std::size_t>(k) * k + 1) {
    keys_.assign(pairs_.size(), 0);
    index_.assign(pairs_.size(), 0);
    keysWork_.assign(pairs_.size(), 0);
    indexWork_.assign(pairs_.size(), 0);
    sets_.assign(static_cast<std::size_t>(R.V) + 1, 0);
  }

  bool starNotCheaper(const std::vector<Arc>& records, const std::vector<int>& subset) {
    const int s = static_cast<int>(subset.size());
    std::int64_t star = 0;
    for (int i : subset) star += records[i].cost;
    // count ends at s*(s-1)/2: 3 pairs for s = 3, 6 for s = 4.
    int count = 0;
    std::int64_t largest = 0, sum = 0;
    for (int i = 0; i < s; ++i)
      for (int j = i + 1; j < s; ++j) {
        const int a = records[subset[i]].head, b = records[subset[j]].head;
        const int d = R_.bottleneckDistance(a, b);
        ++count;
        pairs_[count] = {a, b, d};
        keys_[count] = d;
        sum += d;
        largest = std::max<std::int64_t>(largest, d);
      }
    std::int64_t tree = 0;
    if (s == 3) {
      // With three far ends the spanning tree is the two shorter sides of the triangle: distances
      // 4, 5 and 7 give 16 - 7 = 9.
      tree = sum - largest;
    } else {
      // Kruskal on the pair graph. Pairs are taken in ascending distance, and a pair counts only
      // when the union-find join merges two sets, until s - 1 edges join all s ends.
      stableSortWithIndex(count, keys_, index_, keysWork_, indexWork_);
      // Only the far ends in this subset are reset, because the union-find array is shared across
      // calls.
      for (int i : subset) sets_[records[i].head] = 0;
      int joins = 0;
      for (int p = 1; p <= count && joins < s - 1; ++p) {
        const Arc& pair = pairs_[index_[p]];
        if (!unionFindJoin(pair.tail, pair.head, true, sets_)) continue;
        ++joins;
        tree += pair.cost;
      }
    }
    // A tie counts as passing, so a star exactly as cheap as the tree does not block replacement.
    return star >= tree;
  }

private:
  ReduceGraph& R_;
  std::vector<Arc> pairs_;
  IntArray keys_, index_, keysWork_, indexWork_, sets_;
};

// Advances subset (positions in 0..n-1, ascending) to the next one of its size in lexicographic
// order; false after the last.
bool nextSubset(std::vector<int>& subset, int n) {
  const int s = static_cast<int>(subset.size());
  // Scans from the right for the first position not yet at its maximum n - s + i. Example n = 5,
  // {0,3,4}: positions 2 and 1 are at 4 and 3, so position 0 becomes 1 and the rest follow:
  // {1,2,3}.
  int i = s - 1;
  while (i >= 0 && subset[i] == n - s + i) --i;
  // Every position at its maximum means the last subset, e.g. {2,3,4} for n = 5, s = 3.
  if (i < 0) return false;
  ++subset[i];
  for (int j = i + 1; j < s; ++j) subset[j] = subset[j - 1] + 1;
  return true;
}

}  // namespace

void steinerDegree(ReduceGraph& R) {
  R.isReq[0] = 0;
  const int maxDegree = shell.Iget("maxDegree", 8);
  if (shell.Iget("speedtest", 0) != 0) {
    R.computeVoronoiRegions(maxint);
    runTimer.printProgress(3);
    R.generalizedMst();
  }
  R.computeVoronoiRegions(maxint);
  R.secondNearestTerminals(maxint);
  R.thirdNearestTerminals(maxint);
  runTimer.printProgress(3);
  R.generalizedMstUpper(0);
  R.getFindSave();

  int replaced = 0;
  std::int64_t newEdges = 0, removed = 0;
  // When blowUpMark has reached maxint no vertex is replaced. Only the rebuild and deletion below
  // run.
  if (R.blowUpMark >= maxint) {
    log(3) << "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ maxint=maxLink\n";
  } else {
    // std::max keeps the buffers non-empty when the option maxDegree is 0 or negative.
    StarCheck check(R, std::max(maxDegree, 1));
    std::vector<Arc> records;
    std::vector<int> subset;
    for (int v = 1; v <= R.V; ++v) {
      if (R.isReq[v] != 0 || R.degree[v] <= 2 || R.degree[v] > maxDegree) continue;
      records.clear();
      LiveEdgeIterator it(R, v);
      // At most maxDegree records are read. Together with the test below, a vertex needs fewer
      // than maxDegree live undeleted edges to be tried.
      while (nextLiveEdge(R, it) && static_cast<int>(records.size()) < maxDegree)
        if (!R.delE[it.slot]) records.push_back(*it.arc);
      const int n = static_cast<int>(records.size());
      if (n >= maxDegree) continue;
      bool fails = false;
      // Subset sizes grow from 3, and the first failing subset ends all sizes for this vertex.
      for (int s = 3; s <= std::min(n, R.R) && !fails; ++s) {
        subset.resize(s);
        for (int i = 0; i < s; ++i) subset[i] = i;
        do {
          fails = !check.starNotCheaper(records, subset);
        } while (!fails && nextSubset(subset, n));
      }
      if (fails) continue;
      // With two terminals every vertex of degree 3 or more passes, and each replacement adds up
      // to (degree - 1) * degree / 2 links: on a lattice they would outgrow the edge storage.
      if (R.lacksEdgeSpace(v)) {
        log(3) << "replacing stopped! (not enough memory)\n";
        break;
      }
      // replaceVertex reports the edges it added. removed counts the n edges of v, so the logged
      // difference is the net change in edges.
      newEdges += R.replaceVertex(v, true);
      removed += n;
      ++replaced;
    }
  }
  // Runs once after all replacements, and also when the loop was skipped or stopped early.
  R.rebuildAdjacency();
  R.deleteUnreachable();
  log(3) << "\nreplaced: " << replaced << " (new edges: " << newEdges
         << ", edge difference = " << (removed - newEdges) << ")\n";
}

}  // namespace tesmo
