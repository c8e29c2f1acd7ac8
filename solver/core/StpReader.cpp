/*
 * Reads an STP instance into a Graph. read loads the whole file into text_, and pos_ is a cursor
 * that every next* helper advances. A path that is a plain numeric name is read as bare numbers;
 * any other path is read as sections, with Graph required before Terminals or Coordinates. Each
 * error is stored through fail or failAt, which adds the line number and line text, and the first
 * error stops reading. After a good read, repeated terminals are dropped, the terminals are sorted
 * unless a Tree section appeared, and the adjacency is built. readStp runs this on the problem
 * option.
 */
#include "StpReader.h"

#include "Check.h"
#include "LogStream.h"
#include "Shell.h"
#include "StpFormat.h"
#include "TextFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tesmo {

namespace {

// Vertex arrays are allocated from the announced node count before any vertex is seen, so the
// count is a claim to be checked, not a size: besides this fixed limit it may not exceed the
// file's length in bytes (every vertex of an instance is named in it, in two bytes at least).
constexpr long long maxNodes = 100000000;

// Example: a file of 1000 bytes cannot announce 2000 nodes, and no file may announce 0 nodes.
bool nodesHeld(long long nodes, std::size_t fileSize) {
  return nodes >= 1 && nodes <= maxNodes && nodes <= static_cast<long long>(fileSize);
}

// from_chars does not take a leading '+', so one is skipped first. The whole token must be used,
// so "12x" fails, and a value past the range of long long fails through ec.
bool parseInt(std::string_view token, long long& value) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

// The token is copied so that strtod gets a terminated string. Empty tokens, trailing characters,
// infinities and NaN are refused.
bool parseDouble(std::string_view token, double& value) {
  const std::string text(token);
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

// The options are read once, when the reader is built.
StpReader::StpReader() {
  display_ = shell.Iget("display", 0);
  displaySwap_ = shell.Iget("displaySwap", 1);
  roundFloatType_ = shell.Iget("roundFloatType", 0);
  roundFloatFactor_ = shell.Iget("roundFloatFactor", 1);
  shrinkGraph_ = shell.Iget("shrinkGraph", 0);
}

// Returns false so that callers can write "return fail(...)".
bool StpReader::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// Counts the newlines before pos, plus 1; a pos past the text is clamped to its end.
int StpReader::lineNumber(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// The search starts at pos-1, so a pos that is on a newline still belongs to its own line. In
// "ab\ncd", pos 4 gives 3.
std::size_t StpReader::lineStart(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  const std::size_t previous = pos == 0 ? std::string::npos : text_.rfind('\n', pos - 1);
  return previous == std::string::npos ? 0 : previous + 1;
}

std::string_view StpReader::lineHolding(std::size_t pos) const {
  const std::size_t from = lineStart(pos);
  const std::size_t end = std::min(text_.find('\n', from), text_.size());
  return trimmedRight(std::string_view(text_).substr(from, end - from));
}

// A position at or past the end of the text is reported as the end of the file, since it holds no
// line.
bool StpReader::failAt(std::size_t pos, std::string message) {
  if (pos >= text_.size()) return fail(std::move(message) + " (at the end of the file)");
  return fail(std::move(message) + " (line " + std::to_string(lineNumber(pos)) + ": '" +
              std::string(lineHolding(pos)) + "')");
}

// Scans forward line by line from the start of pos's line and returns the start of the first line
// whose first word is word or other. Leading spaces are ignored. An END line or any line starting
// with "section" (in any case) ends the scan with npos. Because empty first words never match, an
// empty other matches nothing.
std::size_t StpReader::lineStartingWith(std::size_t pos, std::string_view word,
                                        std::string_view other) const {
  std::size_t start = lineStart(pos);
  while (start < text_.size()) {
    const std::size_t end = std::min(text_.find('\n', start), text_.size());
    std::string_view line = trimmedRight(std::string_view(text_).substr(start, end - start));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    if (equalsIgnoringCase(line, "END") ||
        (line.size() >= 7 && equalsIgnoringCase(line.substr(0, 7), "section")))
      return std::string::npos;
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[wordEnd]))) ++wordEnd;
    const std::string_view first = line.substr(0, wordEnd);
    if (!first.empty() && (first == word || first == other)) return start;
    start = end + 1;
  }
  return std::string::npos;
}

