#include "Dia_File.h"

#include "DiagramText.h"
#include "Dialogs.h"
#include "UHelp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <stdexcept>

using namespace diagramtext;

namespace {

std::string NoBlanks(std::string_view text) { return ReplaceCharByString(text, ' ', ""); }

// A field without the blanks and tabs around it: the solver reads every field so, and both
// programs must read the same characters and names.
std::string TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Cuts the first ';'-closed field off `rest`, the way every ';'-separated line of a .out file is
// read: a last field without its own ';' loses its last character.
std::string CutField(std::string& rest) {
  const int p = FirstCharPos(rest, ';');
  std::string head = rest.substr(0, static_cast<std::size_t>(p - 1));
  rest.erase(0, static_cast<std::size_t>(p));
  return head;
}

// ---- .out ----

std::string CleanMutationField(std::string field) {
  field.resize(8, ' ');
  for (char& c : field) {
    const bool kept = c == ' ' || c == '-' || c == '.' || c == '/' || c == '_' ||
                      (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!kept) c = ' ';
  }
  // Left-justify in 8 characters.
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return field;
  std::string out = field.substr(first);
  out.resize(8, ' ');
  return out;
}

// A reader error: the message names the line.
std::runtime_error LineError(std::size_t lineIndex, const std::string& what) {
  return std::runtime_error("Line " + std::to_string(lineIndex + 1) + ": " + what);
}

// The end of a node key that starts at index `from`: the first `delimiter` at or after from + 6.
// A key of up to 6 characters stands right-justified in 6 columns; a longer one is written whole
// and pushes the rest of the line to the right. npos when the delimiter is missing.
std::size_t KeyEnd(std::string_view line, std::size_t from, std::string_view delimiter) {
  return from + 6 > line.size() ? std::string_view::npos : line.find(delimiter, from + 6);
}

// The fields of a "Link" line: "Link", the number right-justified in 5 (longer numbers whole), a
// blank, the state, " Seq. ", the first key, " with Seq. ", the second key, ", mutations at " and
// the 9-column mutation fields. The keys are kept as written (6 columns, or the longer key).
struct OutLinkFields {
  long long number = 0;
  char state = ' ';
  std::string a, b;
  std::size_t mutations = 0;  // 0-based index of the first mutation field
};

bool IsOneWordKey(std::string_view key) {
  return key.size() <= 6 || key.find(' ') == std::string_view::npos;
}

std::optional<OutLinkFields> ParseOutLink(std::string_view line) {
  std::size_t end = 4;
  while (end < line.size() && line[end] == ' ') ++end;
  const std::size_t digits = end;
  long long number = 0;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
    if (number < 100000000000LL) number = number * 10 + (line[end] - '0');
    ++end;
  }
  if (end == digits || end < 9 || line.size() < end + 8 || line[end] != ' ' ||
      line.substr(end + 2, 6) != " Seq. ")
    return std::nullopt;
  OutLinkFields f;
  f.number = number;
  f.state = line[end + 1];
  const std::size_t firstKey = end + 8;
  const std::size_t firstEnd = KeyEnd(line, firstKey, " with Seq. ");
  if (firstEnd == std::string_view::npos) return std::nullopt;
  const std::size_t secondKey = firstEnd + 11;
  const std::size_t secondEnd = KeyEnd(line, secondKey, ", mutations at");
  if (secondEnd == std::string_view::npos) return std::nullopt;
  f.a = std::string(line.substr(firstKey, firstEnd - firstKey));
  f.b = std::string(line.substr(secondKey, secondEnd - secondKey));
  if (NoBlanks(f.a).empty() || NoBlanks(f.b).empty() || !IsOneWordKey(f.a) || !IsOneWordKey(f.b))
    return std::nullopt;
  f.mutations = secondEnd + 15;
  return f;
}

// The node key of a frequency line ("Frequ. of taxon   " + key + " : " + frequency), as written,
// and the index of the frequency after it; nothing when the line is malformed.
std::optional<std::pair<std::string, std::size_t>> ParseFrequencyKey(std::string_view line) {
  constexpr std::size_t keyStart = 18;
  const std::size_t end = KeyEnd(line, keyStart, " : ");
  if (end == std::string_view::npos) return std::nullopt;
  std::string key(line.substr(keyStart, end - keyStart));
  if (TrimBlanks(key).empty() || !IsOneWordKey(key)) return std::nullopt;
  return std::make_pair(std::move(key), end + 3);
}

void ReadOutLink(TNetwork_Diagramm& d, const std::string& line, std::size_t lineIndex) {
  const std::optional<OutLinkFields> parsed = ParseOutLink(line);
  if (!parsed) throw LineError(lineIndex, "the link line is malformed.");
  const OutLinkFields& f = *parsed;
  LinkType link;
  link.Taxon1 = f.a;
  link.Taxon2 = f.b;
  if (f.state == '*' || (f.state >= '1' && f.state <= '9') || f.state == 'a') {
    link.InTorso = true;
    link.TorsoPart = 1;
  }
  std::size_t count = 0;
  if (line.size() > f.mutations) count = (line.size() - f.mutations + 8) / 9;  // a last, shorter field counts
  if (count > static_cast<std::size_t>(kMaxMutationsPerLink)) {
    count = kMaxMutationsPerLink;
    ++d.LongEdges;
  }
  link.Mutations.resize(count);
  for (std::size_t k = 0; k < count; ++k)
    link.Mutations[k].Character = CleanMutationField(Columns(line, f.mutations + 1 + 9 * k, 8));
  d.Links.push_back(std::move(link));
}

void ReadOutFrequency(TNetwork_Diagramm& d, const std::string& line, std::size_t lineIndex) {
  const auto key = ParseFrequencyKey(line);
  if (!key) throw LineError(lineIndex, "the frequency line is malformed.");
  TaxonType t;
  t.Name = key->first;
  const std::string text = TrimBlanks(ColumnsFrom(line, key->second + 1).substr(0, 10));
  // A text without a digit or a sign is no number and reads as 1. Any other must be a whole
  // number the frequency holds: "1e3" or "1.5" read as 1 would draw another network.
  const FrequencyField frequency = ReadFrequencyField(text);
  const std::string name = NoBlanks(t.Name);
  if (frequency.kind == FrequencyField::Kind::NotWhole)
    throw LineError(lineIndex, "the frequency " + text + " of " + name + " is not a whole number.");
  if (frequency.kind == FrequencyField::Kind::OutOfRange)  // ten characters: only a positive one is too large
    throw LineError(lineIndex, "the frequency " + text + " of " + name + " is larger than 2147483647.");
  if (frequency.value < 0)
    throw LineError(lineIndex, "the frequency " + std::to_string(frequency.value) + " is negative.");
  t.Frequency = frequency.value;
  t.OrigFrequency = t.Frequency;
  d.Taxa.push_back(std::move(t));
}

