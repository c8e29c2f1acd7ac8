/*
 * Runs an external program through the shell, and writes and reads the text files that the
 * end-to-end tests exchange with it. runProgram quotes every argument, runs the program inside the
 * given folder and collects its status, stdout and stderr through temporary files there.
 * writeNetworkOfGraph turns a graph into link records and writes them with writeOutFile. It
 * returns the links, so that labels read back later by stoSections can be priced and checked as a
 * tree by treeCostOfLinks. Throughout, link k in the written file is links[k-1].
 */
#include "ProgramRunner.h"

#include "TestPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace tesmotest {

std::string quoted(const std::string& s) {
  std::string q = "'";
  // Each ' becomes '\'', which closes the quote, adds an escaped quote and reopens it; e.g. it's
  // gives 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& cwd) {
  // The capture files live in cwd and are removed after reading, so any files of these names
  // already there are overwritten and deleted.
  const std::string outFile = (cwd / "stdout.txt").string();
  const std::string errFile = (cwd / "stderr.txt").string();
  // cd runs first so relative paths in args resolve against cwd; detect_leaks=0 turns off
  // AddressSanitizer leak reports, which would otherwise reach stderr and can change the exit
  // status.
  std::string command = "cd " + quoted(cwd.string()) + " && ASAN_OPTIONS=detect_leaks=0 " + quoted(program);
  for (const auto& a : args) command += " " + quoted(a);
  command += " >" + quoted(outFile) + " 2>" + quoted(errFile);
  const int raw = std::system(command.c_str());
  RunResult r;
  // A program ended by a signal gives -1 instead of an exit code.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = testpaths::readFile(outFile);
  r.err = testpaths::readFile(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}

void writeOutFile(const std::string& path, const std::vector<OutLink>& links, const std::vector<std::string>& taxa) {
  std::ofstream f(path);
  f << "Results of file gen.rdf with Epsilon=0\nCriterion for generated median vectors : Connection cost.\n"
       "with weighting transversions/transitions: 1/1\n\nEquivalent taxa : \n\n\nFinal links : \n\n";
  // snprintf cuts short any line longer than the buffer.
  char line[160];
  for (std::size_t i = 0; i < links.size(); ++i) {
    // Link i+1 also takes mutation position i+1, so labels and positions agree.
    std::snprintf(line, sizeof line, "Link %4zu 0 Seq. %6s with Seq. %6s, mutations at %-6zu a \n", i + 1,
                  links[i].a.c_str(), links[i].b.c_str(), i + 1);
    f << line;
  }
  f << "**************************************************\n";
  for (const std::string& t : taxa) {
    // Names starting with mv get frequency 0, and every other name gets 1.
    std::snprintf(line, sizeof line, "Frequ. of taxon %8s :    %d\n", t.c_str(), t.rfind("mv", 0) == 0 ? 0 : 1);
    f << line;
  }
  f << "**************************************************\n";
  for (std::size_t i = 0; i < links.size(); ++i) {
    std::snprintf(line, sizeof line, "Weight of character %-6zu :   %d\n", i + 1, links[i].weight);
    f << line;
  }
  f << "**************************************************\n";
}

std::vector<OutLink> writeNetworkOfGraph(const std::string& path, const tesmo::Graph& g) {
  std::vector<char> terminal(static_cast<std::size_t>(g.V) + 1, 0);
  for (int k = 1; k <= g.R; ++k) terminal[g.terminals[k]] = 1;
  // Terminals keep their bare number as a name, while other vertices get the mv prefix, which
  // treeCostOfLinks reads as not a taxon.
  auto name = [&](int v) { return (terminal[v] ? "" : "mv") + std::to_string(v); };
  std::vector<OutLink> links;
  // There is one link per edge, in arc order, so link k is the k-th arc with tail < head.
  for (int a = 1; a <= 2 * g.E; ++a)
    if (g.arcs[a].tail < g.arcs[a].head) links.push_back({name(g.arcs[a].tail), name(g.arcs[a].head), g.arcs[a].cost});
  std::vector<std::string> taxa;
  for (int v = 1; v <= g.V; ++v)
    if (g.degree[v] > 0 || terminal[v]) taxa.push_back(name(v));
  writeOutFile(path, links, taxa);
  return links;
}

std::vector<std::vector<int>> stoSections(const std::string& sto, const std::string& prefix) {
  std::vector<std::vector<int>> result;
  std::istringstream in(sto);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // A line starting with prefix opens a new section, and Link lines outside a section are
    // ignored; e.g. with prefix "Tree", the lines "Tree 1", "Link\t3", "Link\t5", "End" give {{3,
    // 5}}.
    if (line.rfind(prefix, 0) == 0) {
      inside = true;
      result.emplace_back();
    } else if (line == "End") {
      inside = false;
    } else if (inside && line.rfind("Link\t", 0) == 0) {
      // Offset 5 skips "Link\t", and stoi reads the label that follows.
      result.back().push_back(std::stoi(line.substr(5)));
    }
  }
  return result;
}

long long treeCostOfLinks(const std::vector<OutLink>& links, const std::vector<int>& labels) {
  // A union-find keyed by end names, in which every name starts as its own root.
  std::map<std::string, std::string> parent;
  std::set<std::string> taxa;
  for (const OutLink& l : links)
    for (const std::string& v : {l.a, l.b}) {
      parent[v] = v;
      if (v.rfind("mv", 0) != 0) taxa.insert(v);
    }
  auto find = [&](std::string v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  long long cost = 0;
  for (int label : labels) {
    // Labels are 1-based into links, and any label outside that range rejects the whole list.
    if (label < 1 || static_cast<std::size_t>(label) > links.size()) return -1;
    const OutLink& l = links[static_cast<std::size_t>(label) - 1];
    const std::string a = find(l.a), b = find(l.b);
    if (a == b) return -1;  // a cycle, or a link listed twice
    parent[a] = b;
    cost += l.weight;
  }
  // Every taxon must share the root of the first; with no taxa the loop does not run and the cost
  // stands. E.g. for links A-mv1 (3) and mv1-B (4), labels {1, 2} cost 7, while {1} leaves B apart
  // and gives -1.
  for (const std::string& t : taxa)
    if (find(t) != find(*taxa.begin())) return -1;
  return cost;
}

}  // namespace tesmotest
