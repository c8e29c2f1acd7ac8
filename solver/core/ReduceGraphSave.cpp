// Saving the reduction instance, with its best tree, as an STP file.

#include "ReduceGraph.h"

#include "LogStream.h"
#include "Shell.h"
#include "StpFormat.h"
#include "TextFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace tesmo {

// Builds the name from the output option when it is set and not empty, swapping its extension:
// "run/log.txt" with stem "save" gives "run/log.save.stp". Otherwise mkstemps creates a new empty
// file in the temp directory (or "." if that cannot be found). The 4 keeps the ".stp" suffix out
// of the random part. The file is closed and its name returned. If creation fails, the fallback is
// "tesmo-<stem>.stp" in the current directory.
std::string ReduceGraph::defaultSaveFileName(const char* stem) {
  if (const char* logFile = shell.lookup("output"); logFile && *logFile) {
    std::filesystem::path path(logFile);
    path.replace_extension();
    return path.string() + "." + stem + ".stp";
  }
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = ".";
  std::string pattern = (dir / ("tesmo-" + std::string(stem) + "-XXXXXX.stp")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return std::string("tesmo-") + stem + ".stp";
  close(fd);
  return std::string(name.data());
}

namespace {

// An integer point; coordinates read as doubles are truncated toward zero when stored here.
struct Point {
  long long x = 0;
  long long y = 0;
};

// The coordinate lines of the problem file, by position: the k-th line gives original vertex k.
std::vector<Point> readProblemCoordinates(const char* problem) {
  // Index 0 is a placeholder, so a result of size 1 means no coordinates were read, for example
  // when the file cannot be opened. The first line is passed over as the header.
  std::vector<Point> points(1);
  std::ifstream in(problem);
  if (!in) return points;
  skipByteOrderMark(in);
  std::string line;
  std::getline(in, line);
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!inSection) {
      inSection = isSectionLine(line, "coordinates");
      continue;
    }
    std::istringstream words(line);
    std::string word;
    double number = 0;
    double x = 0;
    double y = 0;
    // Reading stops at an End word, an empty line, or a line that is not a word followed by three
    // numbers.
    if (!(words >> word) || equalsIgnoringCase(word, "end")) break;
    if (!(words >> number >> x >> y)) break;
    double z = 0;
    // A DDD line folds its third coordinate into the plane: "DDD 5 10 20 3" gives the point (13,
    // 26).
    if (word == "DDD" && (words >> z)) {
      x += z;
      y += 2 * z;
    }
    points.push_back(Point{static_cast<long long>(x), static_cast<long long>(y)});
  }
  return points;
}

// Copies every Comment section of the problem file, each followed by an empty line.
void copyProblemComments(const char* problem, std::ostream& out) {
  std::ifstream in(problem);
  if (!in) return;
  skipByteOrderMark(in);
  std::string line;
  std::getline(in, line);
  // Every line of a comment section is copied up to and including its End line. A section without
  // End copies the rest of the file.
  while (std::getline(in, line)) {
    if (!isSectionLine(line, "comment")) continue;
    out << trimmedRight(line) << "\n";
    while (std::getline(in, line)) {
      out << trimmedRight(line) << "\n";
      if (equalsIgnoringCase(trimmedRight(line), "end")) break;
    }
    out << "\n";
  }
}

}  // namespace