// A "Mapping of character" line names the mutations at its character on the links read before
// it, a later line for the same character overriding an earlier one. The lines are gathered and
// applied once at the end: a pass over every link per line took seconds on networks of 500,000
// links.
class TCharacterNames {
public:
  void Add(const std::string& character, std::size_t linksBefore, const std::string& name) {
    byCharacter_[character].push_back({linksBefore, name});
  }
  void Apply(std::vector<LinkType>& links) const {
    if (byCharacter_.empty()) return;
    for (std::size_t k = 0; k < links.size(); ++k)
      for (MutationType& m : links[k].Mutations) {
        const auto it = byCharacter_.find(NoBlanks(std::string_view(m.Character).substr(0, 6)));
        if (it == byCharacter_.end()) continue;
        // The last line read after link k names it.
        for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
          if (e->linksBefore > k) {
            m.Name = e->name;
            break;
          }
      }
  }

private:
  struct Named {
    std::size_t linksBefore;
    std::string name;
  };
  std::unordered_map<std::string, std::vector<Named>> byCharacter_;
};

void ReadOutMapping(TNetwork_Diagramm& d, TNodeIndex& nodes, TCharacterNames& characters,
                    const std::string& line) {
  std::string rest = line;
  const std::string kind = CutField(rest);
  const std::string name = CutField(rest);
  if (kind == "Mapping of taxon") {
    nodes.Extend(d);
    const int n = nodes.Find(name);
    if (n >= 0) d.Taxa[n].Label = rest;
  } else if (kind == "Mapping of character") {
    characters.Add(NoBlanks(name), d.Links.size(), rest);
  }
}

void SetInfo(TaxonType& t, std::size_t item, const std::string& label, const std::string& value) {
  t.Info[item] = {label.substr(0, kInfoLabelLength), value.substr(0, kInfoValueLength)};
}

void ReadOutInformation(TNetwork_Diagramm& d, TNodeIndex& nodes, const std::string& line) {
  std::string rest = line;
  CutField(rest);  // "Other information of taxon"
  nodes.Extend(d);
  const int n = nodes.Find(CutField(rest));
  if (n < 0) return;
  TaxonType& t = d.Taxa[n];
  while (!rest.empty()) {
    const std::string kind = CutField(rest);
    const int group = kind.starts_with("Group") ? GroupNumber(std::string_view(kind).substr(5)) : -1;
    if (kind == "EthnicGroup") SetInfo(t, 0, "Ethnic group", CutField(rest));
    else if (kind == "Phenotype") SetInfo(t, 0, kind, CutField(rest));
    else if (kind == "Region" || kind == "Geography") SetInfo(t, 1, kind, CutField(rest));
    else if (kind == "Haplogroup" || kind == "Lineage") SetInfo(t, 2, kind, CutField(rest));
    else if (group >= 1 && group <= 3) SetInfo(t, 2 + group, "Group" + std::to_string(group), CutField(rest));
    // An unknown kind is passed over by itself.
  }
}

// The node an equivalent pair's end stands for. The writer keys a taxon whose name begins "mv" (in
// any case) by that name, like a median vector, while its pair gives its number: that number then
// names no node, but the frequency line of that number does, the frequency lines counting the taxa
// in order. Taken only when every numbered key stands at its own place.
class TPairEnds {
public:
  TPairEnds(const TNetwork_Diagramm& d, const TNodeIndex& nodes) : d_(d), nodes_(nodes) {
    for (std::size_t i = 0; i < d.Taxa.size() && inPlace_; ++i) {
      const std::string key = TrimBlanks(d.Taxa[i].Name);
      if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
        inPlace_ = key.size() <= 9 && std::stoul(key) == i + 1;
    }
  }
  std::string Resolved(const std::string& end) const {
    if (!inPlace_ || nodes_.Find(end) >= 0) return end;
    const std::string key = TrimBlanks(end);
    if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos) return end;
    const std::size_t k = std::stoul(key);
    if (k < 1 || k > d_.Taxa.size()) return end;
    const std::string& name = d_.Taxa[k - 1].Name;
    const std::string named = TrimBlanks(name);
    const bool keyedByName =
        named.size() >= 2 && (named[0] == 'm' || named[0] == 'M') && (named[1] == 'v' || named[1] == 'V');
    return keyedByName ? name : end;
  }

private:
  const TNetwork_Diagramm& d_;
  const TNodeIndex& nodes_;
  bool inPlace_ = true;
};

void FinishOutNetwork(TNetwork_Diagramm& d, TNodeIndex& nodes, const std::vector<std::size_t>& pairLines) {
  d.TotalTaxa = 0;
  d.TotalHaplotypes = 0;
  for (LinkType& l : d.Links)
    for (MutationType& m : l.Mutations)
      if (m.Name.empty()) m.Name = m.Character;
  // Frequencies are not negative; their sums are taken in 64 bits and refused past an int.
  const auto checkedSum = [](std::int64_t sum) {
    if (sum > std::numeric_limits<std::int32_t>::max())
      throw std::runtime_error("The frequencies add up to more than " +
                               std::to_string(std::numeric_limits<std::int32_t>::max()) + ".");
    return static_cast<std::int32_t>(sum);
  };
  std::int64_t total = 0;
  for (TaxonType& t : d.Taxa) {
    if (t.Label.empty()) t.Label = t.Name;
    if (!IsMedianName(t.Name) || t.Frequency > 0) {
      total += t.Frequency;
      ++d.TotalHaplotypes;
    }
  }
  d.TotalTaxa = checkedSum(total);
  nodes.Extend(d);
  // A pair that gives the number of a taxon keyed by its "mv" name stands for that taxon. One that
  // names no node at all changes nothing and is left out with a word, so that the haplotypes
  // counted agree with the pairs kept and a diagram saved from the network names nodes only.
  const TPairEnds ends(d, nodes);
  for (EquiTaxonType& e : d.EquivalentTaxa) {
    e.Taxon1 = ends.Resolved(e.Taxon1);
    e.Taxon2 = ends.Resolved(e.Taxon2);
  }
  const std::string leftOut = LeaveOutPairsNamingNoNode(d, pairLines);
  for (const EquiTaxonType& e : d.EquivalentTaxa) {
    TaxonType& representative = d.Taxa[static_cast<std::size_t>(nodes.Find(e.Taxon1))];
    representative.Frequency = checkedSum(std::int64_t{representative.Frequency} +
                                          d.Taxa[static_cast<std::size_t>(nodes.Find(e.Taxon2))].Frequency);
  }
  for (TaxonType& t : d.Taxa) {
    Pie p;
    p.PieFrequency = t.Frequency;
    p.PieColor = clYellow;
    p.PiePattern = bsSolid;
    t.Pies = {p};
  }
  d.TotalHaplotypes -= d.EquivalentTaxonCount();
  if (!leftOut.empty()) dialogs().showMessage(leftOut, DialogKind::Warning);
  if (d.LongEdges > 0) dialogs().showMessage(LongEdgesWarning(), DialogKind::Warning);
}