// Returns false only at the end of the text. The line is right-trimmed, and pos_ moves past its
// newline.
bool StpReader::nextLine(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const std::size_t end = text_.find('\n', pos_);
  const std::size_t stop = end == std::string::npos ? text_.size() : end;
  line = trimmedRight(std::string_view(text_).substr(pos_, stop - pos_));
  pos_ = end == std::string::npos ? text_.size() : end + 1;
  return true;
}

// Skips whitespace, newlines included, so the position returned is where the next token starts;
// callers keep it for error messages.
std::size_t StpReader::nextStart() {
  while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  return pos_;
}

bool StpReader::nextToken(std::string_view& token) {
  const std::size_t start = nextStart();
  if (start >= text_.size()) return false;
  while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  token = std::string_view(text_).substr(start, pos_ - start);
  return true;
}

bool StpReader::nextInt(long long& value) {
  std::string_view token;
  return nextToken(token) && parseInt(token, value);
}

// The flags are reset, so one reader can read several files.
bool StpReader::read(Graph& g, const std::string& path) {
  error_.clear();
  graphSeen_ = treeSeen_ = terminalsSeen_ = false;
  // The header, or its lack, is judged on what follows a byte-order mark.
  if (!readTextFile(path, text_)) return fail("file not found.");
  pos_ = 0;

  // The format is chosen by the path's name, not by the file's contents.
  const bool plain = isPlainNumericName(path);
  bool ok = plain ? readPlainNumeric(g) : readSections(g);
  // The message names the first thing missing, in the order Graph section, edges, Terminals
  // section, terminals.
  if (ok && (g.V == 0 || g.E == 0 || g.R == 0)) {
    const char* reason = plain             ? "No edges or no terminals"
                         : !graphSeen_     ? "No Graph section"
                         : g.E == 0        ? "The Graph section holds no edges"
                         : !terminalsSeen_ ? "No Terminals section"
                                           : "The Terminals section names no terminal";
    ok = fail(std::string("incorrect input or file not found. ") + reason + ".");
  }
  // Repeats are dropped before the sort. text_ is cleared whether or not the read succeeded, so no
  // line can be found for any position after this.
  if (ok) keepEachTerminalOnce(g);
  text_.clear();
  if (!ok) return false;
  // With a Tree section, the terminals keep the order of the file.
  if (!treeSeen_) std::sort(g.terminals.begin() + 1, g.terminals.begin() + g.R + 1);
  g.buildAdjacency();
  log(2) << "size: |V|=" << g.V << ", |E|=" << g.E << ", |R|=" << g.R << std::endl;
  return true;
}

// Expects the node and edge counts, then an edge triple u v cost for each edge, then the terminal
// count and the terminals, with nothing after them.
bool StpReader::readPlainNumeric(Graph& g) {
  long long nodes = 0;
  long long edges = 0;
  if (!nextInt(nodes) || !nextInt(edges))
    return failAt(0, "incorrect input or file not found. No node and edge count");
  if (!nodesHeld(nodes, text_.size()) || edges < 1 || edges > static_cast<long long>(text_.size()))
    return failAt(0, "incorrect input or file not found. " + std::to_string(nodes) + " nodes and " +
                         std::to_string(edges) + " edges cannot be held by this file");
  g.allocate(static_cast<int>(nodes), static_cast<int>(edges), static_cast<int>(nodes));
  for (int k = 1; k <= g.E; ++k) {
    long long u = 0;
    long long v = 0;
    const std::size_t edgeAt = nextStart();
    std::string_view costToken;
    if (!nextInt(u) || !nextInt(v) || !nextToken(costToken))
      return failAt(edgeAt, "incorrect fileformat. Number of edges not correct: " +
                                    std::to_string(g.E) + " announced, edge " + std::to_string(k) +
                                    " is not three numbers");
    // The range is checked only after all three tokens are read, and a bad vertex is reported at
    // the cost token's position.
    if (u < 1 || u > nodes || v < 1 || v > nodes)
      return failAt(at(costToken),
                    "incorrect fileformat. vertex out of range 1.." + std::to_string(nodes) + ".");
    int cost = 0;
    if (!toCost(costToken, cost)) return false;
    g.setEdge(k, static_cast<int>(u), static_cast<int>(v), cost);
  }
  long long terminals = 0;
  const std::size_t countAt = nextStart();
  // A count of 0 passes here, but read then refuses the instance for having no terminals.
  if (!nextInt(terminals) || terminals < 0 || terminals > nodes)
    return failAt(countAt, "incorrect input or file not found. No terminal count of 0.." +
                                   std::to_string(nodes) + " after the " + std::to_string(g.E) +
                                   " edges");
  g.R = static_cast<int>(terminals);
  terminalAt_.assign(static_cast<std::size_t>(g.R) + 1, 0);
  for (int k = 1; k <= g.R; ++k) {
    long long t = 0;
    const std::size_t terminalAt = nextStart();
    if (!nextInt(t) || t < 1 || t > nodes)
      return failAt(terminalAt, "incorrect input or file not found. Terminal " +
                                        std::to_string(k) + " of " + std::to_string(g.R) +
                                        " is no vertex of 1.." + std::to_string(nodes));
    g.terminals[k] = static_cast<int>(t);
    terminalAt_[k] = terminalAt;
  }
  std::string_view extra;
  // Any token after the last terminal is refused.
  if (nextToken(extra))
    return failAt(at(extra), "incorrect input or file not found. More numbers than " +
                                 std::to_string(g.E) + " edges and " + std::to_string(g.R) +
                                 " terminals");
  return true;
}

