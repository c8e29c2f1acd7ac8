#pragma once
// Reading networks into a diagram: .out network files of the median-joining and reduced-median
// calculations, .sto result files of the solver (which embed the .out network) and the older
// fixed-column .dia diagram files. Files are read as they are: CR LF, LF and CR all end a line, and
// the file on disk is never rewritten.

#include "Network_Diagramm.h"

#include <string>
#include <vector>

// Reads a .out file into `diagram` (cleared first). Positions are not read: the diagram is laid out
// afterwards. Shows the long-links warning when mutation lists were cut. False with `error` set,
// naming the line where there is one, when the file cannot be read, is empty or binary, or does
// not agree with itself as the solver requires it to: link numbers out of step, a node named
// twice or a link end that is no node, a link line outside the link list, no links or no taxon
// among their ends, a weight outside 0..1600000000, a character weighted twice or a mutated
// character without weight; or when it was cut off (its last line without a line end unless that
// line shows itself whole, the link list, frequencies or weights without their closing star line,
// characters or taxa left unnamed in a file that names them), holds a negative frequency, one past an int, or a frequency total past an int.
// Names and information lines are optional. Node keys longer than their 6 columns are read whole.
// The solver takes and refuses the same files.
bool LoadOutFile(TNetwork_Diagramm& diagram, const std::string& fileName,
                 std::string* error = nullptr);

// Reads a .sto file into `diagram` (cleared first): its network section and the Steiner trees and
// network. False with `error` set when the file cannot be read, a count or link number is not an
// integer, a section has no "End" line or no network section exists (a cut-off file), a tree's
// link count disagrees with its link lines, a tree or network link is no link of the network or
// names other ends than the network's link of that number, the file holds a second network
// section, or the embedded network is refused as a .out file is.
bool LoadStoFile(TNetwork_Diagramm& diagram, const std::string& fileName,
                 std::string* error = nullptr);

// Reads .out network lines from lines[pos] up to and including the first line beginning "End" (or
// to the end) into `diagram`, and finishes the nodes (labels, totals, equivalent frequencies, one
// pie each). Leaves `pos` after the consumed lines.
// Throws std::runtime_error on a malformed link or frequency line, a negative frequency or one
// past an int, or when the frequencies add up past an int.
void ReadOutNetworkSection(TNetwork_Diagramm& diagram, const std::vector<std::string>& lines,
                           std::size_t& pos);

// Reads a .dia file into `diagram` (cleared first). Shows the reader's messages itself; false after
// an error. A link or help-point link to a node the file does not hold, or a negative count, is
// refused naming the line; `namesLine`, when given, tells after a refusal whether the message
// named it, so that the caller need add nothing. Taxa of one name open with a warning, as in an
// .fdi file, and equivalent pairs naming no node are left out with a warning.
bool LoadDiaFile(TNetwork_Diagramm& diagram, const std::string& fileName, bool* namesLine = nullptr);
