/*
 * Text helpers for the diagram file readers and writers: they slice and parse file lines, build
 * the warnings shown after reading, and resolve taxa that share a name. ResolveNodeNames handles
 * shared names. It groups taxa by name and, for each repeated name, records the file lines of the
 * links, help-point links and equivalent pairs that name it. It builds one warning from that
 * record, lets LeaveOutPairsNamingNoNode drop the pairs that name no node, and only then renames
 * every later taxon of a name through NumberedName. The renaming must come after the pairs are
 * checked against the names the file gave.
 */
#include "DiagramText.h"

#include "Network_Diagramm.h"
#include "UHelp.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace diagramtext {

// A `from` of 0 or past the last character gives an empty string; substr cuts `count` to what
// remains, so Columns("ABCDEF", 5, 4) gives "EF".
std::string Columns(std::string_view line, std::size_t from, std::size_t count) {
  if (from < 1 || from > line.size()) return {};
  return std::string(line.substr(from - 1, count));
}

std::string ColumnsFrom(std::string_view line, std::size_t from) {
  // npos as the count makes substr run to the end of the line.
  return Columns(line, from, std::string_view::npos);
}

namespace {
// Only spaces and tabs count as blanks, so any other trailing character, such as a carriage
// return, stays in the text and makes ParseNumber refuse it.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text, blanks around it and a leading '+' allowed, as one number of type T.
template <class T> std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  // std::from_chars takes no leading '+', so one is stripped here; a leading '-' is read by
  // from_chars itself.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value outside the type's range as an error, and an `end` short of the
  // text's end means trailing characters, as in "12a"; both give no value.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<int> ParseInteger(std::string_view text) { return ParseNumber<int>(text); }

std::optional<double> ParseReal(std::string_view text) { return ParseNumber<double>(text); }

// Only a std::out_of_range from LeadingNumber becomes -1; any other exception passes to the
// caller.
int GroupNumber(std::string_view text) {
  try {
    return LeadingNumber(text);
  } catch (const std::out_of_range&) {
    return -1;
  }
}

std::string LongEdgesWarning() {
  // The limit is written from the constant, so both mentions in the text follow
  // kMaxMutationsPerLink.
  const std::string limit = std::to_string(kMaxMutationsPerLink);
  return "Warning: There are links within the output filecontaining more than " + limit +
         " mutations. The links within" + "this program are restricted to " + limit +
         " mutations at most." + "Please check these links by hand.";
}

std::string BroughtIntoReachWarning(std::size_t line, const std::string& item, double factor) {
  const std::string reach = std::to_string(kDrawingReach);
  // `line` is 0-based, so the warning shows line + 1.
  std::string text = "Warning: line " + std::to_string(line + 1) +
                     " holds a position past those a drawing can hold (-" + reach + " to " + reach +
                     "): " + item + ", as a diagram saved after zooming in far by an earlier version may. ";
  // Only a factor below 1 is named in the text; any other factor takes the sentence saying the
  // drawing looks as it did.
  if (factor < 1) {
    // Three digits, or as many more as it takes not to show a factor just below 1 as 1.
    char shown[32];
    // Example: 0.9996 prints as "1" with 3 digits and as "0.9996" with 4, which is kept; 0.5 stops
    // at 3 digits as "0.5". A factor that still prints as "1" at 17 digits is shown as "1".
    for (int digits = 3; digits <= 17; ++digits) {
      std::snprintf(shown, sizeof shown, "%.*g", digits, factor);
      if (std::string_view(shown) != "1") break;
    }
    text += std::string("The drawing was zoomed out by the factor ") + shown +
            ", about the top-left corner of the drawing surface, so that every position lies within them.";
  } else {
    text += "Its positions were taken as the drawing shows them, which lie within them: it looks as it did.";
  }
  return text + " Please save the diagram again.";
}

std::string LeaveOutPairsNamingNoNode(TNetwork_Diagramm& diagram, const std::vector<std::size_t>& lines) {
  // Copied before DropPairsNamingNoNode runs, so each dropped pair's names can still be read by
  // its index as read, the same index `lines` uses.
  const std::vector<EquiTaxonType> read = diagram.EquivalentTaxa;
  const std::vector<std::size_t> dropped = diagram.DropPairsNamingNoNode();
  if (dropped.empty()) return {};
  std::string text = "Warning: these equivalent pairs name a taxon that the file does not hold, and were left out:";
  for (std::size_t i : dropped)
    text += "\nline " + std::to_string(lines[i] + 1) + ": \"" + read[i].Taxon1 + "\" with \"" + read[i].Taxon2 + "\"";
  return text;
}

std::string NumberedName(const std::string& base, const std::function<bool(const std::string&)>& taken) {
  // Counts up from 2 and returns the first name `taken` refuses: with "B (2)" taken, "B" gives "B
  // (3)".
  for (int k = 2;; ++k)
    if (std::string name = base + " (" + std::to_string(k) + ")"; !taken(name)) return name;
}

namespace {

// "line 4", "lines 4 and 5", "lines 4, 5 and 6" for 0-based lines.
std::string LinesText(const std::vector<std::size_t>& lines) {
  std::vector<std::string> numbers;
  // Lines are shown 1-based; a single line takes "line", more take "lines".
  for (std::size_t line : lines) numbers.push_back(std::to_string(line + 1));
  return (lines.size() == 1 ? "line " : "lines ") + JoinedWithAnd(numbers);
}

// A name that two or more taxa bear: those taxa, and the 0-based lines of them, of what names the
// name, and of the links and help-point links that name it at both ends.
struct RepeatedName {
  std::string name;
  // `nodes` holds indices into the diagram's taxa, first taxon first; `taxa` holds their file
  // lines in the same order; `loops` and `helpPointLoops` hold the lines of links and help-point
  // links that name the name at both ends.
  std::vector<std::size_t> nodes, taxa, links, helpPointLinks, pairs, loops, helpPointLoops;
};

// Which names repeat, in which lines, and where what names them was joined: the user is to check
// it and save the diagram again, which writes the taxa apart.
std::string RepeatedNamesWarning(const std::vector<RepeatedName>& repeated) {
  std::string text = "Warning: taxa of this diagram share a name, and its links name their ends by name alone.";
  for (const RepeatedName& r : repeated) {
    text += "\n\"" + r.name + "\" names the taxa in " + LinesText(r.taxa) + "; ";
    const auto mentions = [](std::vector<std::string>& parts, const std::vector<std::size_t>& lines, const char* one,
                             const char* many) {
      if (!lines.empty())
        parts.push_back(std::string("the ") + (lines.size() == 1 ? one : many) + " in " + LinesText(lines));
    };
    std::vector<std::string> parts;
    mentions(parts, r.links, "link", "links");
    mentions(parts, r.helpPointLinks, "help-point link", "help-point links");
    mentions(parts, r.pairs, "equivalent pair", "equivalent pairs");
    // A name that no link, help-point link or pair mentions gets no joining sentence.
    if (parts.empty()) {
      text += "no link names it.";
      continue;
    }
    text += JoinedWithAnd(parts);
    // The verb agrees with the total over all three kinds: one mention gives "was", two or more
    // give "were".
    const bool one = r.links.size() + r.helpPointLinks.size() + r.pairs.size() == 1;
    text += std::string(one ? " that names it was" : " that name it were") + " joined to the first, in line " +
            std::to_string(r.taxa.front() + 1) + ".";
    // What the joining did to the drawing: links that named two of the taxa now join the first to
    // itself, and the later taxa keep no link.
    std::vector<std::string> loops;
    mentions(loops, r.loops, "link", "links");
    mentions(loops, r.helpPointLoops, "help-point link", "help-point links");
    if (!loops.empty()) {
      const std::string list = JoinedWithAnd(loops);
      // The list starts with "the", which here opens a new sentence, so its first letter is
      // capitalised.
      text += " " + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(list[0])))) +
              list.substr(1) + " now " + (r.loops.size() + r.helpPointLoops.size() == 1 ? "joins" : "join") +
              " that taxon to itself.";
    }
    // Only ordinary links add this sentence; a name mentioned by help-point links or pairs alone
    // gets none.
    if (!r.links.empty()) {
      const std::vector<std::size_t> later(r.taxa.begin() + 1, r.taxa.end());
      text += std::string(later.size() == 1 ? " The taxon in " : " The taxa in ") + LinesText(later) +
              (later.size() == 1 ? " is" : " are") + " left without links.";
    }
  }
  return text + "\nPlease check these links and save the diagram again: the taxa are then saved apart.";
}

}  // namespace

