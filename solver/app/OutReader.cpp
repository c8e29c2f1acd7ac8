#include "OutReader.h"

#include "Check.h"
#include "LogStream.h"
#include "TextFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tesmo {

namespace {

constexpr std::string_view linkListStart = "Final links : ";
constexpr std::string_view weightStart = "Weight of character";
// "Frequ. of taxon   " + the node's key from column 19 + " : " + its frequency.
constexpr std::string_view frequencyStart = "Freq";
constexpr std::size_t frequencyKey = 18;

// The text of columns [col, col+len) (1-based), cut at the line end, as it stands.
std::string_view rawColumn(std::string_view line, std::size_t col, std::size_t len) {
  return line.size() < col ? std::string_view() : line.substr(col - 1, len);
}

// The text of columns [col, col+len) (1-based), cut at the line end, trimmed of blanks.
std::string_view column(std::string_view line, std::size_t col, std::size_t len) {
  if (line.size() < col) return {};
  std::string_view f = line.substr(col - 1, len);
  const auto first = f.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = f.find_last_not_of(" \t");
  return f.substr(first, last - first + 1);
}

bool startsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The end of a key field that starts at `from`: the first `delimiter` at or after from + 6. A key
// of up to 6 characters is right-justified in 6 columns; a longer one is written whole and pushes
// the rest of the line to the right. npos when the delimiter is missing.
std::size_t keyEnd(std::string_view line, std::size_t from, std::string_view delimiter) {
  return from + 6 > line.size() ? std::string_view::npos : line.find(delimiter, from + 6);
}

// A key longer than its 6 columns holds no blank: its first blank would end it.
bool keyFits(std::string_view field) {
  return field.size() <= 6 || field.find(' ') == std::string_view::npos;
}

struct Line {
  std::string_view text;
  int number;  // 1-based, for messages
};

std::string where(const Line& l, const std::string& path) {
  return "line " + std::to_string(l.number) + " of " + path;
}

// Weight line: "Weight of character " + position in columns 21-26 + " : " + the weight, a whole
// number between blanks or tabs.
bool readWeight(const Line& l, const std::string& path, std::string_view& position, int& weight,
                std::string& error) {
  const std::string_view line = l.text;
  position = column(line, 21, 6);
  if (line.size() < 29 || line[27] != ':' || position.empty()) {
    error = "malformed weight " + where(l, path);
    return false;
  }
  std::size_t i = 28;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const bool negative = i < line.size() && line[i] == '-';
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  const std::size_t digitsStart = i;
  std::int64_t value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (value <= maxint) value = value * 10 + (line[i] - '0');  // stops growing once too large
    ++i;
  }
  if (i == digitsStart || line.find_first_not_of(" \t", i) != std::string_view::npos) {
    error = "malformed weight " + where(l, path);
    return false;
  }
  if ((negative && value > 0) || value > maxint) {
    error = "weight out of range 0..1600000000 in " + where(l, path);
    return false;
  }
  weight = static_cast<int>(value);
  return true;
}

// The frequency of a frequency line: the first 10 characters after " : ", a whole number between
// blanks or tabs with an optional '+'. A text without a digit ("?", "-") is no number at all and
// counts 1; any other must be a whole number of 0..2147483647 ("1e3" or "1.5" counted as 1 would
// solve another network than the one the file holds).
std::optional<std::int64_t> readFrequency(const Line& l, std::string_view text, const std::string& path,
                                          std::string& error) {
  const std::string_view raw = text.substr(0, 10);
  text = column(raw, 1, raw.size());
  if (text.find_first_of("0123456789") == std::string_view::npos) return 1;
  std::string_view number = text;
  if (number.front() == '+') number.remove_prefix(1);
  const bool negative = !number.empty() && number.front() == '-';
  const std::string_view digits = negative ? number.substr(1) : number;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    error = "frequency '" + std::string(text) + "' is not a whole number in " + where(l, path);
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : digits) value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
  if (negative && value > 0) {
    error = "negative frequency -" + std::string(digits) + " in " + where(l, path);
    return std::nullopt;
  }
  if (value > std::numeric_limits<std::int32_t>::max()) {
    error = "frequency " + std::string(digits) + " larger than 2147483647 in " + where(l, path);
    return std::nullopt;
  }
  return value;
}

