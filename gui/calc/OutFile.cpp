/*
 * Builds the text of a median-joining network (.out) file and writes it after checks. The helpers
 * in outfile pad fields and build the lines, and MJOutText puts the sections together in order:
 * header, equivalent taxa, final links, frequencies, weights, then character and taxon mappings.
 * Each node is written under a key. A name starting with "mv" is used as the key itself; any other
 * node's key is its 1-based number, and removed taxa are numbered after the data set's taxa.
 * SaveMJNetwork requires links, WriteMJOutFile then checks the keys, asks for a file name and
 * writes.
 */
#include "OutFile.h"

#include "Dialogs.h"
#include "Median_joining.h"
#include "UHelp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace outfile {

// Pads on the left up to `width`; text already as long or longer comes back whole. For example,
// "7" at width 5 gives "    7".
std::string RightJustify(std::string_view text, std::size_t width) {
  std::string s(text.size() < width ? width - text.size() : 0, ' ');
  return s.append(text);
}

std::string RightJustify(long long value, std::size_t width) {
  return RightJustify(std::to_string(value), width);
}

std::string LeftJustify(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string StarLine() { return std::string(50, '*'); }

// Case-insensitive, so "MV12" counts too; names shorter than two characters never match.
bool IsMedianVectorName(std::string_view name) {
  return name.size() >= 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'm' &&
         std::tolower(static_cast<unsigned char>(name[1])) == 'v';
}

// For example, a node named "mv   3" keeps that key, while a taxon named "Lion" at number 12 gets
// the key "12".
std::string SequenceKey(std::string_view name, int number) {
  return IsMedianVectorName(name) ? std::string(name) : std::to_string(number);
}

// Writes the value with 14 decimals and reshapes the C exponent into a sign and four digits, with
// a space in place of a plus sign before the mantissa. For example, 2 gives "2.00000000000000E+00"
// from snprintf, which becomes " 2.00000000000000E+0000".
std::string ScientificThreshold(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", value);
  const std::string text(buffer);
  const std::size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  if (mantissa[0] != '-') mantissa.insert(0, 1, ' ');
  const int exponent = std::atoi(text.c_str() + e + 1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + exp;
}

// Each field is the character number left-justified in 6, two mark characters and a space, so 9
// characters in all. For example, character 12 from A to C with Substitution gives "12     b ": A
// and C are purine and pyrimidine, so the pair is marked b. Any other pair, including states
// outside ACGT, is marked a.
std::string MutationField(int character, char stateA, char stateB, MutationMarks marks) {
  std::string field = LeftJustify(std::to_string(character), 6);
  switch (marks) {
    case MutationMarks::Blank:
      field += "  ";
      break;
    case MutationMarks::States:
      field += stateA;
      field += stateB;
      break;
    case MutationMarks::Substitution: {
      const auto purine = [](char c) { return c == 'A' || c == 'G'; };
      const auto pyrimidine = [](char c) { return c == 'C' || c == 'T'; };
      const bool transversion =
          (purine(stateA) && pyrimidine(stateB)) || (pyrimidine(stateA) && purine(stateB));
      field += transversion ? " b" : " a";
      break;
    }
  }
  return field + ' ';
}

std::string LinkLine(int number, int state, std::string_view keyA, std::string_view keyB,
                     std::string_view mutations) {
  std::string line = "Link" + RightJustify(number, 5);
  // States 0..9 are printed as their digit; any larger state is printed as the letter a.
  line += state < 10 ? " " + std::to_string(state) + " Seq. " : std::string(" a Seq. ");
  line += RightJustify(keyA, 6) + " with Seq. " + RightJustify(keyB, 6) + ", mutations at ";
  return line.append(mutations);
}

// The state strings are read with index c - 1 for character c. Inactive characters and equal
// states are never listed. With Costing, state pairs the data set calls compatible are also left
// out, so only differences that count are shown.
std::string LinkMutations(const Trdf_DataSet& data, int a, int b, MutationMarks marks,
                          MutationStates which) {
  std::string fields;
  const std::string& sa = data.Taxon(a).States;
  const std::string& sb = data.Taxon(b).States;
  for (int c = 1; c <= data.CharacterCount(); ++c) {
    const auto k = static_cast<std::size_t>(c - 1);
    if (!data.Character(c).Active || sa[k] == sb[k]) continue;
    if (which == MutationStates::Costing && data.StatesCompatible(sa[k], sb[k])) continue;
    fields += MutationField(c, sa[k], sb[k], marks);
  }
  return fields;
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append(LineEnd);
}

// Groups taxa by Representative; a value of 0 or less means the taxon is not grouped. The inner
// loop starts at i, so the first taxon of a group is listed with its own representative too.
// `written` ensures each taxon appears once, and the second number is j + 1, the 1-based taxon
// number. The header appears when asked for or when there is a pair; the closing blank line is
// always written.
void AppendEquivalentTaxa(std::string& out, const Trdf_DataSet& data, bool headerAlways) {
  std::vector<uint8_t> written(data.Taxa.size(), 0);
  std::string pairs;
  for (std::size_t i = 0; i < data.Taxa.size(); ++i) {
    const int rep = data.Taxa[i].Representative;
    if (rep <= 0 || written[i]) continue;
    for (std::size_t j = i; j < data.Taxa.size(); ++j) {
      if (data.Taxa[j].Representative != rep || written[j]) continue;
      written[j] = 1;
      AppendLine(pairs, "Tax. " + RightJustify(rep, 6) + " with tax. " +
                            RightJustify(static_cast<long long>(j + 1), 6));
    }
  }
  if (headerAlways || !pairs.empty()) {
    AppendLine(out, "Equivalent taxa : ");
    AppendLine(out, "");
  }
  out += pairs;
  AppendLine(out, "");
}

void AppendLinks(std::string& out, const Trdf_DataSet& data, const TMJLinkList& links,
                 MutationMarks marks, MutationStates which) {
  // No links means no section at all, not even its header. Links are numbered from 1 in list
  // order.
  if (links.empty()) return;
  AppendLine(out, "Final links : ");
  AppendLine(out, "");
  int k = 0;
  for (const TMJLink& l : links) {
    AppendLine(out, LinkLine(++k, l.state, SequenceKey(data.Taxon(l.a).Name, l.a),
                             SequenceKey(data.Taxon(l.b).Name, l.b),
                             LinkMutations(data, l.a, l.b, marks, which)));
  }
}

std::string FrequencyLine(std::string_view key, int frequency, std::size_t width) {
  return "Frequ. of taxon   " + RightJustify(key, 6) + " : " + RightJustify(frequency, width);
}

// One flag does two things: with it, inactive characters are skipped and numbers are
// right-justified; without it, every character is listed with a left-justified number.
void AppendWeights(std::string& out, const Trdf_DataSet& data, bool onlyActiveRightJustified) {
  for (int c = 1; c <= data.CharacterCount(); ++c) {
    const Trdf_Character& ch = data.Character(c);
    if (onlyActiveRightJustified && !ch.Active) continue;
    const std::string number = onlyActiveRightJustified ? RightJustify(c, 6)
                                                        : LeftJustify(std::to_string(c), 6);
    AppendLine(out, "Weight of character " + number + " : " + RightJustify(ch.Weight, 3));
  }
}

void AppendCharacterMappings(std::string& out, const Trdf_DataSet& data) {
  for (int c = 1; c <= data.CharacterCount(); ++c)
    AppendLine(out, "Mapping of character;" + RightJustify(c, 6) + ";" + data.Character(c).Name);
}

// Info[0..2] are written as phenotype, geography and lineage, and Info[3..5] as groups 1 to 3.
void AppendTaxonMapping(std::string& out, std::string_view key, const Trdf_Sequence& taxon) {
  const std::string k = RightJustify(key, 6);
  AppendLine(out, "Mapping of taxon;" + k + ";" + taxon.Name);
  std::string info = "Other information of taxon;" + k + ";" + "Phenotype;" + taxon.Info[0] + ";" +
                     "Geography;" + taxon.Info[1] + ";" + "Lineage;" + taxon.Info[2] + ";";
  for (int g = 1; g <= 3; ++g)
    info += "Group" + std::to_string(g) + ";" + taxon.Info[static_cast<std::size_t>(2 + g)] + ";";
  AppendLine(out, info);
}

std::optional<std::string> AskOutFileName(const std::string& dataFileName,
                                          const std::string& filter) {
  FileDialogRequest request;
  request.title = "Save network";
  request.filter = filter;
  request.defaultExt = "out";
  // The suggested name drops the last three characters of the data file name and adds "out", so
  // "data.txt" becomes "data.out". A name shorter than three characters suggests just "out".
  request.fileName =
      (dataFileName.size() >= 3 ? dataFileName.substr(0, dataFileName.size() - 3) : std::string()) +
      "out";
  auto chosen = dialogs().saveFileName(request);
  if (!chosen) return std::nullopt;
  ForceFileExtension("out", *chosen);
  return chosen;
}

// On failure the user sees an error naming the file, and false is returned.
bool WriteOutText(const std::string& fileName, const std::string& text) {
  // Through a temporary file: a failed write leaves an existing network file as it was.
  if (!WriteWholeFile(fileName, text)) {
    dialogs().showMessage("The file " + fileName + " could not be written.", DialogKind::Error);
    return false;
  }
  return true;
}

// Builds the network joining every pair of `taxa` nodes. Taxa 1..taxa-1 get their number in
// binary, and the last node is the all-zero median vector "mv   1" with frequency 0. The result is
// written with reduction threshold 2.
std::string CompleteBinaryNetworkText(int taxa, const std::string& dataFileName) {
  // Smallest bit count with 2^bits >= taxa, at least 1. For example, 5 taxa need 3 bits: T1..T4
  // are 001..100 and mv 1 is 000.
  int bits = 1;
  while ((1 << bits) < taxa) ++bits;
  Trdf_DataSet data;
  for (int c = 1; c <= bits; ++c) data.Characters.push_back(Trdf_Character{.Name = "c" + std::to_string(c), .Weight = 1});
  for (int t = 1; t <= taxa; ++t) {
    Trdf_Sequence s;
    const int number = t == taxa ? 0 : t;
    for (int bit = bits - 1; bit >= 0; --bit) s.States += (number >> bit) & 1 ? '1' : '0';
    s.Name = t == taxa ? "mv   1" : "T" + std::to_string(t);
    s.Frequency = t == taxa ? 0 : 1;
    data.Taxa.push_back(s);
  }
  TMJLinkList links;
  // Every pair, so taxa*(taxa-1)/2 links, all with state 0; 5 taxa give 10 links.
  for (int a = 1; a <= taxa; ++a)
    for (int b = a + 1; b <= taxa; ++b) links.push_back({a, b, 0});

  std::string text;
  AppendLine(text, "Results of file " + dataFileName + " with reduction threshold=" + ScientificThreshold(2));
  AppendLine(text, "");
  AppendEquivalentTaxa(text, data, false);
  AppendLinks(text, data, links, MutationMarks::Blank);
  AppendLine(text, StarLine());
  for (int t = 1; t <= taxa; ++t)
    AppendLine(text, FrequencyLine(SequenceKey(data.Taxon(t).Name, t), data.Taxon(t).Frequency, 3));
  AppendLine(text, StarLine());
  AppendWeights(text, data, true);
  AppendLine(text, StarLine());
  AppendCharacterMappings(text, data);
  for (int t = 1; t <= taxa; ++t) AppendTaxonMapping(text, SequenceKey(data.Taxon(t).Name, t), data.Taxon(t));
  return text;
}

}  // namespace outfile

using namespace outfile;

// Frequencies are padded to width 4 here (3 in the complete binary network), and every character's
// weight is listed.
std::string MJOutText(const TMJCalculation& calc, const std::string& dataFileName) {
  const Trdf_DataSet& data = calc.Data();
  const TMJOptions& options = calc.Options();
  const int n = data.TaxaCount();
  std::string out;
  AppendLine(out, "Results of file " + dataFileName + " with Epsilon=" +
                      std::to_string(calc.SavedEpsilon()));
  AppendLine(out, std::string("Criterion for generated median vectors :") +
                      (options.Criterion == TMJCriterion::GreedyFHP
                           ? " Greedy FHP: shortest longest link first, then largest saving. "
                           : " Connection cost."));
  if (options.FrequencyCriterion) AppendLine(out, "F2Criterion: Frequency>=2");
  if (data.DataType != ' ') AppendLine(out, std::string("SpecialFileType: ") + data.DataType);
  // The weighting line appears only for nucleotide data, never for binary or amino-acid data.
  if (!calc.Binary() && !options.AminoAcids)
    AppendLine(out, "with weighting transversions/transitions: " +
                        std::to_string(options.TransversionWeight) + "/" +
                        std::to_string(options.TransitionWeight));
  AppendLine(out, "");
  AppendEquivalentTaxa(out, data, true);
  // Amino acids show both states, binary data shows no mark, and nucleotides show a or b.
  const MutationMarks marks = options.AminoAcids ? MutationMarks::States
                              : calc.Binary()    ? MutationMarks::Blank
                                                 : MutationMarks::Substitution;
  AppendLinks(out, data, calc.Links(), marks, MutationStates::Costing);
  AppendLine(out, StarLine());
  for (int i = 1; i <= n; ++i)
    AppendLine(out, FrequencyLine(SequenceKey(data.Taxon(i).Name, i), data.Taxon(i).Frequency, 4));
  // Removed taxa follow the data set's taxa, numbered n + 1 onward in RemovedList order. This must
  // match MJNodeKeys, so the checked keys are the written ones.
  const auto& removed = calc.RemovedList();
  for (std::size_t r = 0; r < removed.size(); ++r)
    AppendLine(out, FrequencyLine(SequenceKey(removed[r].Name, n + static_cast<int>(r) + 1),
                                  removed[r].Frequency, 4));
  AppendLine(out, StarLine());
  AppendWeights(out, data, false);
  AppendLine(out, StarLine());
  AppendCharacterMappings(out, data);
  for (int i = 1; i <= n; ++i) AppendTaxonMapping(out, SequenceKey(data.Taxon(i).Name, i), data.Taxon(i));
  for (std::size_t r = 0; r < removed.size(); ++r)
    AppendTaxonMapping(out, SequenceKey(removed[r].Name, n + static_cast<int>(r) + 1), removed[r]);
  return out;
}

namespace {
// The node keys in the order of the frequency lines: the sequences, then the removed list.
std::vector<std::string> MJNodeKeys(const TMJCalculation& calc) {
  const Trdf_DataSet& data = calc.Data();
  const int n = data.TaxaCount();
  std::vector<std::string> keys;
  for (int i = 1; i <= n; ++i) keys.push_back(SequenceKey(data.Taxon(i).Name, i));
  const auto& removed = calc.RemovedList();
  for (std::size_t r = 0; r < removed.size(); ++r)
    keys.push_back(SequenceKey(removed[r].Name, n + static_cast<int>(r) + 1));
  return keys;
}
}  // namespace

// Returns the first problem found, or an empty string when every key fits and none repeats. For
// each key, the length is tested before the duplicate. The set holds views into `keys`, so it is
// only valid while `keys` is.
std::string OutKeysProblem(const std::vector<std::string>& keys) {
  std::unordered_set<std::string_view> seen;
  for (const std::string& key : keys) {
    if (key.size() > MaxKeyLength)
      return "The node \"" + key + "\" has a name longer than " + std::to_string(MaxKeyLength) +
             " characters, which the network file cannot hold. The file has not been written.";
    if (!seen.insert(key).second)
      return "Two nodes of the network are named \"" + key +
             "\"; the network file would join them into one. The file has not been written.";
  }
  return {};
}

std::string MJNetworkOutProblem(const TMJCalculation& calc) { return OutKeysProblem(MJNodeKeys(calc)); }

bool MJNetworkFitsOutFile(const TMJCalculation& calc) {
  const std::string problem = MJNetworkOutProblem(calc);
  if (!problem.empty()) {
    dialogs().showMessage(problem, DialogKind::Error);
    return false;
  }
  return true;
}

// The keys are checked before the file dialog, so the user is not asked for a name for a file that
// could not be written. The saved message appears only after a successful write.
bool WriteMJOutFile(const TMJCalculation& calc, const std::string& dataFileName) {
  if (!MJNetworkFitsOutFile(calc)) return false;
  const auto name = AskOutFileName(dataFileName, MJFilter);
  if (!name) return false;
  if (!WriteOutText(*name, MJOutText(calc, dataFileName))) return false;
  dialogs().showMessage(SavedMessage);
  return true;
}

// A network without links is refused with a warning before any check or dialog.
bool SaveMJNetwork(const TMJCalculation& calc, const std::string& dataFileName) {
  if (calc.Links().empty()) {
    dialogs().showMessage(NoLinksMessage, DialogKind::Warning);
    return false;
  }
  return WriteMJOutFile(calc, dataFileName);
}