// With roundFloatType 0 a cost must be a whole number within 0.001 and at most maxint; it is
// truncated, so "3.0005" gives 3 and "3.5" is refused. Any other type scales by roundFloatFactor.
// Type 3 rounds up, type 2 adds 0.5 before truncating, and other values truncate. With factor 10
// and cost 1.25, x is 12.5, and types 3, 2 and 1 give 13, 13 and 12.
bool StpReader::toCost(std::string_view token, int& cost) {
  double c = 0;
  if (!parseDouble(token, c))
    return failAt(at(token), "incorrect fileformat. Expecting an edge cost got '" + std::string(token) + "'");
  if (c < 0)
    return failAt(at(token), "incorrect fileformat. negative edge cost " + std::string(token) + ".");
  double x = c;
  if (roundFloatType_ == 0) {
    if (c > maxint) return failAt(at(token), "edge to large:" + std::string(token));
    cost = static_cast<int>(c);
    if (c - cost > 0.001)
      return failAt(at(token), "floating point edge cost. use roundFloatType/roundFloatFactor.");
    return true;
  }
  x = roundFloatFactor_ * c;
  if (roundFloatType_ == 3) x = std::ceil(x);
  if (roundFloatType_ == 2) x += 0.5;
  if (x > maxint || x < 0) return failAt(at(token), "edge to large:" + std::string(token));
  cost = static_cast<int>(x);
  return true;
}

StpReader::Section StpReader::sectionOf(std::string_view line) const {
  if (line.size() < 7 || !equalsIgnoringCase(line.substr(0, 7), "section")) return Section::None;
  // The name is taken from the ninth character on, past "section" and one separator.
  const std::string_view name = line.size() > 8 ? trimmedRight(line.substr(8)) : "";
  if (equalsIgnoringCase(name, "comment")) return Section::Comment;
  // Any name beginning with a capital G is taken for the Graph section; this test alone is
  // case-sensitive.
  if (!name.empty() && name[0] == 'G') return Section::Graph;
  if (equalsIgnoringCase(name, "terminals")) return Section::Terminals;
  if (equalsIgnoringCase(name, "tree")) return Section::Tree;
  // Coordinates are read only when the display option is set; otherwise that section is Skipped.
  if (display_ != 0 && equalsIgnoringCase(name, "coordinates")) return Section::Coordinates;
  return Section::Skipped;
}

bool StpReader::readSections(Graph& g) {
  std::string_view line;
  nextLine(line);  // the header line, in any of its variants
  // The header is how the format names itself, and the first line is passed over as the header.
  // A file that opens with a section the reader takes has none (published instances of one
  // collection begin with "SECTION Graph"): that section would be lost.
  if (const Section first = sectionOf(line); first != Section::None && first != Section::Comment &&
                                             first != Section::Skipped)
    return failAt(0, "incorrect fileformat. The header line is missing: the file begins with a section, where its "
                     "first line should be the header '33D32945 STP File, STP Format Version 1.0'");
  // Lines outside the sections that are read are passed over one by one. This covers the contents
  // of Skipped and Tree sections, since only the Tree section's presence is recorded. A line among
  // them that starts with "section" is dispatched again.
  while (nextLine(line)) {
    switch (sectionOf(line)) {
      case Section::Comment:
        while (nextLine(line) && !equalsIgnoringCase(line, "END")) log(4) << line << std::endl;
        break;
      case Section::Graph:
        if (!readGraphSection(g, at(line))) return false;
        break;
      case Section::Terminals:
        if (!readTerminalsSection(g, at(line))) return false;
        break;
      case Section::Tree:
        treeSeen_ = true;
        break;
      case Section::Coordinates:
        if (!readCoordinatesSection(g, at(line))) return false;
        break;
      case Section::None:
      case Section::Skipped:
        break;
    }
  }
  return true;
}

