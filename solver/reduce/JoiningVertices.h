#pragma once
// Keeps the terminals joined when a heuristic is about to take vertices out of the instance
// (delete them, or replace them by links that may skip some of their paths): among the vertices
// it was about to take, it spares the fewest it finds needed so that the terminals stay joined by
// live links between the vertices left.

#include "ReduceGraph.h"
#include "UnionFind.h"

namespace tesmo {

class JoiningVertices {
public:
  // Sized for R as it is now; R may change between calls as long as V does not grow.
  explicit JoiningVertices(const ReduceGraph& R);

  // removable[v] != 0 marks v as about to be taken (terminals must not be marked). Clears the
  // marks of the vertices that must stay for the terminals to remain joined through unmarked
  // vertices, and returns how many it cleared (0 when the unmarked vertices join them already,
  // the usual case, found by one pass over the links). A terminal the whole live graph does not
  // reach stays apart: nothing more is spared for it.
  int spare(IntArray& removable);

  // The vertices whose marks the last spare cleared (count-prefixed).
  const IntArray& spared() const { return spared_; }

private:
  bool terminalsJoined();
  // Layered search from the terminals joined to the first one, a marked vertex counting 1 and
  // any other 0: the first unmarked vertex of another terminal's set it reaches, 0 when none.
  int nearestApartVertex(const IntArray& removable);
  void joinLiveNeighbours(int v, const IntArray& removable);

  const ReduceGraph& R_;
  UnionFind sets_;
  IntArray dist_, pred_, stack_, nextLayer_, holdsTerminal_, spared_;
};

}  // namespace tesmo
