// Writes a random connected Steiner instance as an STP file, for sweeps that need instances
// beyond the library: a random spanning tree plus extra edges (sparse or dense), or a grid with
// some diagonals, with costs of one of several patterns (unit costs with many ties, small costs,
// costs with zeros, wide costs) and terminals drawn at random. The seed picks everything, so one
// file can be made again from its name.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Edge {
  int u, v, cost;
};

int usage() {
  std::fprintf(stderr,
               "usage: steiner_gen <vertices> <seed> [shape=sparse|dense|grid] [costs=unit|small|zero|wide]\n"
               "                   [terminals=N]\n"
               "  writes the instance as STP to standard output; shape, costs and the terminal count\n"
               "  (2 to a tenth of the vertices) are drawn from the seed when not given\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const int vertices = std::atoi(argv[1]);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  if (vertices < 2 || vertices > 1000000) {
    std::fprintf(stderr, "steiner_gen: vertices must be 2 to 1000000\n");
    return 2;
  }
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* shapes[] = {"sparse", "dense", "grid"};
  const char* costNames[] = {"unit", "small", "zero", "wide"};
  std::string shape = shapes[seed % 3];
  std::string costs = costNames[(seed / 3) % 4];
  int terminals = pick(2, std::max(2, vertices / 10));
  // Dense graphs of unit costs with many terminals take the exact search minutes (1,000
  // vertices, 78 terminals: 290 s); a sweep wants thousands of runs.
  if (shape == "dense" && costs == "unit") terminals = std::min(terminals, 15);
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("shape=", 0) == 0)
      shape = a.substr(6);
    else if (a.rfind("costs=", 0) == 0)
      costs = a.substr(6);
    else if (a.rfind("terminals=", 0) == 0)
      terminals = std::atoi(a.c_str() + 10);
    else
      return usage();
  }
  if (shape != "sparse" && shape != "dense" && shape != "grid") return usage();
  if (costs != "unit" && costs != "small" && costs != "zero" && costs != "wide") return usage();

  int V = vertices;
  std::set<std::pair<int, int>> used;
  std::vector<std::pair<int, int>> pairs;
  auto add = [&](int u, int v) {
    if (u == v || !used.insert({std::min(u, v), std::max(u, v)}).second) return;
    pairs.push_back({u, v});
  };
  if (shape == "grid") {
    const int cols = std::max(2, static_cast<int>(std::sqrt(static_cast<double>(V))));
    const int rows = std::max(2, V / cols);
    V = rows * cols;
    // Right, down and, for one cell in ten, the diagonal down to the right.
    for (int v = 1; v <= V; ++v) {
      const bool right = v % cols != 0, down = v + cols <= V;
      if (right) add(v, v + 1);
      if (down) add(v, v + cols);
      if (right && down && pick(0, 9) == 0) add(v, v + cols + 1);
    }
  } else {
    for (int i = 2; i <= V; ++i) add(i, pick(1, i - 1));
    const long long extra = shape == "sparse" ? V / 2 : std::min<long long>(4LL * V, 1LL * V * (V - 1) / 4);
    for (long long tries = 0; tries < 20 * extra && static_cast<long long>(pairs.size()) < V - 1 + extra; ++tries)
      add(pick(1, V), pick(1, V));
  }
  std::vector<Edge> edges;
  for (const auto& [u, v] : pairs) {
    int c = 1;
    if (costs == "small")
      c = pick(1, 3);
    else if (costs == "zero")
      c = pick(0, 3);
    else if (costs == "wide")
      c = pick(1, 1000);
    edges.push_back({u, v, c});
  }
  std::vector<int> order(static_cast<std::size_t>(V));
  for (int i = 0; i < V; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  const int t = std::clamp(terminals, 2, V);
  std::vector<int> required(order.begin(), order.begin() + t);
  std::sort(required.begin(), required.end());

  std::printf("33D32945 STP File, STP Format Version 1.0\n\nSECTION Comment\n");
  std::printf("Name \"gen %s %s V=%d seed %u\"\nEND\n\n", shape.c_str(), costs.c_str(), V, seed);
  std::printf("SECTION Graph\nNodes %d\nEdges %zu\n", V, edges.size());
  for (const Edge& e : edges) std::printf("E %d %d %d\n", e.u, e.v, e.cost);
  std::printf("END\n\nSECTION Terminals\nTerminals %d\n", t);
  for (int r : required) std::printf("T %d\n", r);
  std::printf("END\n\nEOF\n");
  return 0;
}
