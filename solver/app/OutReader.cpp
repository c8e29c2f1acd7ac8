#include "OutReader.h"

#include "Check.h"
#include "LogStream.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tesmo {

namespace {

constexpr std::string_view linkListStart = "Final links : ";
constexpr std::string_view weightStart = "Weight of character";
// "Frequ. of taxon   " + the node's key from column 19 + " : " + its frequency.
constexpr std::string_view frequencyStart = "Freq";
constexpr std::size_t frequencyKey = 18;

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

// Weight line: "Weight of character " + position in columns 21-26 + " : " + the weight.
bool readWeight(const Line& l, const std::string& path, std::string_view& position, int& weight,
                std::string& error) {
  const std::string_view line = l.text;
  position = column(line, 21, 6);
  if (line.size() < 29 || line[27] != ':' || position.empty()) {
    error = "malformed weight " + where(l, path);
    return false;
  }
  std::size_t i = 28;
  while (i < line.size() && line[i] == ' ') ++i;
  const bool negative = i < line.size() && line[i] == '-';
  if (negative) ++i;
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
  if (negative || value > maxint) {
    error = "weight out of range 0..1600000000 in " + where(l, path);
    return false;
  }
  weight = static_cast<int>(value);
  return true;
}

// Calls visit(line) for every "Link" line of every link list; returns the "*" line or the end.
template <class Visit>
std::size_t walkLinkList(const std::vector<Line>& lines, std::size_t i, Visit visit) {
  for (; i < lines.size() && !startsWith(lines[i].text, "*"); ++i)
    if (startsWith(lines[i].text, "Link")) {
      if (!visit(lines[i])) return lines.size() + 1;
    }
  return i;
}

}  // namespace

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
  if (link.a.empty() || link.b.empty() || !keyFits(fieldA) || !keyFits(fieldB)) return std::nullopt;
  link.mutations = secondEnd + 16;
  return link;
}

bool parseOutFile(const std::string& path, Graph& g, NameSpace& names, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "out file not found: " + path;
    return false;
  }
  // Whole lines of any length, CR LF or LF.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.empty()) {
    error = "incorrect input: the out file is empty: " + path;
    return false;
  }
  if (content.find('\0') != std::string::npos) {
    error = "incorrect input: the out file is binary, not text: " + path;
    return false;
  }
  // Every line the writer writes ends in a line end; a last line without one was cut off.
  if (content.back() != '\n') {
    error = "out file cut short: its last line (" +
            std::to_string(std::count(content.begin(), content.end(), '\n') + 1) +
            ") has no line end (" + path + ")";
    return false;
  }
  std::vector<Line> lines;
  for (std::size_t start = 0; start < content.size();) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view text(content.data() + start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back(Line{text, static_cast<int>(lines.size()) + 1});
    start = end + 1;
  }

  // Pass 1: node names in order of first appearance, link count, character weights; the nodes
  // of the frequency lines, which every link end must be one of.
  NameSpace weights(7, 100, true);
  std::unordered_set<std::string_view> nodes;
  int linkCount = 0;
  const Line* firstLink = nullptr;
  std::size_t lastFrequency = 0, lastWeight = 0, lastStar = 0;  // line numbers, 0 for none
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
        if (!firstLink) firstLink = &l;
        for (const std::string_view name : {link->a, link->b}) {
          if (name.size() >= static_cast<std::size_t>(names.width())) {
            error = "node name '" + std::string(name) + "' longer than " +
                    std::to_string(names.width() - 1) + " characters in " + where(l, path);
            return false;
          }
          if (names.find(name) == 0) names.add(name);
        }
        return true;
      });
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
    if (startsWith(text, frequencyStart)) {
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
      lastFrequency = i + 1;
    }
    if (startsWith(text, weightStart)) {
      std::string_view position;
      int weight = 0;
      if (!readWeight(lines[i], path, position, weight, error)) return false;
      const int k = weights.find(position);
      if (k)
        weights.setValue(k, weight);
      else
        weights.add(position, weight);
      lastWeight = i + 1;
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
  if (!nodes.empty()) {
    for (int v = 1; v <= names.count(); ++v)
      if (!nodes.contains(names.name(v))) {
        // The first link line naming it, for the message.
        int line = firstLink ? firstLink->number : 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (const auto link = parseLinkLine(lines[i].text); link && (link->a == names.name(v) || link->b == names.name(v))) {
            line = lines[i].number;
            break;
          }
        error = "link end '" + std::string(names.name(v)) + "' in line " + std::to_string(line) + " of " +
                path + " is no node of the file's frequency lines";
        return false;
      }
  }

  int terminalCount = 0;
  for (int v = 1; v <= names.count(); ++v)
    if (!startsWith(names.name(v), "mv")) ++terminalCount;
  g.allocate(names.count(), linkCount, terminalCount);
  g.R = 0;
  for (int v = 1; v <= names.count(); ++v)
    if (!startsWith(names.name(v), "mv")) g.terminals[++g.R] = v;
  g.ID.assign(2 * static_cast<std::size_t>(linkCount) + 1, 0);
  g.IDcount = 2 * linkCount;

  // Pass 2: link ends and costs.
  bool missingWeight = false;
  std::int64_t tooLarge = -1;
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
      for (std::size_t col = link.mutations; line.size() + 1 >= col + 4; col += 9) {
        const std::string_view position = column(line, col, 6);
        if (position.empty()) continue;  // trailing blanks name no position
        const int w = weights.find(position);
        if (w) {
          cost += weights.value(w);
        } else {
          cost += maxint;
          log(0) << "Error reading file, mutation position '" << position << "' not found." << std::endl;
          missingWeight = true;
        }
      }
      // The solver's infinity means "no edge": a link must cost less.
      if (cost >= maxint && tooLarge < 0) tooLarge = cost;
      const int stored = static_cast<int>(std::min<std::int64_t>(cost, maxint));
      g.setEdge(k, a, b, stored);
      g.ID[2 * k - 1] = g.ID[2 * k] = k;
      return true;
    });
    if (i >= lines.size()) break;
  }
  if (missingWeight) {
    error = "mutation positions without weight in " + path;
    return false;
  }
  if (tooLarge >= 0) {
    error = "edge to large:" + std::to_string(tooLarge);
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
