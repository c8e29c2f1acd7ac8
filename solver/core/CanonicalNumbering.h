#pragma once
// A numbering of an instance's vertices computed from the instance alone (terminals, costs and the
// shape of the graph), not from the order in which a file happened to name them.
//
// The search breaks many ties by vertex number (the branching vertex, the order in which reductions
// and ascents walk the vertices), so one instance written with two numberings, for example as an
// STP file and as a network file, may take very different times. Solving the renumbered copy makes
// both the same run. Vertices are told apart by colour refinement: a vertex starts with its kind
// (terminal or not) and degree, and each round adds the multiset of (cost, colour) of its
// neighbours; colours are ranks of these signatures, so they do not depend on the input numbers.
// Vertices the refinement cannot tell apart (symmetric ones) keep their input order among
// themselves.

#include "Graph.h"

#include <vector>

namespace tesmo {

// Makes h the copy of g (a graph after buildAdjacency) with g's vertex v numbered number[v] (a
// permutation of 1..V): the arcs of each vertex by the new number of their head, the terminals
// in increasing order, contractCost carried over, no identities. oldArc, when given, receives
// g's arc for each arc of h.
void renumberGraph(const Graph& g, const IntArray& number, Graph& h, IntArray* oldArc = nullptr);

class CanonicalNumbering {
public:
  enum class Order {
    colours = 1,  // by refined colour
    sweep = 2,    // breadth first from the first colour, neighbours by cost and colour
  };

  // Makes h the copy of g (a graph after buildAdjacency) in the canonical numbering, as
  // renumberGraph does. maxRounds bounds the refinement.
  void build(const Graph& g, Graph& h, Order order, int maxRounds = 64);

  // New number of g's vertex v, and g's vertex of h's number w.
  int newNumber(int v) const { return newNumber_[v]; }
  const IntArray& newNumbers() const { return newNumber_; }
  int oldNumber(int w) const { return oldNumber_[w]; }
  // g's arc for arc a of h.
  int oldArc(int a) const { return oldArc_[a]; }
  // Rewrites a count-prefixed list of h's arcs into g's arcs, in place.
  void arcsBack(IntArray& list) const;
  // Classes the refinement ended with (V when it told every vertex apart).
  int classes() const { return classes_; }

private:
  // One round: colours by rank of (colour, sorted (cost, neighbour colour) list); the new count.
  int refine(const Graph& g);
  void orderByColours(int V);
  void orderBySweep(const Graph& g);
  // Breadth first from start over the vertices not marked with stamp (marking them); the
  // vertices in order are queue_[0..count), count returned.
  int sweepFrom(const Graph& g, int start, int stamp);

  IntArray colour_, nextColour_;
  std::vector<std::pair<int, int>> entries_;   // per arc (cost, colour of its head), sorted per tail
  IntArray byRank_;                            // vertices sorted by signature
  IntArray newNumber_, oldNumber_, oldArc_;
  IntArray queue_, mark_;
  std::vector<int> heads_;
  int classes_ = 0;
};

}  // namespace tesmo