bool StpReader::readGraphSection(Graph& g, std::size_t sectionAt) {
  if (graphSeen_) return failAt(sectionAt, "incorrect input or file not found. A second Graph section");
  std::string_view word;
  // The counts, each after its word: a line of another word in their place (an "Optimal" line,
  // say) would be taken for a count, and the edge lines after it misread. Files of arc lines name
  // them "Vertices" and "Arcs"; later messages name a count by the file's own word.
  struct Count {
    std::string_view word;
    long long value = 0;
    std::size_t at = 0;
  };
  // Takes the next word as the count's label: the synonym when it matches it (in any case),
  // otherwise the name is required. The count must be the next token. "Vertices 5" sets c.word to
  // "Vertices" and c.value to 5.
  const auto count = [&](std::string_view name, std::string_view synonym, Count& c) {
    c.at = nextStart();
    if (!nextToken(word)) word = {};
    c.word = equalsIgnoringCase(word, synonym) ? synonym : name;
    if (!equalsIgnoringCase(word, c.word))
      return failAt(c.at, "incorrect fileformat. Section Graph: expecting '" + std::string(name) + "' got '" +
                              std::string(word) + "'");
    if (!nextInt(c.value))
      return failAt(c.at, "incorrect input or file not found. Section Graph has no " + std::string(c.word) + " count");
    return true;
  };
  Count nodesCount, edgesCount;
  if (!count("Nodes", "Vertices", nodesCount)) return false;
  const long long nodes = nodesCount.value;
  if (!nodesHeld(nodes, text_.size()))
    return failAt(nodesCount.at, "incorrect input or file not found. Section Graph: " + std::string(nodesCount.word) +
                                     " " + std::to_string(nodes) + " cannot be held by this file");
  if (!count("Edges", "Arcs", edgesCount)) return false;
  long long edges = edgesCount.value;
  if (edges < 0)
    return failAt(edgesCount.at, "incorrect input or file not found. Section Graph: " + std::string(edgesCount.word) +
                                     " " + std::to_string(edges) + " cannot be held by this file");
  // Every edge line takes at least seven characters, so a larger count cannot be met.
  edges = std::min<long long>(edges, static_cast<long long>(text_.size() / 7 + 1));
  g.allocate(static_cast<int>(nodes), static_cast<int>(edges), static_cast<int>(nodes));
  g.R = 0;
  graphSeen_ = true;
  // unit ends as the largest power of ten, up to 100000, that divides every cost read. Costs 300
  // and 1200 give 100.
  long long unit = 100000;
  bool endSeen = false;
  const int announced = g.E;
  for (int k = 1; k <= announced; ++k) {
    // The end of the text or an End word before the count is met is not an error: the edge count
    // becomes the number of edges read, and the End word is consumed.
    if (!nextToken(word) || equalsIgnoringCase(word, "End")) {
      g.E = k - 1;
      log(1) << "incorrect fileformat. " << "Number of edges not correct. (Ignored)\n";
      endSeen = true;
      break;
    }
    const std::string kind(word);
    const std::size_t edgeAt = at(word);
    // The word first: a line of another word is no edge, whatever numbers follow it.
    if (kind != "E" && kind != "A") return failAt(edgeAt, "incorrect fileformat. Expecting 'E' got '" + kind + "'");
    long long u = 0;
    long long v = 0;
    std::string_view uToken, vToken, costToken;
    if (!nextToken(uToken) || !parseInt(uToken, u))
      return failAt(edgeAt, "incorrect fileformat. Expecting a vertex number got '" +
                                std::string(uToken) + "'");
    if (!nextToken(vToken) || !parseInt(vToken, v))
      return failAt(edgeAt, "incorrect fileformat. Expecting a vertex number got '" +
                                std::string(vToken) + "'");
    if (!nextToken(costToken))
      return failAt(edgeAt, "incorrect fileformat. Expecting an edge cost got ''");
    int cost = 0;
    if (!toCost(costToken, cost)) return false;
    // An arc line carries a fourth number, read as an integer, that must equal the cost as toCost
    // converted it.
    if (kind == "A") {
      long long reverse = 0;
      if (!nextInt(reverse) || reverse != cost)
        return failAt(edgeAt, "incorrect fileformat. Expected undirected instance.");
    }
    // The vertices are checked after the cost, so a bad cost is reported first.
    if (u < 1 || u > nodes || v < 1 || v > nodes)
      return failAt(edgeAt,
                    "incorrect fileformat. vertex out of range 1.." + std::to_string(nodes) + ".");
    g.setEdge(k, static_cast<int>(u), static_cast<int>(v), cost);
    while (unit > 1 && cost % unit != 0) unit /= 10;
  }
  if (!endSeen) {
    const std::size_t lastEdgeEnd = pos_;
    if (!nextToken(word)) word = "";
    // An edge line past the count would be dropped, and the instance solved would not be the
    // file's: refused. Other words before the "END" are passed over as before. The scan starts
    // after the line of the last edge read (a word left on that line begins no edge line), unless
    // the next word itself begins an edge.
    const std::size_t lineEnd = text_.find('\n', lastEdgeEnd);
    // Example: if the last counted edge is followed by "E 3 4 1", that line is reported at once.
    // If the next word is "X", the lines after the line that holds it are scanned for one starting
    // with E or A, up to END or the next section.
    const std::size_t extra = word == "E" || word == "A"      ? at(word)
                              : lineEnd == std::string::npos ? std::string::npos
                                                             : lineStartingWith(lineEnd + 1, "E", "A");
    if (extra != std::string::npos)
      return failAt(extra, "incorrect fileformat. Number of edges not correct: Section Graph says " +
                               std::string(edgesCount.word) + " " + std::to_string(announced) + " (line " +
                               std::to_string(lineNumber(edgesCount.at)) + "), and more edge lines follow");
    // The word read here is consumed, so an End line is taken out of the text.
    if (!equalsIgnoringCase(word, "END"))
      log(1) << "incorrect fileformat. Expecting 'End' got '" << word << "'. (Ignored)\n";
  }
  // A shrinkGraph value above 1 is used as the divisor in place of the power of ten found.
  if (shrinkGraph_ > 1) unit = shrinkGraph_;
  if (shrinkGraph_ != 0 && unit > 1) {
    log(0) << "dividing edge costs by " << unit << std::endl;
    // Both slots of each edge are divided, and the quotient is truncated.
    for (int a = 1; a <= 2 * g.E; ++a) g.arcs[a].cost = static_cast<int>(g.arcs[a].cost / unit);
  }
  return true;
}