// ---- .sto ----

int IntegerOrThrow(const std::string& text, std::size_t lineIndex) {
  const std::optional<int> value = ParseInteger(text);
  if (!value) throw LineError(lineIndex, "\"" + text + "\" is not an integer.");
  return *value;
}

bool IsEnd(const std::string& line) { return line.starts_with("End"); }

// A link of a tree or network section as the .sto line names it, checked against the network
// once that is read.
struct StoLinkRef {
  int number = 0;
  int tree = 0;  // the tree section that lists it, 0 for the network of shortest trees
  std::optional<std::pair<std::string, std::string>> ends;  // when the line names them by tabs
  std::string blankEnds;  // the two names after the number, separated by blanks only
  std::size_t lineIndex = 0;
};

// Runs of blanks as one blank, none at either end.
std::string OneBlankApart(std::string_view text) {
  std::string out;
  for (const char c : TrimBlanks(text))
    if (c != ' ' && c != '\t') out += c;
    else if (out.back() != ' ') out += ' ';
  return out;
}

// A link line that gives its number alone: without the ends it names, nothing shows that the
// number is the link of the network that the line meant.
std::runtime_error NoEnds(std::size_t lineIndex, int number) {
  return LineError(lineIndex, "the link line names no ends of link " + std::to_string(number) + ".");
}

// The link of a "Link<TAB>number<TAB>name<TAB>name" line. A line whose fields stand apart by
// blanks (an edited file) gives the same link: its number is the first word after "Link", and its
// names, which may hold blanks themselves, are checked against the network's link as one text.
StoLinkRef StoLink(const std::string& line, std::size_t lineIndex) {
  StoLinkRef ref;
  ref.lineIndex = lineIndex;
  if (line.find_first_of("\t;") != std::string::npos) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t sep = line.find_first_of("\t;", start);
      fields.push_back(line.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
      if (sep == std::string::npos) break;
      start = sep + 1;
    }
    if (fields.size() < 2 || TrimBlanks(fields[0]) != "Link")
      throw LineError(lineIndex, "the link line is malformed.");
    ref.number = IntegerOrThrow(fields[1], lineIndex);
    if (fields.size() == 2) throw NoEnds(lineIndex, ref.number);
    if (fields.size() == 3)
      throw LineError(lineIndex, "the link line names one end of link " + std::to_string(ref.number) + " only.");
    if (fields.size() >= 4) ref.ends = std::make_pair(TrimBlanks(fields[2]), TrimBlanks(fields[3]));
    return ref;
  }
  const std::string rest = OneBlankApart(std::string_view(line).substr(4));
  if (line.size() == 4 || line[4] != ' ' || rest.empty()) throw LineError(lineIndex, "the link line is malformed.");
  const std::size_t blank = rest.find(' ');
  ref.number = IntegerOrThrow(rest.substr(0, blank), lineIndex);
  if (blank == std::string::npos) throw NoEnds(lineIndex, ref.number);
  ref.blankEnds = rest.substr(blank + 1);
  return ref;
}

// A section that the file ends in before its "End" line: the file was cut off.
std::runtime_error Unclosed(const std::string& section) {
  return std::runtime_error("The file is cut off: its section \"" + section + "\" has no End line.");
}

// The link lines of a tree or network section up to its "End" line. A count line ("Tree-Edges n",
// "MP-Edges n") must agree with the link lines that follow it.
void ReadStoLinks(const std::vector<std::string>& lines, std::size_t& pos, SubTree& links,
                  const std::string& section, int tree, std::vector<StoLinkRef>& refs) {
  // A link listed twice, where the count still agrees, stands for another left out.
  std::unordered_map<int, std::size_t> listedAt;
  std::optional<int> announced;
  std::size_t announcedAt = 0;
  int linkLines = 0;
  while (pos < lines.size()) {
    const std::string& line = lines[pos];
    const std::size_t index = pos++;
    if (IsEnd(line)) {
      if (announced && *announced != linkLines)
        throw LineError(announcedAt, "the section \"" + section + "\" announces " +
                                         std::to_string(*announced) + " links but lists " +
                                         std::to_string(linkLines) + ".");
      return;
    }
    if (line.starts_with("Tree-Edges") || line.starts_with("MP-Edges")) {
      const std::size_t blank = line.find(' ');
      announced = IntegerOrThrow(blank == std::string::npos ? std::string() : line.substr(blank + 1),
                                 index);
      announcedAt = index;
      continue;
    }
    if (!line.starts_with("Link")) continue;
    ++linkLines;
    StoLinkRef ref = StoLink(line, index);
    ref.tree = tree;
    if (const auto [first, added] = listedAt.emplace(ref.number, index); !added)
      throw LineError(index, "link " + std::to_string(ref.number) + " is listed a second time in the section \"" +
                                 section + "\" (first in line " + std::to_string(first->second + 1) + ").");
    links.push_back(ref.number);
    refs.push_back(std::move(ref));
  }
  throw Unclosed(section);
}

// Every link of the trees and the network must be a link of the network section, with the same
// two ends when the line names them.
void CheckStoLinks(const TNetwork_Diagramm& d, const std::vector<StoLinkRef>& refs) {
  for (const StoLinkRef& r : refs) {
    if (r.number < 1 || r.number > d.LinkCount())
      throw LineError(r.lineIndex, "link " + std::to_string(r.number) + " is no link of the network (1.." +
                                       std::to_string(d.LinkCount()) + ").");
    const LinkType& l = d.Links[static_cast<std::size_t>(r.number - 1)];
    const std::string a = TrimBlanks(l.Taxon1), b = TrimBlanks(l.Taxon2);
    if (!r.blankEnds.empty()) {
      const std::string x = OneBlankApart(a), y = OneBlankApart(b);
      if (r.blankEnds != x + " " + y && r.blankEnds != y + " " + x)
        throw LineError(r.lineIndex, "link " + std::to_string(r.number) + " joins " + r.blankEnds + ", but link " +
                                         std::to_string(r.number) + " of the network joins " + a + " and " + b +
                                         ".");
    }
    if (!r.ends) continue;
    const auto& [x, y] = *r.ends;
    if (!((x == a && y == b) || (x == b && y == a)))
      throw LineError(r.lineIndex, "link " + std::to_string(r.number) + " joins " + x + " and " + y +
                                       ", but link " + std::to_string(r.number) + " of the network joins " +
                                       a + " and " + b + ".");
  }
}

// The network of shortest trees is their union: a tree link it leaves out would be drawn outside
// it.
void CheckStoTreesInNetwork(const TNetwork_Diagramm& d, const std::vector<StoLinkRef>& refs) {
  const std::set<int> network(d.SteinerNetwork.begin(), d.SteinerNetwork.end());
  for (const StoLinkRef& r : refs)
    if (r.tree > 0 && !network.contains(r.number))
      throw LineError(r.lineIndex, "link " + std::to_string(r.number) + " of tree " + std::to_string(r.tree) +
                                       " is not in the network of shortest trees (section \"MP-Network\").");
}

