/*
 * Runs the branch and bound on an instance under the caller's verbosity, then reads the tree R
 * holds into a count-prefixed list of R's slots, kept in tree() and copied to the front of the
 * shared solution list.
 */
#include "Branching.h"

#include "Check.h"
#include "ScopedVerbosity.h"
#include "SelfCheck.h"

#include <algorithm>

namespace tesmo {

void storedTreeSlots(const ReduceGraph& R, IntArray& tree) {
  tree.assign(1, 0);
  if (!R.upperOk) return;
  for (int s = 1; s <= 2 * R.E; ++s) {
    // Each edge once: deleted slots and the higher slot of each partner pair are skipped.
    if (R.delE[s] || s > R.partner[s]) continue;
    const int id = R.ID.empty() ? s : R.ID[s];
    if (id >= 0 && static_cast<std::size_t>(id) < R.inTree.size() && R.inTree[id]) {
      tree.push_back(s);
      ++tree[0];
    }
  }
}

int Branching::run(ReduceGraph& R, int verbosity, const BranchAndBound::Hints& hints) {
  if (R.lowerValue == maxint)
    exitWithWarning("Original->lowerValue==maxint", 261, "branching", R.warningDump());
  ScopedVerbosity scope;
  if (verbosity != maxint) verbose = verbosity;
  const int value = search_.run(R, "G", 1, hints);
  // Callers read the tree from the solution list as R's slots.
  storedTreeSlots(R, tree_);
  if (tree_[0] > 0) checkAfterStep(R, "branching");
  if (solutionList.size() < tree_.size()) solutionList.resize(tree_.size(), 0);
  std::copy(tree_.begin(), tree_.end(), solutionList.begin());
  return value;
}

}  // namespace tesmo