// Only one Terminals section is allowed, and only after the Graph section.
bool StpReader::readTerminalsSection(Graph& g, std::size_t sectionAt) {
  if (!graphSeen_)
    return failAt(sectionAt, "incorrect input or file not found. Section Terminals before the Graph section");
  if (terminalsSeen_)
    return failAt(sectionAt, "incorrect input or file not found. A second Terminals section");
  terminalsSeen_ = true;
  std::string_view word;
  long long count = 0;
  const std::size_t countAt = nextStart();
  // The word before the count is not checked, so any label is taken.
  if (!nextToken(word) || !nextInt(count))
    return failAt(countAt, "incorrect input or file not found. Section Terminals has no Terminals count");
  // A terminal named twice counts twice here, so the count may pass the node count; every
  // terminal line takes two characters at least.
  if (count < 0 || count > static_cast<long long>(text_.size() / 2))
    return failAt(countAt, "incorrect input or file not found. Section Terminals says Terminals " +
                               std::to_string(count) + ", more than the file can hold");
  // For the messages only: the line is counted when the section fails.
  const auto counted = [&] {
    return "Section Terminals says Terminals " + std::to_string(count) + " (line " +
           std::to_string(lineNumber(countAt)) + ")";
  };
  // Repeats are kept until the whole file is read, so the list may pass the node count.
  if (static_cast<std::size_t>(count) >= g.terminals.size()) g.terminals.resize(static_cast<std::size_t>(count) + 1, 0);
  terminalAt_.assign(static_cast<std::size_t>(count) + 1, 0);
  for (int k = 1; k <= count; ++k) {
    long long t = 0;
    const std::size_t terminalAt = nextStart();
    std::string_view number;
    // Each terminal line must be a word followed by a vertex number; the word itself is not
    // checked. An End before the count is met is reported as a missing terminal.
    if (!nextToken(word) || equalsIgnoringCase(word, "End") || !nextToken(number) || !parseInt(number, t))
      return failAt(terminalAt, "incorrect input or file not found. " + counted() + ", but terminal " +
                                    std::to_string(k) + " is missing");
    // The range is the Graph section's node count.
    if (t < 1 || t > g.V)
      return failAt(terminalAt, "incorrect fileformat. vertex out of range 1.." + std::to_string(g.V) + ".");
    g.terminals[k] = static_cast<int>(t);
    terminalAt_[k] = terminalAt;
  }
  // A terminal line past the count would be dropped: refused. The scan starts after the line of
  // the last terminal read, unless the next word itself begins a terminal.
  const std::size_t lastTerminalEnd = pos_;
  const bool terminalNext = nextToken(word) && word == "T";
  // The peeked word is put back, so the main loop still meets whatever follows, the End line
  // included.
  pos_ = lastTerminalEnd;
  const std::size_t lineEnd = text_.find('\n', pos_);
  const std::size_t more = terminalNext                   ? at(word)
                           : lineEnd == std::string::npos ? lineEnd
                                                          : lineStartingWith(lineEnd + 1, "T");
  if (more != std::string::npos)
    return failAt(more, "incorrect input or file not found. " + counted() + ", and more terminal lines follow");
  // g.R is set only after the check for extra lines passes; repeats stay in the list until
  // keepEachTerminalOnce.
  g.R = static_cast<int>(count);
  return true;
}

