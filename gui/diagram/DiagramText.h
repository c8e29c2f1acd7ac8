#pragma once
// Small text helpers shared by the diagram file readers and writers.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TNetwork_Diagramm;

namespace diagramtext {

// The `count` characters of `line` from 1-based column `from`; fewer when the line is shorter.
std::string Columns(std::string_view line, std::size_t from, std::size_t count);
// From 1-based column `from` to the end of the line.
std::string ColumnsFrom(std::string_view line, std::size_t from);

// A decimal integer with an optional sign, surrounded by blanks or not; nothing when the text is
// anything else or does not fit 32 bits.
std::optional<int> ParseInteger(std::string_view text);
// A decimal real number, surrounded by blanks or not.
std::optional<double> ParseReal(std::string_view text);

// The number of an information group from the text after "Group" or "TAXON_GROUP" ("2" gives 2,
// "007" gives 7): -1 when the text does not start with a digit or the number does not fit an int,
// so a file's oversized group number is passed over like any other unknown one.
int GroupNumber(std::string_view text);

// Shown after reading when links had more mutations than a link can keep.
std::string LongEdgesWarning();

// Shown after a diagram with positions past what a drawing can hold was brought within it
// (TNetwork_Diagramm::BringIntoReach, which zoomed it out by `factor`): names the first such
// position, `item` in the 0-based `line`, and what was changed.
std::string BroughtIntoReachWarning(std::size_t line, const std::string& item, double factor);

// Leaves out the equivalent pairs of `diagram` that name a node it does not hold, `lines` holding
// the 0-based line of each pair as read, and returns the warning that names them with their
// lines; empty when every pair names two nodes.
std::string LeaveOutPairsNamingNoNode(TNetwork_Diagramm& diagram, const std::vector<std::size_t>& lines);

// `base` numbered from 2 on, as "Alpha (2)": the first such name that `taken` leaves free.
std::string NumberedName(const std::string& base, const std::function<bool(const std::string&)>& taken);

// The 0-based lines of a diagram file from which its taxa, links, help-point links and equivalent
// pairs were read, one per element in order.
struct TReadLines {
  std::vector<std::size_t> taxa, links, helpPointLinks, pairs;
};

// What a diagram file that names its nodes by name alone leaves to check once read, each as a
// warning that names the lines; `diagram` holds the file's elements, and every link and
// help-point link end is one of its nodes. Taxa of one name: what names the name goes to the
// first of them, as the drawing finds nodes, and every later one takes a name of its own that no
// node has ("B (2)"); the warning names the taxa's lines, the lines of what names them, the links
// that now join the first to itself and the taxa left without links. Equivalent pairs that name
// no node are left out (LeaveOutPairsNamingNoNode). Empty when there is nothing to check.
std::vector<std::string> ResolveNodeNames(TNetwork_Diagramm& diagram, const TReadLines& lines);

}  // namespace diagramtext
