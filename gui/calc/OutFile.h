#pragma once
// The .out network file: fixed columns, CR LF line ends. The layout helpers here serve both
// writers (median joining and reduced median); each writer strings its sections together.

#include "MJDistanceCache.h"
#include "RDF_DataSet_Definition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TMJCalculation;

namespace outfile {

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr const char* SavedMessage =
    "File saved successfully. You may proceed to the Draw Network menu to draw your *.out file.";
inline constexpr const char* MJFilter = "Tarvane output files (*.out)|*.out";
// A node key (a median vector's name or a sequence number) fills a field of 6 columns; a longer
// key is written whole and pushes the rest of its line to the right, as link numbers from 100000
// on do. Both readers allow for it. The solver keeps node names of at most 8 characters, so a
// longer key cannot be written faithfully.
inline constexpr std::size_t MaxKeyLength = 8;

// Padded with leading blanks to `width`; a longer value is kept whole.
std::string RightJustify(std::string_view text, std::size_t width);
std::string RightJustify(long long value, std::size_t width);
// Padded with trailing blanks to `width`; a longer value is kept whole.
std::string LeftJustify(std::string_view text, std::size_t width);
std::string StarLine();
// True for a median-vector name: it begins "mv" in any letter case.
bool IsMedianVectorName(std::string_view name);
// How a sequence is referred to: a median vector by its name, any other by its number.
std::string SequenceKey(std::string_view name, int number);
// The header's reduction threshold: 23 characters of scientific notation (" 2.00000000000000E+0000").
std::string ScientificThreshold(double value);

// How the two characters after a mutation's character number are written.
enum class MutationMarks {
  Blank,         // two blanks (binary data, reduced median)
  Substitution,  // " b" for a transversion, " a" otherwise
  States,        // the two states (amino-acid data)
};
// One 9-character mutation field: the character number left-justified in 6, two marks, a blank.
std::string MutationField(int character, char stateA, char stateB, MutationMarks marks);
// One "Link" line. `keyA`/`keyB` are the sequence keys; `mutations` the fields already joined.
std::string LinkLine(int number, int state, std::string_view keyA, std::string_view keyB,
                     std::string_view mutations);
// Which differing states a link lists as mutations.
enum class MutationStates {
  Differing,  // every pair of different states
  Costing,    // only pairs that cost in the data set's distance: 'X' (amino acids) or an
              // ambiguity code against a state it may stand for is no mutation, as the network
              // was built on that distance and the solver adds up the listed characters' weights
};
// The mutation fields of the link between taxa a and b (1-based): the active characters where
// their states differ (or cost), in character order.
std::string LinkMutations(const Trdf_DataSet& data, int a, int b, MutationMarks marks,
                          MutationStates which = MutationStates::Differing);

// Section writers; every line ends in CR LF.
void AppendLine(std::string& out, std::string_view line);
// "Equivalent taxa : " and an empty line (always, or only when a pair follows), the pairs, and
// the empty line after them.
void AppendEquivalentTaxa(std::string& out, const Trdf_DataSet& data, bool headerAlways);
// "Final links : ", an empty line and one line per link (nothing when there are none).
void AppendLinks(std::string& out, const Trdf_DataSet& data, const TMJLinkList& links,
                 MutationMarks marks, MutationStates which = MutationStates::Differing);
// One frequency line.
std::string FrequencyLine(std::string_view key, int frequency, std::size_t width);
// Weight lines: every character with its number left-justified (median joining), or only active
// characters with the number right-justified (reduced median).
void AppendWeights(std::string& out, const Trdf_DataSet& data, bool onlyActiveRightJustified);
void AppendCharacterMappings(std::string& out, const Trdf_DataSet& data);
// The "Mapping of taxon" and "Other information of taxon" lines of one taxon.
void AppendTaxonMapping(std::string& out, std::string_view key, const Trdf_Sequence& taxon);

// The proposed name (the data file name with its last three characters replaced by "out") in a
// save dialog; the chosen name made to end in ".out". Nothing when cancelled.
std::optional<std::string> AskOutFileName(const std::string& dataFileName,
                                          const std::string& filter);
// Writes the bytes; false (after a message) when the file cannot be written.
bool WriteOutText(const std::string& fileName, const std::string& text);

// A large valid network for trying the programs at size: the .out text, in the order of a
// reduced-median file, of `taxa` types of binary characters (the numbers 1 .. taxa - 1 and a median
// vector 0) with every pair linked by the bits in which they differ. 449 taxa give 100,576 links,
// whose numbers from 100000 on push the rest of their line one column to the right.
std::string CompleteBinaryNetworkText(int taxa, const std::string& dataFileName);

}  // namespace outfile

// The median-joining .out text of a finished calculation. `dataFileName` is the name in the header.
std::string MJOutText(const TMJCalculation& calc, const std::string& dataFileName);
// Why the nodes of a network cannot be written faithfully (a key longer than MaxKeyLength, two
// nodes with one key); empty when they can. keys: the key of every node, in file order.
std::string OutKeysProblem(const std::vector<std::string>& keys);
// OutKeysProblem for the nodes of a median-joining network.
std::string MJNetworkOutProblem(const TMJCalculation& calc);
// True when every node of the network has a key of its own that the readers take back unchanged;
// otherwise shows why and returns false.
bool MJNetworkFitsOutFile(const TMJCalculation& calc);
// The save dialog, the file and the closing message. False when cancelled, refused or not written.
bool WriteMJOutFile(const TMJCalculation& calc, const std::string& dataFileName);
// After a calculation: with links, WriteMJOutFile; without, the user is told that nothing was
// written.
bool SaveMJNetwork(const TMJCalculation& calc, const std::string& dataFileName);
namespace outfile {
inline constexpr const char* NoLinksMessage =
    "The calculation found no links between the sequences, so no network file was written.";
}