// Compacts the list in place and keeps the first time each terminal is named. Only the first
// repeat is logged with its line; later ones are summed up. Terminals 4, 2, 4, 4 become 4, 2 with
// R=2: one message gives the line of the second 4, and a second message reports 2 repeated lines.
void StpReader::keepEachTerminalOnce(Graph& g) {
  std::vector<char> named(static_cast<std::size_t>(g.V) + 1, 0);
  int kept = 0;
  long long twice = 0;
  for (int k = 1; k <= g.R; ++k) {
    const int t = g.terminals[k];
    if (named[t]) {
      if (++twice == 1)
        log(1) << "terminal " << t << " named twice (line " << lineNumber(terminalAt_[k]) << "), taken once\n";
      continue;
    }
    named[t] = 1;
    g.terminals[++kept] = t;
  }
  if (twice > 1) log(1) << twice << " terminal lines in all name a terminal named before\n";
  g.R = kept;
}

// Expects one DD or DDD line for each vertex, numbered 1..V in order, with integer z on DDD lines.
// The section's End line is left for the main loop.
bool StpReader::readCoordinatesSection(const Graph& g, std::size_t sectionAt) {
  if (!graphSeen_)
    return failAt(sectionAt, "incorrect input or file not found. Section Coordinates before the Graph section");
  // No display is attached: the coordinates are checked, then dropped.
  std::string_view word;
  for (int i = 1; i <= g.V;) {
    const std::size_t lineAt = nextStart();
    if (!nextToken(word)) word = "";
    if (word != "DD" && word != "DDD")
      return failAt(lineAt, "incorrect fileformat. Expecting 'DD' got '" + std::string(word) + "'");
    const bool threeD = word == "DDD";
    long long n = 0;
    std::string_view xToken, yToken;
    double x = 0;
    double y = 0;
    if (!nextInt(n) || !nextToken(xToken) || !nextToken(yToken) || !parseDouble(xToken, x) ||
        !parseDouble(yToken, y))
      return failAt(lineAt, "incorrect fileformat. Expecting 'DD' got '" + std::string(word) + "'");
    long long z = 0;
    if (threeD && !nextInt(z))
      return failAt(lineAt, "incorrect fileformat. Expecting 'DD' got '" + std::string(word) + "'");
    // A line that repeats the previous number is logged and passed over; any other wrong number
    // fails. With 1, 2, 2, 3 the second 2 is logged, and with 1, 3 the read fails.
    if (n == i) {
      ++i;
      continue;
    }
    log(1) << "incorrect fileformat. " << "expected coordinate " << i << " received " << n
           << ".\n";
    if (n != i - 1)
      return failAt(lineAt, "incorrect fileformat. expected coordinate " + std::to_string(i) +
                                " received " + std::to_string(n) + ".");
  }
  return true;
}

int readStp(Graph& g) {
  const char* problem = shell.lookup("problem");
  StpReader reader;
  // A missing problem option gives an empty path, which fails as file not found. On failure the
  // reader's message goes to exitWithError.
  if (!reader.read(g, problem ? problem : "")) exitWithError(reader.error());
  return 1;
}

}  // namespace tesmo