// What the "Section Subnetworks" lines claim, with their lines, to be held against the trees.
struct StoClaims {
  bool seen = false;
  std::optional<int> trees;  // "Number"
  std::size_t treesAt = 0;
  std::optional<int> cost;   // "Cost"
  std::size_t costAt = 0;
};

void ReadStoSubnetworkList(TNetwork_Diagramm& d, const std::vector<std::string>& lines,
                           std::size_t& pos, StoClaims& claims) {
  while (pos < lines.size()) {
    const std::string& line = lines[pos];
    const std::size_t index = pos++;
    if (IsEnd(line)) return;
    if (line.starts_with("Number")) {
      claims.trees = IntegerOrThrow(ColumnsFrom(line, 8), index);
      claims.treesAt = index;
      if (*claims.trees < 1) throw LineError(index, "the number of trees " + std::to_string(*claims.trees) + " is below 1.");
    } else if (line.starts_with("Cost")) {
      d.SteinerLength = IntegerOrThrow(ColumnsFrom(line, 6), index);
      claims.cost = d.SteinerLength;
      claims.costAt = index;
      if (d.SteinerLength < 0) throw LineError(index, "the cost " + std::to_string(d.SteinerLength) + " is negative.");
    }
  }
  throw Unclosed("Subnetworks");
}

void ReadStoSubnetwork(TNetwork_Diagramm& d, const std::vector<std::string>& lines,
                       std::size_t& pos, std::vector<StoLinkRef>& refs) {
  d.SteinerTrees.emplace_back();
  const int tree = d.SteinerTreeCount();
  ReadStoLinks(lines, pos, d.SteinerTrees.back(), "Sub " + std::to_string(tree), tree, refs);
}

void ReadStoMPNetwork(TNetwork_Diagramm& d, const std::vector<std::string>& lines,
                      std::size_t& pos, std::vector<StoLinkRef>& refs) {
  d.SteinerNetwork.clear();
  ReadStoLinks(lines, pos, d.SteinerNetwork, "MP-Network", 0, refs);
}

// Reads the file's text; false, with the reason, when it cannot be read, is empty or is binary.
bool ReadText(const std::string& fileName, std::string& text, std::string* error) {
  if (!ReadTextFile(fileName, text)) {
    if (error) *error = "Cannot read the file " + fileName + ".";
    return false;
  }
  if (text.empty() || text.find('\0') != std::string::npos) {
    if (error) *error = fileName + (text.empty() ? ": The file is empty." : ": The file is binary, not text.");
    return false;
  }
  return true;
}

// Every writer ends every line; a last line without a line end was cut off in mid-line, unless a
// hand-edited file just lacks it.
bool EndsInMidLine(std::string_view text) { return text.back() != '\n' && text.back() != '\r'; }

// The lines of an .out file, split as the solver splits them. In a text that holds an LF, each LF
// ends a line, together with the CRs just before it (CR LF, and CR CR LF from a second
// conversion); CRs that end the text end its last line, and any other CR stays in its line, where
// it is refused. A text without LF ends its lines with CR.
std::vector<std::string> OutTextLines(std::string_view text) {
  std::vector<std::string> lines;
  const bool lf = text.find('\n') != std::string_view::npos;
  const char end = lf ? '\n' : '\r';
  const auto add = [&](std::string_view line) {
    while (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != end) continue;
    add(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) add(text.substr(start));
  return lines;
}

// In a text whose lines end in CR (a CR not followed by LF ends more lines than LF does), an LF is
// a stray character inside a line: the index of the line, counted by CR line ends, of the first
// one. Nothing in a text of LF lines. Split at its LFs, such a text leaves a line of CRs, refused
// as such; this names the real cause.
std::optional<std::size_t> LineFeedInsideCrLines(std::string_view text) {
  std::size_t crEnds = 0, lfEnds = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lfEnds;
    else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++crEnds;
  if (lfEnds == 0 || crEnds <= lfEnds) return std::nullopt;
  const std::size_t lf = text.find('\n');
  std::size_t crs = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lf), '\r'));
  if (lf > 0 && text[lf - 1] == '\r') --crs;  // a CR LF ends the line of its CR
  return crs;
}

// The lines of a .sto file. The solver ends its own lines with LF and copies the network between
// them as it read it from the .out file, in that file's line ends, CR alone too, adding an LF
// after a last line that had none. The network is therefore split on its own, as the solver split
// the .out file, and the lines around it as an .out file is.
std::vector<std::string> StoTextLines(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return OutTextLines(text);
  // The network's first line follows the "Section Network" line.
  std::size_t start = 0;
  while (!text.substr(start).starts_with("Section Network")) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return OutTextLines(text);
    ++start;
  }
  start = text.find('\n', start);
  if (start == std::string_view::npos) return OutTextLines(text);
  ++start;
  // It ends before the first line that starts with "End": after an LF, or after the CRs that end
  // the lines of a network without LF. After the CRs that ended the last line of a network with
  // LF, only a line of "End" alone counts: elsewhere in such a network a CR is inside its line.
  bool lf = false;
  std::size_t end = start;
  for (; end < text.size(); ++end) {
    const char before = end == start ? '\n' : text[end - 1];
    if (end > start && before == '\n') lf = true;
    if ((before != '\n' && before != '\r') || !text.substr(end).starts_with("End")) continue;
    if (before == '\n' || !lf) break;
    const std::size_t after = text.find_first_not_of('\r', end + 3);
    if (after == std::string_view::npos || text[after] == '\n') break;
  }
  std::string_view network = text.substr(start, end - start);
  if (network.ends_with('\n') && network.find('\n') == network.size() - 1) network.remove_suffix(1);
  std::vector<std::string> lines = OutTextLines(text.substr(0, start));
  const auto append = [&lines](std::vector<std::string> part) {
    lines.insert(lines.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  };
  append(OutTextLines(network));
  append(OutTextLines(text.substr(end)));
  return lines;
}

// The longest node name that the solver takes.
constexpr std::size_t kMaxNodeNameLength = 8;

// The "End" line that closes the network lines from `from` (the end of the file when none does).
std::size_t NetworkEnd(const std::vector<std::string>& lines, std::size_t from) {
  while (from < lines.size() && !IsEnd(lines[from])) ++from;
  return from;
}

