#pragma once
// Runs of the real Tesmo program (its path comes from TESMO_EXE, set per test target).

#include "Graph.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tesmotest {

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A shell word that stands for s exactly.
std::string quoted(const std::string& s);

// Runs the program in folder cwd with the given parameters.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& cwd);

struct OutLink {
  std::string a, b;
  int weight;  // the link's one character has this weight
};

// A network file as median joining writes it: taxa by number, median vectors as mv<k>, one
// character per link.
void writeOutFile(const std::string& path, const std::vector<OutLink>& links, const std::vector<std::string>& taxa);

// The network file of a graph: a terminal v as the taxon "v", any other vertex as the median
// vector "mv<v>", each edge (the arc with the smaller tail, in arc order) as a link of one
// character that weighs its cost. Returns the links in file order (link k at index k - 1).
std::vector<OutLink> writeNetworkOfGraph(const std::string& path, const tesmo::Graph& g);

// The labels of the link lines of each .sto section whose header begins with prefix.
std::vector<std::vector<int>> stoSections(const std::string& sto, const std::string& prefix);

// The cost of the links with these labels when they form a tree joining every taxon of the
// network (links as writeOutFile takes them), else -1.
long long treeCostOfLinks(const std::vector<OutLink>& links, const std::vector<int>& labels);

#ifdef TESMO_EXE
inline RunResult runTesmoProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  return runProgram(TESMO_EXE, args, cwd);
}
#endif

}  // namespace tesmotest