// The file name comes from the argument, then from the saveGraph option, then from
// defaultSaveFileName. Only vertices that liveNumbering keeps are written, under their new
// numbers. When contracted cost exists and there is a terminal, one extra vertex carries that
// cost. It gets the number n+1 and is joined to the last terminal by an edge costing contractCost.
// It is also made a terminal, given a coordinate and added to the tree.
void ReduceGraph::saveGraph(const char* fileName, const char* comment) const {
  std::string name;
  if (fileName) {
    name = fileName;
  } else if (const char* option = shell.lookup("saveGraph")) {
    name = option;
  } else {
    name = defaultSaveFileName("save");
  }
  log(0) << "saving Graph to: " << name << std::endl;

  IntArray newNumber;
  const int n = liveNumbering(newNumber);
  // x is the extra vertex, 1 or 0. For example, n=10, R=3 and contractCost=7 give "Nodes 11", an
  // extra line "E <t> 11 7", where t is the last terminal's new number, and "Terminals 4".
  const int x = (contractCost > 0 && R >= 1) ? 1 : 0;
  const int lastTerminal = R >= 1 ? terminals[R] : 0;

  std::ofstream out(name, std::ios::out | std::ios::trunc);
  if (!out) {
    log(1) << "cannot write " << name << std::endl;
    return;
  }
  const char* problem = shell.lookup("problem");
  // With no problem file, or a plainly numeric one, no comments or coordinates are copied from it.
  const bool plain = problem == nullptr || isPlainNumericName(problem);

  out << "33D32945 STP File, STP Format Version 1.0\n\n";
  // A comment passed in replaces the problem file's comments.
  if (comment) {
    out << "Section Comment\n" << comment << "\nEnd\n\n";
  } else if (!plain) {
    copyProblemComments(problem, out);
  }

  // Each edge once, from its side with the smaller tail, when either slot is live.
  auto edgeWritten = [this](int s) {
    return arcs[s].tail < arcs[s].head && (!delE[s] || !delE[partner[s]]);
  };
  int edges = 0;
  for (int v = 1; v <= V; ++v) {
    if (newNumber[v] == 0) continue;
    const int end = firstArc[v] + degree[v];
    for (int s = firstArc[v]; s < end; ++s)
      if (edgeWritten(s)) ++edges;
  }
  out << "Section Graph\nNodes " << n + x << "\nEdges " << edges + x << "\n";
  for (int v = 1; v <= V; ++v) {
    if (newNumber[v] == 0) continue;
    const int end = firstArc[v] + degree[v];
    for (int s = firstArc[v]; s < end; ++s)
      if (edgeWritten(s))
        out << "E " << newNumber[arcs[s].tail] << " " << newNumber[arcs[s].head] << " "
            << arcs[s].cost << "\n";
  }
  if (x) out << "E " << newNumber[lastTerminal] << " " << n + 1 << " " << contractCost << "\n";

  out << "End\n\nSection Terminals\nTerminals " << R + x << "\n";
  for (int k = 1; k <= R; ++k) out << "T " << newNumber[terminals[k]] << "\n";
  if (x) out << "T " << n + 1 << "\n";
  out << "End\n\n";

  if (!plain) {
    const std::vector<Point> points = readProblemCoordinates(problem);
    // pointOf takes the absolute value of the original vertex number and falls back to (0, 0) when
    // that number has no coordinate line.
    if (points.size() > 1) {
      auto pointOf = [&points](int original) {
        const std::size_t k = static_cast<std::size_t>(std::abs(original));
        return k < points.size() ? points[k] : Point{};
      };
      out << "Section Coordinates\n";
      for (int v = 1; v <= V; ++v) {
        if (newNumber[v] == 0) continue;
        const Point p = pointOf(origVertex[v]);
        out << "DD " << newNumber[v] << " " << p.x << " " << p.y << "\n";
      }
      if (x) {
        const Point p = pointOf(origVertex[lastTerminal]);
        // The extra vertex is placed just beside the last terminal, 2 units left and 2 up.
        out << "DD " << n + 1 << " " << p.x - 2 << " " << p.y + 2 << "\n";
      }
      out << "End\n\n";
    }
  }

  // A Tree section appears only when an upper value exists. If upperOk is false, only the value is
  // given, with no tree edges.
  if (upperValue != maxint) {
    out << "Section Tree\nValue " << upperValue << "\n";
    if (!upperOk) {
      out << "Tree-Edges 0\n";
    } else {
      auto treeSlot = [this](int s) {
        const int p = partner[s];
        // s < p writes each pair of slots once, and partner[p] == s admits only slots that are
        // paired both ways. The edge counts when its ID is in the tree and one of its slots is
        // live.
        return s < p && partner[p] == s && inTree[ID[s]] && (!delE[s] || !delE[p]);
      };
      int count = 0;
      for (int s = 1; s <= 2 * E; ++s)
        if (treeSlot(s)) ++count;
      out << "Tree-Edges " << count + x << "\n";
      for (int s = 1; s <= 2 * E; ++s)
        if (treeSlot(s))
          out << "TE " << newNumber[arcs[s].tail] << " " << newNumber[arcs[s].head] << "\n";
      if (x) out << "TE " << newNumber[lastTerminal] << " " << n + 1 << "\n";
    }
    out << "End\n";
  }
  out << "\nEOF\n";
  out.close();
  // A failure while writing or closing shows only here, after the whole file has been written; a
  // failure to open returns earlier.
  if (!out) log(1) << "cannot write " << name << std::endl;

  // When the waitAfterSave option is set, the run waits for one character on standard input.
  if (shell.Iget("waitAfterSave", 0) != 0) {
    log(1) << "Enter return to continue\n";
    std::cin.get();
  }
}

}  // namespace tesmo