// The node an equivalent pair's end stands for, as the drawing window takes it: a taxon whose name
// begins "mv" (in any case) is keyed by that name while its pair gives its number, which then
// names the frequency line of that number, the frequency lines counting the taxa in order (taken
// only when every numbered key stands at its own place). `keys` are the frequency lines' keys as
// written, in file order.
class PairEnds {
public:
  PairEnds(const std::unordered_map<std::string_view, std::int64_t>& frequencies,
           const std::vector<std::string_view>& keys)
      : frequencies_(frequencies), keys_(keys) {
    for (std::size_t i = 0; i < keys.size() && inPlace_; ++i)
      if (const std::string_view key = column(keys[i], 1, keys[i].size());
          !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos)
        inPlace_ = number(key) == i + 1;
  }

  std::string_view resolved(std::string_view end) const {
    if (!inPlace_ || frequencies_.contains(end)) return end;
    const std::string_view key = column(end, 1, end.size());
    if (key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos) return end;
    const std::size_t k = number(key);
    if (k < 1 || k > keys_.size()) return end;
    const std::string_view name = column(keys_[k - 1], 1, keys_[k - 1].size());
    const bool keyedByName =
        name.size() >= 2 && (name[0] == 'm' || name[0] == 'M') && (name[1] == 'v' || name[1] == 'V');
    return keyedByName ? keys_[k - 1] : end;
  }

private:
  // The value of a key of digits; 0 past nine of them, which no place reaches.
  static std::size_t number(std::string_view digits) {
    if (digits.size() > 9) return 0;
    std::size_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
    return value;
  }
  const std::unordered_map<std::string_view, std::int64_t>& frequencies_;
  const std::vector<std::string_view>& keys_;
  bool inPlace_ = true;
};

// The taxa and the counted median vectors add up their frequencies, and each equivalent taxon's
// frequency is added to its representative's, one pair after the other; every sum must stay an int.
bool frequencyTotalFits(std::unordered_map<std::string_view, std::int64_t>& frequencies,
                        const std::vector<std::pair<std::string_view, std::string_view>>& equivalents,
                        const std::vector<std::string_view>& keys) {
  constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
  std::int64_t total = 0;
  for (const auto& [name, frequency] : frequencies) total += frequency;  // none is negative
  if (total > limit) return false;
  const PairEnds ends(frequencies, keys);
  for (const auto& [representative, taxon] : equivalents) {
    const auto r = frequencies.find(ends.resolved(representative)), t = frequencies.find(ends.resolved(taxon));
    if (r == frequencies.end() || t == frequencies.end()) continue;
    r->second += t->second;
    if (r->second > limit) return false;
  }
  return true;
}

// The key of a "Mapping of ..." or "Other information of taxon" line: the text between its first
// and second ';', trimmed; nothing when the second ';' is missing.
std::optional<std::string_view> namingKey(std::string_view line) {
  const std::size_t first = line.find(';');
  const std::size_t second = first == std::string_view::npos ? first : line.find(';', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(first + 1, second - first - 1);
  return column(key, 1, key.size());
}

// A last line without its line end may have been cut anywhere; it is taken only when it shows
// itself whole: the star line that closes the weights, or the last taxon's information line,
// which ends with its Group3 field.
bool lastLineWhole(std::string_view line) {
  if (line.size() >= 50 && line.find_first_not_of('*') == std::string_view::npos) return true;
  if (!startsWith(line, "Other information of taxon;") || line.back() != ';') return false;
  line.remove_suffix(1);
  const std::string_view kind = line.substr(0, line.rfind(';'));
  const std::size_t kindStart = kind.rfind(';');
  return kindStart != std::string_view::npos && kind.substr(kindStart + 1) == "Group3";
}

// In a text whose lines end in CR (a CR not followed by LF ends more lines than LF does), an LF is
// a stray character inside a line: the line, counted by CR line ends, of the first one. Nothing in
// a text of LF lines. Splitting such a text at its LFs leaves a line of CRs, refused as such; this
// names the real cause.
std::optional<int> lineFeedInsideCrLines(std::string_view text) {
  std::size_t crEnds = 0, lfEnds = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lfEnds;
    else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++crEnds;
  if (lfEnds == 0 || crEnds <= lfEnds) return std::nullopt;
  const std::size_t lf = text.find('\n');
  auto crs = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lf), '\r');
  if (lf > 0 && text[lf - 1] == '\r') --crs;  // a CR LF ends the line of its CR
  return static_cast<int>(crs) + 1;
}

// Calls visit(line) for every "Link" line of a link list and other(index) for each of its other
// lines; returns the index of the "*" line that ends it, the end, or past the end when a call
// returned false.
template <class Visit, class Other>
std::size_t walkLinkList(const std::vector<Line>& lines, std::size_t i, Visit visit, Other other) {
  for (; i < lines.size() && !startsWith(lines[i].text, "*"); ++i)
    if (!(startsWith(lines[i].text, "Link") ? visit(lines[i]) : other(i))) return lines.size() + 1;
  return i;
}
template <class Visit>
std::size_t walkLinkList(const std::vector<Line>& lines, std::size_t i, Visit visit) {
  return walkLinkList(lines, i, visit, [](std::size_t) { return true; });
}

}  // namespace

