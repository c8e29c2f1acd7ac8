#pragma once
// Writes the .sto result file: the tree or trees found, with their cost, then a byte-for-byte
// copy of the .out network that was solved. Links are named by their label (ordinal of the
// "Link" line in the .out file) and the names of their two end nodes.

#include "Graph.h"
#include "NameSpace.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace tesmo {

class StoWriter {
public:
  // input: the graph read from the .out file; labels: its per-arc link labels.
  StoWriter(const Graph& input, const IntArray& labels, const NameSpace& names);

  // Programs '1' and '2': one tree, a count-prefixed list of input arcs. A tree of program '2'
  // that the search did not prove optimal (a time limit, node scripts that delete without proof)
  // is not called optimal.
  bool writeTree(const std::string& stoPath, const std::string& outPath, char program,
                 std::int64_t cost, const IntArray& tree, bool proven = true) const;
  // Programs '3' and '4' ended by the time limit: the trees found (tree s the 0-terminated arc
  // list from store[starts[s]]), of the given cost, under the comment, in the layout of a tree
  // result (no network of all optimal trees, which was not completed).
  bool writeTrees(const std::string& stoPath, const std::string& outPath, std::int64_t cost,
                  const std::string& comment, const IntArray& store, const IntArray& starts,
                  int treeCount) const;
  static constexpr const char* bestTreeComment = "The best tree found, not proven optimal";
  static constexpr const char* someOptimalTreesComment =
      "Optimal trees found within the time limit, not necessarily all of them";

  // Programs '3' and '4': the network of all optimal trees (count-prefixed input arcs) and, for
  // '4', the trees: tree s is the 0-terminated arc list from store[starts[s]].
  bool writeNetwork(const std::string& stoPath, const std::string& outPath, char program,
                    const IntArray& network, std::int64_t optimalValue, const IntArray& store,
                    const IntArray& starts, int treeCount) const;

  // Why the last write failed: the file could not be written, or a link to be written does not
  // join the ends of the .out file's link of that number (then nothing is written).
  const std::string& error() const { return error_; }

  static constexpr const char* header = "STO File, Tarvane package, Format Version 1.0";

private:
  // Reads the .out file and the ends of its links; false when it cannot be read.
  void readNetwork(const std::string& outPath) const;
  // Appends the link line of `arc` after checking it against the .out's link of its label.
  bool writeLink(std::ostream& out, int arc) const;
  // "Section Sub s" with the links of the 0-terminated arc list from `first`.
  bool writeTreeSection(std::ostream& out, int s, const int* first) const;
  // Writes the text, the network section and the end. False when anything failed.
  bool finish(const std::string& stoPath, const std::string& text) const;

  const Graph& input_;
  const IntArray& labels_;
  const NameSpace& names_;
  mutable std::string network_;  // the .out file's bytes
  mutable std::vector<std::pair<std::string, std::string>> outEnds_;  // [label] -> its two ends
  mutable std::string error_;
};

}  // namespace tesmo