std::vector<std::string> ResolveNodeNames(TNetwork_Diagramm& d, const TReadLines& lines) {
  std::vector<std::string> warnings;
  std::unordered_map<std::string, std::size_t> first;  // each name's first taxon
  std::vector<RepeatedName> repeated;
  std::unordered_map<std::string, std::size_t> repeatedAt;  // the name's place in `repeated`
  for (std::size_t i = 0; i < d.Taxa.size(); ++i) {
    // try_emplace keeps the first index for each name; a false `added` means this taxon repeats an
    // earlier name.
    const auto [taxon, added] = first.try_emplace(d.Taxa[i].Name, i);
    if (added) continue;
    const auto [at, fresh] = repeatedAt.try_emplace(d.Taxa[i].Name, repeated.size());
    // The first time a name repeats, its entry starts with the first taxon's index and line.
    // Example: taxa A, B, A, A give one entry for A with nodes 0, 2 and 3.
    if (fresh) repeated.push_back({d.Taxa[i].Name, {taxon->second}, {lines.taxa[taxon->second]}, {}, {}, {}, {}, {}});
    repeated[at->second].nodes.push_back(i);
    repeated[at->second].taxa.push_back(lines.taxa[i]);
  }
  if (!repeated.empty()) {
    using Kind = std::vector<std::size_t> RepeatedName::*;
    const auto refer = [&](const std::string& end1, const std::string& end2, std::size_t line, Kind kind, Kind loops) {
      for (const std::string* end : {&end1, &end2}) {
        const auto at = repeatedAt.find(*end);
        if (at == repeatedAt.end()) continue;
        std::vector<std::size_t>& named = repeated[at->second].*kind;
        // A link naming the same repeated name at both ends is listed once for it, because the
        // first end has just pushed that line.
        if (named.empty() || named.back() != line) named.push_back(line);
      }
      // Pairs pass no loop list, so only links and help-point links count as joining a taxon to
      // itself.
      if (loops && end1 == end2 && repeatedAt.contains(end1)) (repeated[repeatedAt.at(end1)].*loops).push_back(line);
    };
    for (std::size_t k = 0; k < d.Links.size(); ++k)
      refer(d.Links[k].Taxon1, d.Links[k].Taxon2, lines.links[k], &RepeatedName::links, &RepeatedName::loops);
    for (std::size_t k = 0; k < d.HelpPointLinks.size(); ++k)
      refer(d.HelpPointLinks[k].Taxon1, d.HelpPointLinks[k].Taxon2, lines.helpPointLinks[k],
            &RepeatedName::helpPointLinks, &RepeatedName::helpPointLoops);
    for (std::size_t k = 0; k < d.EquivalentTaxa.size(); ++k) {
      const EquiTaxonType& e = d.EquivalentTaxa[k];
      if (first.contains(e.Taxon1) && first.contains(e.Taxon2))  // else left out below
        refer(e.Taxon1, e.Taxon2, lines.pairs[k], &RepeatedName::pairs, nullptr);
    }
    warnings.push_back(RepeatedNamesWarning(repeated));
  }
  if (std::string left = LeaveOutPairsNamingNoNode(d, lines.pairs); !left.empty()) warnings.push_back(std::move(left));
  // Only now, so that no reference finds a node by a name the file did not give it.
  std::unordered_set<std::string> names;
  // Every name as read is marked taken, the first taxa's included, so no new name equals one of
  // them.
  for (const TaxonType& t : d.Taxa) names.insert(t.Name);
  for (const RepeatedName& r : repeated)
    for (std::size_t i = 1; i < r.nodes.size(); ++i) {
      TaxonType& t = d.Taxa[r.nodes[i]];
      t.Name = NumberedName(t.Name, [&](const std::string& name) { return names.contains(name); });
      // Marking each new name at once gives the later taxa of a name distinct numbers: A at nodes
      // 0, 2 and 3 becomes A, A (2), A (3), or A, A (3), A (4) when a taxon is already called "A
      // (2)".
      names.insert(t.Name);
    }
  return warnings;
}

}  // namespace diagramtext