std::vector<std::string_view> splitOutLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const bool lf = text.find('\n') != std::string_view::npos;
  const char end = lf ? '\n' : '\r';
  // CRs just before an LF belong to its line end, as do CRs that end the text.
  const auto withoutCrs = [lf](std::string_view line) {
    while (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != end) continue;
    lines.push_back(withoutCrs(text.substr(start, i - start)));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(withoutCrs(text.substr(start)));
  return lines;
}

// "Link", the number right-justified in 5 (longer numbers whole), a blank, the state, " Seq. ",
// the first key, " with Seq. ", the second key, ", mutations at " and one 9-column field per
// mutation.
std::optional<OutLink> parseLinkLine(std::string_view line) {
  if (!startsWith(line, "Link")) return std::nullopt;
  std::size_t end = 4;
  while (end < line.size() && line[end] == ' ') ++end;
  const std::size_t digits = end;
  std::int64_t number = 0;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
    if (number <= maxint) number = number * 10 + (line[end] - '0');
    ++end;
  }
  if (end == digits || end < 9 || number > maxint) return std::nullopt;
  if (line.size() < end + 8 || line[end] != ' ' || line.substr(end + 2, 6) != " Seq. ") return std::nullopt;
  const std::size_t firstKey = end + 8;
  const std::size_t firstEnd = keyEnd(line, firstKey, " with Seq. ");
  if (firstEnd == std::string_view::npos) return std::nullopt;
  const std::size_t secondKey = firstEnd + 11;
  const std::size_t secondEnd = keyEnd(line, secondKey, ", mutations at");
  if (secondEnd == std::string_view::npos) return std::nullopt;
  const std::string_view fieldA = line.substr(firstKey, firstEnd - firstKey);
  const std::string_view fieldB = line.substr(secondKey, secondEnd - secondKey);
  OutLink link;
  link.number = static_cast<int>(number);
  // Trimmed of blanks only: a tab in a name is refused by the caller.
  const auto trim = [](std::string_view f) {
    const auto first = f.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : f.substr(first, f.find_last_not_of(' ') - first + 1);
  };
  link.a = trim(fieldA);
  link.b = trim(fieldB);
  link.rawA = fieldA;
  link.rawB = fieldB;
  if (link.a.empty() || link.b.empty() || !keyFits(fieldA) || !keyFits(fieldB)) return std::nullopt;
  link.mutations = secondEnd + 16;
  return link;
}

