#pragma once
// Reads an .out network file into the solver's instance: one vertex per node name, one edge per
// "Link" line costing the summed weights of its mutated characters; nodes whose names do not
// begin with "mv" are required.

#include "Graph.h"
#include "NameSpace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmo {

// One "Link" line of the link list: its number, its two node names (trimmed, and as written) and
// the column (1-based) of its first mutation field. Keys longer than their 6 columns, like link
// numbers longer than 5 digits, push the rest of the line to the right.
struct OutLink {
  int number = 0;
  std::string_view a, b;
  std::string_view rawA, rawB;  // as written, blanks included
  std::size_t mutations = 0;
};
// Nothing when the line is not a well-formed link line.
std::optional<OutLink> parseLinkLine(std::string_view line);

// The lines of an .out file's text. In a text that holds an LF, each LF ends a line, together with
// the CRs just before it (CR LF, and CR CR LF from a second conversion); CRs that end the text end
// its last line, and any other CR stays in its line. A text without LF ends its lines with CR. A
// last line without a line end is a line too.
std::vector<std::string_view> splitOutLines(std::string_view text);

// Fills g (arc pairs 2k-1/2k for the k-th link, ID = k, terminals) and names, without building
// the adjacency. Returns false with a message for an unreadable, malformed or cut-short file, on
// the same rules as the drawing window's reader, so that both take and refuse the same files; the
// network ends at an "End" line as in a .sto file. Mutation positions without weight are also
// logged one by one.
bool parseOutFile(const std::string& path, Graph& g, NameSpace& names, std::string& error);

// parseOutFile, then buildAdjacency and the size line; any failure ends the run with status 1.
void readOutFile(const std::string& path, Graph& g, NameSpace& names);

}  // namespace tesmo
