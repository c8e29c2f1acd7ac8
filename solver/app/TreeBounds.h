#pragma once
// Bounds on the shortest tree of a network in 64 bits, cheap enough to judge before solving
// whether its value fits below the solver's infinity.

#include "Graph.h"

#include <cstdint>

namespace tesmo {

struct TreeBounds {
  std::int64_t upper = -1;  // cost of a tree joining every terminal (-1: the terminals are apart)
  std::int64_t lower = 0;   // no tree joining every terminal costs less
};

// The tree of the shortest paths between the terminals' nearest regions (the minimum spanning
// tree of the terminals' distances, each distance a path), with its non-terminal leaves cut off,
// gives the upper bound; that spanning tree costs at most 2 (1 - 1/R) times the shortest tree,
// which gives the lower bound.
TreeBounds shortestTreeBounds(const Graph& g);

}  // namespace tesmo