// The weight of a "Weight of character" line: the character in columns 21-26, ':' in column 28,
// then a whole number of 0..1600000000 (the solver's limit: its infinity means "no link") between
// blanks or tabs, which goes to `weight`.
std::string WeightProblem(const std::string& line, std::string& position, std::int64_t& weight) {
  position = TrimBlanks(Columns(line, 21, 6));
  const std::string value = ColumnsFrom(line, 29);
  const std::size_t first = value.find_first_not_of(" \t");
  const std::size_t last = value.find_last_not_of(" \t");
  const std::string number = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  const std::size_t digits = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  if (line.size() < 29 || line[27] != ':' || position.empty() || number.size() == digits ||
      number.find_first_not_of("0123456789", digits) != std::string::npos)
    return "the weight line is malformed.";
  // Digits beyond the limit need not be added up.
  const std::size_t significant = std::min(number.find_first_not_of('0', digits), number.size());
  const bool zero = significant == number.size();
  const auto outside = [&] {
    return "the weight " + number + " of character " + position + " is outside 0..1600000000.";
  };
  if ((!zero && number[0] == '-') || number.size() - significant > 10) return outside();
  weight = std::stoll(number.substr(digits));
  return weight > 1600000000 ? outside() : std::string();
}

// The key of a "Mapping of ..." or "Other information of taxon" line: the text between its first
// and second ';', trimmed; nothing when the second ';' is missing.
std::optional<std::string> NamingKey(const std::string& line) {
  const std::size_t first = line.find(';');
  const std::size_t second = first == std::string::npos ? first : line.find(';', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return TrimBlanks(std::string_view(line).substr(first + 1, second - first - 1));
}

// A last line without its line end may have been cut anywhere; it is taken only when it shows
// itself whole: the star line that closes the weights, or the last taxon's information line,
// which ends with its Group3 field.
bool LastLineWhole(std::string_view line) {
  if (line.size() >= 50 && line.find_first_not_of('*') == std::string_view::npos) return true;
  if (!line.starts_with("Other information of taxon;") || !line.ends_with(';')) return false;
  line.remove_suffix(1);
  const std::string_view kind = line.substr(0, line.rfind(';'));
  const std::size_t kindStart = kind.rfind(';');
  return kindStart != std::string_view::npos && kind.substr(kindStart + 1) == "Group3";
}

// Why the network lines [from, to) cannot be read faithfully; empty when they can. The lines
// must agree with each other: link numbers count 1, 2, ...; each node has a frequency line of its
// own and every link joins two of them, at least one a taxon; every mutated character has one
// weight line; the link list, the frequencies and the weights are each closed by their star line;
// and a file that names its characters and taxa names every weighted character and every taxon
// (information lines may stand for some taxa only). The solver refuses the same files.
// When they can, `linkCosts` (if given) gets the cost of each link, 1-based: the summed weights of
// the characters its mutations name. `strayLineFeed`, when the text's lines end in CR, is the line
// of its first LF, named as the cause of the CRs inside a line.
std::string OutNetworkProblem(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                              std::vector<std::int64_t>* linkCosts = nullptr,
                              std::optional<std::size_t> strayLineFeed = std::nullopt) {
  const auto at = [](std::size_t i) { return "Line " + std::to_string(i + 1) + ": "; };
  std::unordered_set<std::string> nodes, namedCharacters, namedTaxa;
  std::unordered_map<std::string, std::int64_t> weights;
  std::vector<std::pair<std::string, std::size_t>> ends;  // with their line
  struct Mutation {
    std::string position;
    std::size_t line;
    long long link;
  };
  std::vector<Mutation> positions;
  std::vector<std::string> taxa, weighted;
  long long expected = 1;
  bool inLinks = false, naming = false;
  std::size_t lastStar = 0, lastFrequency = 0, lastWeight = 0, linkList = 0;
  to = std::min(to, lines.size());
  // A node key is compared as written, as link ends find their nodes, and must differ from the
  // others also when trimmed, as the solver names them.
  std::unordered_set<std::string> trimmedNodes;
  std::size_t i = from;
  const auto FrequencyProblem = [&](const std::string& line) -> std::string {
    const auto key = ParseFrequencyKey(line);
    if (!key) return "the frequency line is malformed.";
    const std::string name = TrimBlanks(key->first);
    if (!trimmedNodes.insert(name).second) return "a second node is named " + NoBlanks(key->first) + ".";
    nodes.insert(key->first);
    if (!IsMedianName(name)) taxa.push_back(name);
    lastFrequency = i + 1;
    return {};
  };
  for (; i < to; ++i) {
    const std::string& line = lines[i];
    // Read as a line end, a CR of its own would cut off the rest of its line, and with it a link's
    // mutations.
    if (line.find('\r') != std::string::npos)
      return strayLineFeed ? at(*strayLineFeed) + "a line feed (LF) inside the line; the file's lines end in CR."
                           : at(i) + "a carriage return (CR) inside the line; the file's lines end in LF.";
    if (line.starts_with("Final links : ")) {
      inLinks = true;
      linkList = i;
      continue;
    }
    if (inLinks && !line.starts_with("*")) {
      // Frequency lines define nodes wherever they stand, in the link list too.
      if (line.starts_with("Freq")) {
        if (std::string problem = FrequencyProblem(line); !problem.empty()) return at(i) + problem;
        continue;
      }
      if (!line.starts_with("Link")) continue;
      const std::optional<OutLinkFields> f = ParseOutLink(line);
      // A tab in a name would split the solver's result lines, which separate names by tabs.
      if (!f || f->a.find('\t') != std::string::npos || f->b.find('\t') != std::string::npos)
        return at(i) + "the link line is malformed.";
      for (const std::string& end : {f->a, f->b})
        if (TrimBlanks(end).size() > kMaxNodeNameLength)
          return at(i) + "the node name " + TrimBlanks(end) + " is longer than " +
                 std::to_string(kMaxNodeNameLength) + " characters.";
      if (f->number != expected)
        return at(i) + "the link number " + std::to_string(f->number) + " should be " +
               std::to_string(expected) + ".";
      ++expected;
      ends.emplace_back(f->a, i);
      ends.emplace_back(f->b, i);
      for (std::size_t c = f->mutations; c < line.size(); c += 9) {
        std::string position = TrimBlanks(std::string_view(line).substr(c, 6));
        if (!position.empty()) positions.push_back({std::move(position), i, f->number});
      }
      continue;
    }
    inLinks = false;
    if (line.starts_with("Link")) return at(i) + "a link line outside the link list.";
    if (line.starts_with("*")) {
      lastStar = i + 1;
    } else if (line.starts_with("Weight of character")) {
      std::string position;
      std::int64_t weight = 0;
      const std::string problem = WeightProblem(line, position, weight);
      if (!problem.empty()) return at(i) + problem;
      if (!weights.emplace(position, weight).second)
        return at(i) + "a second weight line for character " + position + ".";
      weighted.push_back(position);
      lastWeight = i + 1;
    } else if (line.starts_with("Freq")) {
      if (std::string problem = FrequencyProblem(line); !problem.empty()) return at(i) + problem;
    } else {
      const bool characterName = line.starts_with("Mapping of character;");
      const bool taxonName = line.starts_with("Mapping of taxon;");
      const bool taxonInformation = line.starts_with("Other information of taxon;");
      if (characterName || taxonName || taxonInformation) {
        naming = true;
        const std::optional<std::string> key = NamingKey(line);
        if (key && characterName) namedCharacters.insert(*key);
        if (key && taxonName) namedTaxa.insert(*key);
      }
    }
  }
  if (inLinks)
    return "The file is cut off: the link list from line " + std::to_string(linkList + 1) +
           " has no closing star line.";
  if (lastFrequency > 0 && std::max(lastFrequency, lastWeight) > lastStar)
    return std::string("The file is cut off: its ") +
           (lastWeight > lastFrequency ? "weights have" : "frequencies have") + " no closing star line.";
  if (ends.empty()) return "The file holds no links.";
  // Names need not be there; when they are, the file must not end inside them.
  if (naming) {
    for (const std::string& character : weighted)
      if (!namedCharacters.contains(character))
        return "The file is cut off: character " + character + " is weighted but not named.";
    for (const std::string& taxon : taxa)
      if (!namedTaxa.contains(taxon)) return "The file is cut off: taxon " + NoBlanks(taxon) + " is not named.";
  }
  // The frequency lines give the network its nodes; without them there is nothing to draw.
  if (nodes.empty())
    return at(ends.front().second) + "the link end " + TrimBlanks(ends.front().first) +
           " is no node of the file: the file holds no frequency lines (\"Frequ. of taxon\").";
  for (const auto& [end, i] : ends)
    if (!nodes.contains(end)) return at(i) + "the link end " + NoBlanks(end) + " is no node of the file.";
  if (std::all_of(ends.begin(), ends.end(), [](const auto& e) { return IsMedianName(TrimBlanks(e.first)); }))
    return "The file holds no taxon: every link joins median vectors.";
  for (const Mutation& m : positions)
    if (!weights.contains(m.position))
      return at(m.line) + "character " + m.position + " of the link has no weight line.";
  if (linkCosts) {
    linkCosts->assign(static_cast<std::size_t>(expected), 0);
    for (const Mutation& m : positions) (*linkCosts)[static_cast<std::size_t>(m.link)] += weights.at(m.position);
  }
  return {};
}

// The trees must be as many as the file says, and each must cost what it says under the
// network's weights: the window shows that number as the length of every tree.
void CheckStoTrees(const TNetwork_Diagramm& d, const StoClaims& claims, const std::vector<std::int64_t>& linkCosts,
                   const std::vector<std::size_t>& treeAt) {
  const int trees = d.SteinerTreeCount();
  // A run that found no tree to list still says "Number 1".
  if (claims.trees && *claims.trees != trees && !(*claims.trees == 1 && trees == 0))
    throw LineError(claims.treesAt, "the file says " + std::to_string(*claims.trees) + " trees, but holds " +
                                        std::to_string(trees) + " tree section" + (trees == 1 ? "" : "s") + ".");
  if (!claims.cost) return;
  for (int t = 0; t < trees; ++t) {
    std::int64_t cost = 0;
    for (const int link : d.SteinerTrees[static_cast<std::size_t>(t)])
      if (link >= 1 && static_cast<std::size_t>(link) < linkCosts.size()) cost += linkCosts[static_cast<std::size_t>(link)];
    if (cost != *claims.cost)
      throw LineError(claims.costAt, "the cost " + std::to_string(*claims.cost) + " is not the length of tree " +
                                         std::to_string(t + 1) + " (line " + std::to_string(treeAt[static_cast<std::size_t>(t)] + 1) +
                                         "), which is " + std::to_string(cost) + " under the network's weights.");
  }
}

}  // namespace