bool parseOutFile(const std::string& path, Graph& g, NameSpace& names, std::string& error) {
  // Whole lines of any length, CR LF or LF.
  std::string content;
  if (!readTextFile(path, content)) {
    error = "out file not found: " + path;
    return false;
  }
  if (content.empty()) {
    error = "incorrect input: the out file is empty: " + path;
    return false;
  }
  if (content.find('\0') != std::string::npos) {
    error = "incorrect input: the out file is binary, not text: " + path;
    return false;
  }
  std::vector<Line> lines;
  for (const std::string_view text : splitOutLines(content)) {
    // The network ends at an "End" line, as it does inside a .sto file.
    if (startsWith(text, "End")) break;
    lines.push_back(Line{text, static_cast<int>(lines.size()) + 1});
    // A CR of its own in a file whose lines end in LF: read as a line end, it would cut off the
    // rest of the line, and with it a link's mutations.
    if (text.find('\r') != std::string_view::npos) {
      if (const std::optional<int> line = lineFeedInsideCrLines(content))
        error = "line feed (LF) inside " + where(Line{{}, *line}, path) + "; the file's lines end in CR";
      else
        error = "carriage return (CR) inside " + where(lines.back(), path) + "; the file's lines end in LF";
      return false;
    }
  }
  // Every line the writer writes ends in a line end; a last line without one was cut off unless
  // it shows itself whole.
  if (content.back() != '\n' && content.back() != '\r') {
    const std::vector<std::string_view> all = splitOutLines(content);
    if (!lastLineWhole(all.back())) {
      error = "out file cut short: its last line (" + std::to_string(all.size()) + ") has no line end (" +
              path + ")";
      return false;
    }
  }

  // Pass 1: node names in order of first appearance, link count, character weights; the nodes
  // of the frequency lines, which every link end must be one of.
  NameSpace weights(7, 100, true);
  std::unordered_set<std::string_view> nodes, nodeKeys;  // trimmed, and as written
  std::vector<std::pair<std::string_view, int>> ends;    // link ends as written, with their line
  std::vector<std::string_view> taxa;  // the nodes of the frequency lines that are no median vectors
  // The names part: characters and taxa named, taxa with an information line.
  std::unordered_set<std::string_view> namedCharacters, namedTaxa;
  bool naming = false;
  // Frequencies, which the drawing window adds up: the sum must stay an int there.
  std::unordered_map<std::string_view, std::int64_t> frequencies;
  std::vector<std::string_view> frequencyKeys;  // in file order
  std::vector<std::pair<std::string_view, std::string_view>> equivalents;
  int linkCount = 0;
  std::size_t lastFrequency = 0, lastWeight = 0, lastStar = 0;  // line numbers, 0 for none
  // Frequency and equivalent-taxon lines define the nodes wherever they stand, in the link list
  // too, as the drawing window reads them. A node key is compared as written (the window finds
  // link ends so) and must differ from the others also when trimmed (the solver's names are).
  const auto nodeLine = [&](std::size_t i) {
    const std::string_view text = lines[i].text;
    if (startsWith(text, "Taxa") || startsWith(text, "Tax."))
      equivalents.emplace_back(rawColumn(text, 6, 6), rawColumn(text, 23, 6));
    if (!startsWith(text, frequencyStart)) return true;
    const std::size_t end = keyEnd(text, frequencyKey, " : ");
    const std::string_view field =
        end == std::string_view::npos ? std::string_view() : text.substr(frequencyKey, end - frequencyKey);
    const std::string_view name = column(field, 1, field.size());
    if (name.empty() || !keyFits(field)) {
      error = "malformed frequency " + where(lines[i], path);
      return false;
    }
    if (!nodes.insert(name).second) {
      error = "a second node named '" + std::string(name) + "' in " + where(lines[i], path);
      return false;
    }
    nodeKeys.insert(field);
    if (!startsWith(name, "mv")) taxa.push_back(name);
    const std::optional<std::int64_t> frequency = readFrequency(lines[i], text.substr(end + 3), path, error);
    if (!frequency) return false;
    frequencies.emplace(field, *frequency);
    frequencyKeys.push_back(field);
    lastFrequency = i + 1;
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (startsWith(lines[i].text, linkListStart)) {
      i = walkLinkList(lines, i + 1, [&](const Line& l) {
        const std::optional<OutLink> link = parseLinkLine(l.text);
        if (!link) {
          error = "malformed link " + where(l, path);
          return false;
        }
        if (link->a.find('\t') != std::string_view::npos || link->b.find('\t') != std::string_view::npos) {
          error = "tab in node name in " + where(l, path);
          return false;
        }
        if (link->number != linkCount + 1) {
          error = "link number " + std::to_string(link->number) + " where link " +
                  std::to_string(linkCount + 1) + " was expected in " + where(l, path);
          return false;
        }
        ++linkCount;
        for (const std::string_view name : {link->a, link->b}) {
          if (name.size() >= static_cast<std::size_t>(names.width())) {
            error = "node name '" + std::string(name) + "' longer than " +
                    std::to_string(names.width() - 1) + " characters in " + where(l, path);
            return false;
          }
          if (names.find(name) == 0) names.add(name);
        }
        ends.emplace_back(link->rawA, l.number);
        ends.emplace_back(link->rawB, l.number);
        return true;
      }, nodeLine);
      if (i > lines.size()) return false;
      if (i == lines.size()) {
        error = "out file cut short: the link list has no closing star line (" + path + ")";
        return false;
      }
    }
    const std::string_view text = lines[i].text;
    if (startsWith(text, "*")) lastStar = i + 1;
    if (startsWith(text, "Link")) {
      error = "link line outside the link list in " + where(lines[i], path);
      return false;
    }
    if (!nodeLine(i)) return false;
    if (startsWith(text, weightStart)) {
      std::string_view position;
      int weight = 0;
      if (!readWeight(lines[i], path, position, weight, error)) return false;
      if (weights.find(position)) {
        error = "a second weight line for character '" + std::string(position) + "' in " + where(lines[i], path);
        return false;
      }
      weights.add(position, weight);
      lastWeight = i + 1;
    }
    const bool characterName = startsWith(text, "Mapping of character;");
    const bool taxonName = startsWith(text, "Mapping of taxon;");
    const bool taxonInformation = startsWith(text, "Other information of taxon;");
    if (characterName || taxonName || taxonInformation) {
      naming = true;
      const std::optional<std::string_view> key = namingKey(text);
      if (key && characterName) namedCharacters.insert(*key);
      if (key && taxonName) namedTaxa.insert(*key);
    }
  }
  // A file of the full layout closes its frequency and weight lines with a star line each; one
  // that ends before it lost lines at its end.
  if (lastFrequency > 0 && std::max(lastFrequency, lastWeight) > lastStar) {
    error = "out file cut short after line " + std::to_string(lines.size()) + ": the " +
            (lastWeight > lastFrequency ? "weights have" : "frequencies have") +
            " no closing star line (" + path + ")";
    return false;
  }
  if (!frequencyTotalFits(frequencies, equivalents, frequencyKeys)) {
    error = "the frequencies add up to more than 2147483647 in " + path;
    return false;
  }
  if (linkCount == 0) {
    error = "incorrect input or file not found.";
    return false;
  }
  // Names need not be there; when they are, the file must not end inside them.
  if (naming) {
    for (int c = 1; c <= weights.count(); ++c)
      if (!namedCharacters.contains(weights.name(c))) {
        error = "out file cut short: character '" + std::string(weights.name(c)) + "' is weighted but not named (" +
                path + ")";
        return false;
      }
    for (const std::string_view taxon : taxa)
      if (!namedTaxa.contains(taxon)) {
        error = "out file cut short: taxon '" + std::string(taxon) + "' is not named (" + path + ")";
        return false;
      }
  }
  if (!nodes.empty())
    for (const auto& [end, line] : ends)
      if (!nodeKeys.contains(end)) {
        error = "link end '" + std::string(column(end, 1, end.size())) + "' in line " + std::to_string(line) + " of " +
                path + " is no node of the file's frequency lines";
        return false;
      }

  int terminalCount = 0;
  for (int v = 1; v <= names.count(); ++v)
    if (!startsWith(names.name(v), "mv")) ++terminalCount;
  if (terminalCount == 0) {
    error = "incorrect input or file not found.";
    return false;
  }
  g.allocate(names.count(), linkCount, terminalCount);
  g.R = 0;
  for (int v = 1; v <= names.count(); ++v)
    if (!startsWith(names.name(v), "mv")) g.terminals[++g.R] = v;
  g.ID.assign(2 * static_cast<std::size_t>(linkCount) + 1, 0);
  g.IDcount = 2 * linkCount;

  // Pass 2: link ends and costs.
  int missingWeight = 0;  // the first link line naming a position without weight
  std::int64_t tooLarge = -1;
  int tooLargeAt = 0;
  int k = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!startsWith(lines[i].text, linkListStart)) continue;
    i = walkLinkList(lines, i + 1, [&](const Line& l) {
      const std::string_view line = l.text;
      const OutLink link = *parseLinkLine(line);
      ++k;
      const int a = names.find(link.a);
      const int b = names.find(link.b);
      std::int64_t cost = 0;
      // A last, shorter field counts too: the drawing window shows it as a mutation.
      for (std::size_t col = link.mutations; col <= line.size(); col += 9) {
        const std::string_view position = column(line, col, 6);
        if (position.empty()) continue;  // trailing blanks name no position
        const int w = weights.find(position);
        if (w) {
          cost += weights.value(w);
        } else {
          cost += maxint;
          log(0) << "Error reading file, mutation position '" << position << "' not found. (" << where(l, path)
                 << ")" << std::endl;
          if (missingWeight == 0) missingWeight = l.number;
        }
      }
      // The solver's infinity means "no edge": a link must cost less.
      if (cost >= maxint && tooLarge < 0) {
        tooLarge = cost;
        tooLargeAt = l.number;
      }
      const int stored = static_cast<int>(std::min<std::int64_t>(cost, maxint));
      g.setEdge(k, a, b, stored);
      g.ID[2 * k - 1] = g.ID[2 * k] = k;
      return true;
    });
    if (i >= lines.size()) break;
  }
  if (missingWeight) {
    error = "mutation positions without weight in line " + std::to_string(missingWeight) + " of " + path;
    return false;
  }
  if (tooLarge >= 0) {
    error = "edge to large:" + std::to_string(tooLarge) + " in line " + std::to_string(tooLargeAt) + " of " + path;
    return false;
  }
  return true;
}

void readOutFile(const std::string& path, Graph& g, NameSpace& names) {
  std::string error;
  if (!parseOutFile(path, g, names, error)) exitWithError(error);
  g.buildAdjacency();
  log(2) << "size: |V|=" << g.V << ", |E|=" << g.E << ", |R|=" << g.R << std::endl;
}

}  // namespace tesmo
