#pragma once
// Reads a Steiner-tree instance file (STP text format, or the plain numeric form for names
// containing "txt") into an empty Graph and groups its arcs. Input is checked: a fault gives the
// format's error text and leaves the graph unusable, never an out-of-range write.

#include "Graph.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesmo {

class StpReader {
public:
  // Reads the options display, displaySwap, roundFloatType, roundFloatFactor and shrinkGraph.
  StpReader();

  // false on a fault; error() then holds its text.
  bool read(Graph& g, const std::string& path);
  const std::string& error() const { return error_; }

private:
  // What a line opens: no section, or one the reader takes, or one whose lines it skips.
  enum class Section { None, Comment, Graph, Terminals, Tree, Coordinates, Skipped };
  Section sectionOf(std::string_view line) const;
  bool readPlainNumeric(Graph& g);
  bool readSections(Graph& g);
  bool readGraphSection(Graph& g, std::size_t sectionAt);
  bool readTerminalsSection(Graph& g, std::size_t sectionAt);
  bool readCoordinatesSection(const Graph& g, std::size_t sectionAt);
  // A terminal named twice, in either form, is one terminal: the solver takes each terminal once.
  void keepEachTerminalOnce(Graph& g);
  bool toCost(std::string_view token, int& cost);
  bool fail(std::string message);
  // The message with the number and text of the line that holds text position pos.
  bool failAt(std::size_t pos, std::string message);
  std::size_t at(std::string_view token) const { return static_cast<std::size_t>(token.data() - text_.data()); }
  int lineNumber(std::size_t pos) const;
  std::size_t lineStart(std::size_t pos) const;  // start of the line holding text position pos
  std::string_view lineHolding(std::size_t pos) const;
  // The first line from the one holding pos to the end of its section (an "END" line, the next
  // section or the end of the file) whose first word is word, or other when given; npos when none.
  std::size_t lineStartingWith(std::size_t pos, std::string_view word, std::string_view other = {}) const;

  bool nextLine(std::string_view& line);
  // Skips blanks and line ends; the position of the next token.
  std::size_t nextStart();
  bool nextToken(std::string_view& token);
  bool nextInt(long long& value);

  std::string text_;
  std::size_t pos_ = 0;
  std::vector<std::size_t> terminalAt_;  // text position of each terminal read, for the log
  std::string error_;
  bool graphSeen_ = false;
  bool treeSeen_ = false;
  bool terminalsSeen_ = false;

  int display_ = 0;
  int displaySwap_ = 1;
  int roundFloatType_ = 0;
  int roundFloatFactor_ = 1;
  int shrinkGraph_ = 0;
};

// Reads the file named by option problem; a fault ends the run with its error text.
int readStp(Graph& g);

}  // namespace tesmo