void ReadOutNetworkSection(TNetwork_Diagramm& d, const std::vector<std::string>& lines,
                           std::size_t& pos) {
  TNodeIndex nodes;  // names are looked up as the nodes come
  TCharacterNames characters;
  std::vector<std::size_t> pairLines;  // 0-based, of each equivalent pair
  while (pos < lines.size()) {
    const std::string& line = lines[pos++];
    if (line.starts_with("End")) break;
    const std::string key = line.substr(0, 4);
    if (key == "F2Cr" || key == "Spec") d.SpecialFileType = true;
    else if (key == "Link") ReadOutLink(d, line, pos - 1);
    else if (key == "Taxa" || key == "Tax.") {
      d.EquivalentTaxa.push_back({Columns(line, 6, 6), Columns(line, 23, 6)});
      pairLines.push_back(pos - 1);
    } else if (key == "Freq") ReadOutFrequency(d, line, pos - 1);
    else if (key == "Mapp") ReadOutMapping(d, nodes, characters, line);
    else if (key == "Othe") ReadOutInformation(d, nodes, line);
  }
  characters.Apply(d.Links);
  FinishOutNetwork(d, nodes, pairLines);
}

bool LoadOutFile(TNetwork_Diagramm& d, const std::string& fileName, std::string* error) {
  d.ClearDiagram();
  std::string text;
  if (!ReadText(fileName, text, error)) return false;
  const std::vector<std::string> lines = OutTextLines(text);
  // A last line without its line end was cut off unless it shows itself whole.
  std::string problem = EndsInMidLine(text) && !LastLineWhole(lines.back())
                            ? "The file is cut off: its last line (" + std::to_string(lines.size()) +
                                  ") has no line end."
                            : OutNetworkProblem(lines, 0, NetworkEnd(lines, 0), nullptr, LineFeedInsideCrLines(text));
  if (!problem.empty()) {
    if (error) *error = fileName + ": " + problem;
    return false;
  }
  try {
    std::size_t pos = 0;
    ReadOutNetworkSection(d, lines, pos);
  } catch (const std::runtime_error& e) {
    d.ClearDiagram();
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool LoadStoFile(TNetwork_Diagramm& d, const std::string& fileName, std::string* error) {
  d.ClearDiagram();
  std::string text;
  if (!ReadText(fileName, text, error)) return false;
  // A cut in mid-line leaves its section without an "End" line.
  const std::vector<std::string> lines = StoTextLines(text);
  try {
    bool network = false, eof = false, afterNetwork = false, mpNetwork = false;
    std::vector<StoLinkRef> refs;
    std::vector<std::int64_t> linkCosts;
    std::vector<std::size_t> treeAt;
    StoClaims claims;
    std::size_t pos = 0;
    while (pos < lines.size()) {
      const std::string& line = lines[pos];
      const std::size_t index = pos++;
      if (line.starts_with("Section")) afterNetwork = network;
      if (line.starts_with("Section Subnetworks")) {
        if (claims.seen) throw LineError(index, "a second section Subnetworks.");
        claims.seen = true;
        ReadStoSubnetworkList(d, lines, pos, claims);
      } else if (line.starts_with("Section Sub ")) {
        // Trees are numbered 1, 2, ... in file order; a number twice or out of step would show
        // a tree under another number, or one tree twice.
        const int number = IntegerOrThrow(ColumnsFrom(line, 13), index);
        const int expected = d.SteinerTreeCount() + 1;
        if (number != expected)
          throw LineError(index, number >= 1 && number < expected
                                     ? "a second section Sub " + std::to_string(number) + "."
                                     : "the section Sub " + std::to_string(number) + " where Sub " +
                                           std::to_string(expected) + " was expected.");
        treeAt.push_back(index);
        ReadStoSubnetwork(d, lines, pos, refs);
      } else if (line.starts_with("Section Network")) {
        // One result holds one network: a second would be drawn over the first.
        if (network) throw LineError(index, "a second network section.");
        const std::size_t end = NetworkEnd(lines, pos);
        if (end == lines.size()) throw Unclosed("Network");
        const std::string problem = OutNetworkProblem(lines, pos, end, &linkCosts);
        if (!problem.empty()) throw std::runtime_error("Network section: " + problem);
        ReadOutNetworkSection(d, lines, pos);
        network = true;
      } else if (line.starts_with("Section MP-Network")) {
        // A second would take the place of the first.
        if (mpNetwork) throw LineError(index, "a second section MP-Network.");
        mpNetwork = true;
        ReadStoMPNetwork(d, lines, pos, refs);
      } else if (TrimBlanks(line) == "EOF") {
        eof = true;
      }
    }
    if (!network) throw std::runtime_error("The file holds no network section.");
    // The solver writes the network last: a file that ends at the network's "End" line has lost
    // at most its "EOF" line. With sections after the network, one more may have been lost.
    if (!eof && afterNetwork)
      throw std::runtime_error("The file is cut off: it ends at line " + std::to_string(lines.size()) +
                               " without its EOF line.");
    CheckStoLinks(d, refs);
    if (mpNetwork) CheckStoTreesInNetwork(d, refs);
    CheckStoTrees(d, claims, linkCosts, treeAt);
  } catch (const std::runtime_error& e) {
    d.ClearDiagram();
    if (error) *error = e.what();
    return false;
  }
  return true;
}

// ---- .dia ----

namespace {

// Val-style conversions of the fixed-column file: a malformed number reads as 0.
int DiaInteger(const std::string& text) { return ParseInteger(text).value_or(0); }
double DiaReal(const std::string& text) { return ParseReal(text).value_or(0); }

struct DiaCorrupted {};  // the file ended before its frequency block

// A refusal whose message names the line to mend.
struct DiaLineError {
  std::string Message;
};

// `lineIndex` is 0-based.
DiaLineError DiaLine(std::size_t lineIndex, const std::string& what) {
  return {"Line " + std::to_string(lineIndex + 1) + ": " + what};
}

class DiaReader {
public:
  DiaReader(TNetwork_Diagramm& d, const std::vector<std::string>& lines) : d_(d), lines_(lines) {}

  // False after a mutation problem (the message already shown).
  bool Read();
  // The 0-based line of each taxon, link, help-point link and equivalent pair read.
  const diagramtext::TReadLines& ReadLines() const { return readLines_; }
  // The first position past kDrawingReach: its 0-based line and what it is, with its value.
  const std::optional<std::pair<std::size_t, std::string>>& FarPosition() const { return farPosition_; }

private:
  const std::string& Next() {
    if (pos_ >= lines_.size()) throw DiaCorrupted{};
    return lines_[pos_++];
  }
  void SkipEmptyLine() {
    if (pos_ < lines_.size() && lines_[pos_].empty()) ++pos_;
  }
  int Count(const std::string& line) {
    const int n = DiaInteger(Columns(line, 1, 6));
    if (n < 0) throw DiaLine(pos_ - 1, "the count " + std::to_string(n) + " is negative.");
    return n;
  }
  bool ReadLink(int number, const std::string& line);
  void ReadHelpPointLink(const std::string& line);
  // A link or help-point link (`what`) whose end the file does not hold is refused naming the
  // line just read.
  void CheckEnds(const TNodeIndex& names, const std::string& end1, const std::string& end2, const std::string& what) const;
  void ReadKeywordLines();
  void ReadLinkNumbers(SubTree& links, bool passEmptyLines);
  // The coordinate `axis` of `what` from the `column`s of the line just read (a malformed number
  // reads as 0): one that is no number (nan, inf) is refused naming the line; the first past
  // kDrawingReach is kept, and the drawing brought within the reach once it is read.
  double Position(const std::string& line, std::size_t column, const char* axis, const std::string& what);

  TNetwork_Diagramm& d_;
  const std::vector<std::string>& lines_;
  std::size_t pos_ = 0;
  diagramtext::TReadLines readLines_;
  std::optional<std::pair<std::size_t, std::string>> farPosition_;
};

double DiaReader::Position(const std::string& line, std::size_t column, const char* axis, const std::string& what) {
  const std::string text = TrimBlanks(Columns(line, column, 6));
  const double value = DiaReal(text);
  if (!std::isfinite(value))
    throw LineError(pos_ - 1, std::string("the ") + axis + " of " + what + " is \"" + text + "\", which is no position.");
  if (!InDrawingReach(value) && !farPosition_) farPosition_ = {pos_ - 1, std::string(axis) + " " + text + " of " + what};
  return value;
}

void DiaReader::CheckEnds(const TNodeIndex& names, const std::string& end1, const std::string& end2,
                          const std::string& what) const {
  for (const std::string* end : {&end1, &end2})
    if (names.Find(*end) < 0)
      throw DiaLine(pos_ - 1, what + " ends at the node \"" + *end + "\", which the file does not hold.");
}

bool DiaReader::ReadLink(int number, const std::string& line) {
  LinkType link;
  link.Taxon1 = Columns(line, 1, 6);
  link.Taxon2 = Columns(line, 8, 6);
  link.InTorso = NoBlanks(Columns(line, 15, 6)) == "TRUE";
  link.TorsoPart = link.InTorso ? 1 : 0;
  const long long count = DiaInteger(Columns(line, 22, 6));
  if (count < 0 || static_cast<long long>(line.size()) < 9 * count + 25) {
    dialogs().showMessage("TNetwork_Diagramm.LoadFromFile: Detected a problem concerning the "
                          "mutations  of link " + std::to_string(number) + ".",
                          DialogKind::Error);
    return false;
  }
  link.Mutations.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < link.Mutations.size(); ++k) {
    MutationType& m = link.Mutations[k];
    m.Character = Columns(line, 29 + 9 * k, 8);
    m.Name = m.Character;
    m.NameHeight = 6;
    m.NameColor = clBlue;
  }
  link.Active = true;
  link.LineWidth = 1;
  d_.Links.push_back(std::move(link));
  return true;
}

void DiaReader::ReadHelpPointLink(const std::string& line) {
  HelpPointLinkType h;
  h.Taxon1 = Columns(line, 1, 6);
  h.Taxon2 = Columns(line, 8, 6);
  const int count = std::max(0, RoundEven((static_cast<double>(line.size()) - 14) / 14));
  for (int j = 0; j < count; ++j) {
    const std::string point = "help point " + std::to_string(j + 1);
    h.Points.push_back({Position(line, 15 + 14 * j, "x", point), Position(line, 22 + 14 * j, "y", point)});
  }
  d_.HelpPointLinks.push_back(std::move(h));
}

void DiaReader::ReadLinkNumbers(SubTree& links, bool passEmptyLines) {
  // The first line that is no link number ends the list and is consumed with it.
  while (pos_ < lines_.size()) {
    const std::string& line = lines_[pos_++];
    if (passEmptyLines && line.empty()) continue;
    const std::optional<int> k = ParseInteger(line);
    if (!k) return;
    links.push_back(*k);
  }
}

void DiaReader::ReadKeywordLines() {
  while (pos_ < lines_.size()) {
    const std::string& line = lines_[pos_++];
    if (line.starts_with("Long edges:")) d_.LongEdges = DiaInteger(ColumnsFrom(line, 13));
    else if (line.starts_with("Tot. taxa :")) d_.TotalTaxa = DiaInteger(ColumnsFrom(line, 13));
    else if (line.starts_with("Tot. haplo:")) d_.TotalHaplotypes = DiaInteger(ColumnsFrom(line, 13));
    else if (line.starts_with("Equiv. Taxa:")) {
      const int count = DiaInteger(ColumnsFrom(line, 14));
      for (int i = 0; i < count && pos_ < lines_.size(); ++i) {
        readLines_.pairs.push_back(pos_);
        const std::string& pair = lines_[pos_++];
        d_.EquivalentTaxa.push_back({Columns(pair, 1, 6), Columns(pair, 7, 6)});
      }
    } else if (line.starts_with("Steiner length:")) {
      d_.SteinerLength = DiaInteger(ColumnsFrom(line, 16));
    } else if (line.starts_with("Steiner trees:")) {
      // The count follows from the "Steiner tree:" blocks themselves.
    } else if (line == "Steiner tree:") {
      d_.SteinerTrees.emplace_back();
      ReadLinkNumbers(d_.SteinerTrees.back(), false);
    } else if (line == "Steiner Network:") {
      d_.SteinerNetwork.clear();
      ReadLinkNumbers(d_.SteinerNetwork, true);
    }
  }
}

bool DiaReader::Read() {
  d_.SpecialFileType = Next().starts_with("S!");
  SkipEmptyLine();
  const std::string& diagramCenter = Next();
  d_.DiagramCenter = {DiaInteger(Columns(diagramCenter, 1, 6)), DiaInteger(Columns(diagramCenter, 8, 6))};
  const std::string& imageCenter = Next();
  d_.ImageCenter = {DiaInteger(Columns(imageCenter, 1, 6)), DiaInteger(Columns(imageCenter, 8, 6))};

  const int nodes = Count(Next());
  for (int i = 0; i < nodes; ++i) {
    const std::string& line = Next();
    TaxonType t;
    t.Name = Columns(line, 1, 6);
    t.X = Position(line, 8, "x", "node \"" + t.Name + "\"");
    t.Y = Position(line, 15, "y", "node \"" + t.Name + "\"");
    d_.Taxa.push_back(std::move(t));
    readLines_.taxa.push_back(pos_ - 1);
  }

  SkipEmptyLine();
  // A link or help-point link to a node the file does not hold would leave the drawing without
  // that node or the link without its bend points, and a formatted diagram saved from it could
  // not be read back.
  const TNodeIndex names(d_);
  const int links = Count(Next());
  for (int i = 0; i < links; ++i) {
    if (!ReadLink(i + 1, Next())) return false;
    readLines_.links.push_back(pos_ - 1);
    CheckEnds(names, d_.Links.back().Taxon1, d_.Links.back().Taxon2, "link " + std::to_string(i + 1));
  }

  SkipEmptyLine();
  const int helpPointLinks = Count(Next());
  for (int i = 0; i < helpPointLinks; ++i) {
    ReadHelpPointLink(Next());
    readLines_.helpPointLinks.push_back(pos_ - 1);
    CheckEnds(names, d_.HelpPointLinks.back().Taxon1, d_.HelpPointLinks.back().Taxon2,
              "help-point link " + std::to_string(i + 1));
  }

  SkipEmptyLine();
  Next();  // heading of the frequency block
  for (TaxonType& t : d_.Taxa) t.Frequency = DiaInteger(Columns(Next(), 8, 3));

  ReadKeywordLines();
  return true;
}

}  // namespace

bool LoadDiaFile(TNetwork_Diagramm& d, const std::string& fileName, bool* namesLine) {
  d.ClearDiagram();
  if (namesLine) *namesLine = false;
  std::vector<std::string> lines;
  diagramtext::TReadLines readLines;
  std::optional<std::pair<std::size_t, std::string>> farPosition;
  try {
    if (!ReadTextFileLines(fileName, lines))
      throw std::runtime_error("Cannot read the file " + fileName + ".");
    DiaReader reader(d, lines);
    if (!reader.Read()) {
      d.ClearDiagram();
      return false;
    }
    readLines = reader.ReadLines();
    farPosition = reader.FarPosition();
  } catch (const DiaCorrupted&) {
    d.ClearDiagram();
    dialogs().showMessage("The diagram file is corrupted. Frequencies are missing.", DialogKind::Error);
    return false;
  } catch (const DiaLineError& e) {
    // The line is named: the message says all there is to mend.
    d.ClearDiagram();
    if (namesLine) *namesLine = true;
    dialogs().showMessage(e.Message, DialogKind::Error);
    return false;
  } catch (const std::exception& e) {
    d.ClearDiagram();
    dialogs().showMessage(std::string("Unknown error: ") + e.what(), DialogKind::Error);
    return false;
  }

  // Taxa of one name open with every node, what names the name joined to the first, and a pair
  // naming a node the file does not hold, which joins nothing and which a saved diagram could not
  // name, is left out: each with a word. A taxon renamed apart keeps the name the file gives it as
  // its label.
  for (TaxonType& t : d.Taxa) t.Label = t.Name;
  const std::vector<std::string> warnings = ResolveNodeNames(d, readLines);
  std::set<std::string> equivalent;
  for (const EquiTaxonType& e : d.EquivalentTaxa) equivalent.insert(e.Taxon2);
  for (TaxonType& t : d.Taxa) {
    t.NameHeight = 8;
    t.LineWidth = 1;
    t.OrigFrequency = t.Frequency;
    Pie p;
    p.PieColor = clBlue;
    p.PieFrequency = t.Frequency;
    t.Pies = {p};
    t.Active = !equivalent.contains(t.Name);
  }
  d.DropInvalidSteinerLinks();
  for (const std::string& warning : warnings) dialogs().showMessage(warning, DialogKind::Warning);
  if (farPosition)
    if (const std::optional<double> factor = d.BringIntoReach())
      dialogs().showMessage(BroughtIntoReachWarning(farPosition->first, farPosition->second, *factor),
                            DialogKind::Warning);
  if (d.LongEdges > 0) dialogs().showMessage(LongEdgesWarning(), DialogKind::Warning);
  return true;
}
