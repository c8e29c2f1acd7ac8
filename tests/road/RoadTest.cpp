// The main road, end to end and headless: a data file -> median joining -> .out -> the real solver
// -> .sto -> the diagram with its shortest trees.
#include "Dia_File.h"
#include "DiagramReadBack.h"
#include "FdiFile.h"
#include "OutFileCases.h"
#include "MJDataFile.h"
#include "Median_joining.h"
#include "OutFile.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct RoadCase {
  const char* name;
  bool shared;       // from the shared real data (skipped when absent) or our own examples/
  const char* file;  // .rdf or .phy
  int epsilon;
};

fs::path sourcePath(const RoadCase& c) {
  return c.shared ? testpaths::sharedData(c.file)
                  : fs::path(TARVANE_SOURCE_DIR) / "examples" / c.file;
}

int find(std::vector<int>& parent, int x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

// Runs the solver as the MP panel starts it; the diagram as the drawing window reads the result.
TNetwork_Diagramm solve(const fs::path& dir, const std::string& out, int program) {
  const std::string stem = (dir / ("p" + std::to_string(program))).string();
  const std::string sto = stem + ".sto", log = stem + ".log";
  const std::string command = std::string("\"") + TESMO_EXE + "\" \"" + out + "\" " +
                              std::to_string(program) + " \"" + sto + "\" \"" + log +
                              "\" > /dev/null";
  TNetwork_Diagramm d;
  EXPECT_EQ(std::system(command.c_str()), 0) << testpaths::readFile(log);
  const std::string logText = testpaths::readFile(log);
  EXPECT_NE(logText.find("\nprocess time: "), std::string::npos) << logText;
  EXPECT_EQ(logText.find("Warning:"), std::string::npos) << logText;
  EXPECT_EQ(logText.find("Error:"), std::string::npos) << logText;
  std::string error;
  EXPECT_TRUE(LoadStoFile(d, sto, &error)) << error;
  return d;
}

// Checks that `tree` is a tree of the network joining every observed type, and returns its
// weighted length.
long long checkTree(const TNetwork_Diagramm& d, const SubTree& tree,
                    const std::map<int, int>& weightOf) {
  std::vector<int> parent(d.NodeCount());
  std::iota(parent.begin(), parent.end(), 0);
  long long length = 0;
  for (int link : tree) {
    EXPECT_GE(link, 1);
    EXPECT_LE(link, d.LinkCount());
    if (link < 1 || link > d.LinkCount()) continue;
    const LinkType& l = d.Links[link - 1];
    const int a = d.FindNode(l.Taxon1), b = d.FindNode(l.Taxon2);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    if (a < 0 || b < 0) continue;
    EXPECT_NE(find(parent, a), find(parent, b)) << "cycle through link " << link;
    parent[find(parent, a)] = find(parent, b);
    for (const MutationType& m : l.Mutations) length += weightOf.at(std::stoi(m.Character));
  }
  // Every observed type but the duplicates, which the network shows through their representative.
  std::set<std::string> duplicates;
  for (const EquiTaxonType& e : d.EquivalentTaxa) duplicates.insert(e.Taxon2);
  int root = -1;
  for (int v = 0; v < d.NodeCount(); ++v) {
    if (IsMedianName(d.Taxa[v].Name) || duplicates.contains(d.Taxa[v].Name)) continue;
    if (root < 0) root = find(parent, v);
    EXPECT_EQ(find(parent, v), root) << d.Taxa[v].Name << " is not joined by the tree";
  }
  return length;
}

class Road : public ::testing::TestWithParam<RoadCase> {};

// A network in any line-end style, with its last line end or without it, reaches the solver and
// comes back whole in its result: the .sto copies the network and ends it before its "End" line.
TEST(RoadLineEnds, EveryLineEndStyleAndAnUnendedLastLineSolveAndDrawAlike) {
  for (const outcases::LineEnd end : {outcases::LineEnd::CrLf, outcases::LineEnd::Lf, outcases::LineEnd::Cr})
    for (const bool unended : {false, true}) {
      const outcases::Variant v{outcases::cases().front(), end, unended};
      SCOPED_TRACE(::testing::PrintToString(v));
      ScriptedDialogsScope scope;
      testpaths::TempDir dir;
      const std::string out = dir.file("n.out"), text = outcases::text(v);
      testpaths::writeFile(out, text);
      const TNetwork_Diagramm d = solve(dir.path(), out, 4);
      EXPECT_EQ(d.LinkCount(), 3);
      EXPECT_EQ(d.NodeCount(), 5);
      EXPECT_EQ(d.SteinerLength, 5);  // 1 + 1 + 3: every link
      EXPECT_EQ(d.SteinerNetwork.size(), 3u);
      EXPECT_EQ(d.Taxa.back().Info[0].InfoValue, "pmv1");  // the last line read whole
      const std::string sto = testpaths::readFile(dir.path() / "p4.sto");
      EXPECT_NE(sto.find("Section Network\n" + text + (unended ? "\n" : "") + "End\n\nEOF\n"), std::string::npos);
    }
}

// Every network of the shared table that the readers take reaches the solver, and its result
// draws: the window must cost each link as the solver did, a tab in a mutation field included, or
// it refuses the tree length the solver wrote.
TEST(RoadSharedTable, EveryTakenNetworkSolvesAndItsResultDraws) {
  for (const outcases::Case& c : outcases::cases()) {
    if (!c.taken) continue;
    const outcases::Variant v{c, c.asStored ? outcases::LineEnd::AsStored : outcases::LineEnd::CrLf, false};
    SCOPED_TRACE(::testing::PrintToString(v));
    ScriptedDialogsScope scope;
    testpaths::TempDir dir;
    const std::string out = dir.file("n.out");
    testpaths::writeFile(out, outcases::text(v));
    const TNetwork_Diagramm d = solve(dir.path(), out, 4);
    ASSERT_EQ(static_cast<std::size_t>(d.LinkCount()), c.links.size());
    EXPECT_FALSE(d.SteinerNetwork.empty());
    for (const SubTree& tree : d.SteinerTrees) {
      long long length = 0;
      for (const int link : tree) length += c.links.at(static_cast<std::size_t>(link - 1)).cost;
      EXPECT_EQ(length, d.SteinerLength);
    }
  }
}

}  // namespace

TEST_P(Road, DataToDrawingThroughTheSolver) {
  const RoadCase& c = GetParam();
  if (c.shared) SKIP_WITHOUT_SHARED_DATA(c.file);
  testpaths::TempDir dir;
  ScriptedDialogsScope s;

  // 1. The data file, imported into an .rdf beside it when it is PHYLIP.
  const fs::path input = dir.path() / sourcePath(c).filename();
  fs::copy_file(sourcePath(c), input);
  fs::path rdf = input;
  if (input.extension() == ".phy") {
    ASSERT_TRUE(ImportPhylipFile(input.string(), false));
    rdf.replace_extension(".rdf");
  }

  // 2. Median joining and its .out file.
  Trdf_DataSet data;
  ASSERT_TRUE(LoadMJDataSet(data, rdf.string(), false, true, true));
  TMJOptions options;
  options.Epsilon = static_cast<uint8_t>(c.epsilon);
  TMJCalculation calc(data, options);
  ASSERT_TRUE(calc.Calculate());
  const std::string out = (dir.path() / "net.out").string();
  ASSERT_TRUE(outfile::WriteOutText(out, MJOutText(calc, rdf.string())));
  std::map<int, int> weightOf;
  for (int k = 1; k <= data.CharacterCount(); ++k) weightOf[k] = data.Character(k).Weight;

  // 3. Program 1: one good tree, drawn with its length.
  TNetwork_Diagramm near = solve(dir.path(), out, 1);
  ASSERT_EQ(near.SteinerTreeCount(), 1);
  EXPECT_GE(near.NodeCount(), calc.SequenceCount());
  EXPECT_EQ(checkTree(near, near.SteinerTrees[0], weightOf), near.SteinerLength);
  near.MarkSteinerTree(1);

  // 4. Program 2: one shortest tree, no longer than program 1's.
  TNetwork_Diagramm best = solve(dir.path(), out, 2);
  ASSERT_EQ(best.SteinerTreeCount(), 1);
  const long long optimum = checkTree(best, best.SteinerTrees[0], weightOf);
  EXPECT_EQ(optimum, best.SteinerLength);
  EXPECT_LE(optimum, near.SteinerLength);

  // 5. Program 4: the network of all shortest trees with trees that generate it; every tree is
  // shortest and together they cover the network the window marks.
  TNetwork_Diagramm all = solve(dir.path(), out, 4);
  ASSERT_GE(all.SteinerTreeCount(), 1);
  ASSERT_FALSE(all.SteinerNetwork.empty());
  std::set<int> covered;
  for (const SubTree& tree : all.SteinerTrees) {
    EXPECT_EQ(checkTree(all, tree, weightOf), optimum);
    covered.insert(tree.begin(), tree.end());
  }
  EXPECT_EQ(covered, std::set<int>(all.SteinerNetwork.begin(), all.SteinerNetwork.end()));
  for (int link : best.SteinerTrees[0]) EXPECT_TRUE(covered.contains(link)) << link;
  all.MarkSteinerNetwork();
  for (int link : all.SteinerNetwork) EXPECT_TRUE(all.Links[link - 1].Active) << link;

  // 6. Program 3: the same network of all shortest trees, without the trees.
  const TNetwork_Diagramm network = solve(dir.path(), out, 3);
  EXPECT_EQ(std::set<int>(network.SteinerNetwork.begin(), network.SteinerNetwork.end()), covered);
}

// Taxa of one name, which the median-joining window keeps (with a warning), and long names that
// the reader shortens alike and numbers: the network and its shortest trees, saved as a formatted
// diagram and opened again, keep every node's label, every link's two nodes and every tree.
TEST(RoadFdi, TaxaOfOneNameKeepTheirLinksInTheFormattedDiagram) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  const std::string rdf = dir.file("same.rdf");
  testpaths::writeFile(rdf, "  ;1.0\r\nc1;c2;c3;c4;\r\n10;10;10;10;\r\n"
                            ">Alpha;1;;;;;;;\r\nAAAA\r\n>Beta;1;;;;;;;\r\nCAAA\r\n"
                            ">Alpha;2;;;;;;;\r\nCCAA\r\n>SampleOfTheNorth1;1;;;;;;;\r\nCCCA\r\n"
                            ">SampleOfTheNorth2;1;;;;;;;\r\nACCC\r\n>Alpha;1;;;;;;;\r\nACAC\r\n");
  Trdf_DataSet data;
  ASSERT_TRUE(LoadMJDataSet(data, rdf, false, true, false));
  TMJCalculation calc(data, TMJOptions{});
  ASSERT_TRUE(calc.Calculate());
  const std::string out = dir.file("same.out");
  ASSERT_TRUE(outfile::WriteOutText(out, MJOutText(calc, rdf)));
  const TNetwork_Diagramm d = solve(dir.path(), out, 4);
  ASSERT_GE(d.SteinerTreeCount(), 1);
  int alphas = 0;
  for (const TaxonType& t : d.Taxa) alphas += t.Label == "Alpha";
  ASSERT_EQ(alphas, 3);

  const std::string fdi = dir.file("same.fdi");
  ASSERT_TRUE(WriteFdiFile(d, fdi, TDrawOptions{}));
  TNetwork_Diagramm back;
  TDrawOptions options;
  ASSERT_TRUE(ReadFdiFile(back, fdi, options)) << testing::PrintToString(s.dialogs.messages());
  ExpectReadBackAsSaved(back, d);
  const std::string again = dir.file("again.fdi");
  ASSERT_TRUE(WriteFdiFile(back, again, options));
  EXPECT_EQ(testpaths::readFile(again), testpaths::readFile(fdi));
}

// Program 1 on the Indo-European binary network at one mutation (2400 nodes, 11654 links): the
// trees of tm3 and of the ascent end one step (10) above the optimum 44860 that program 2 proves,
// with a key vertex of the tree one link off its place; the exchange of key vertices finds it.
TEST(RoadLarge, ProgramOneReachesTheOptimumOfTheRingeNetworkAtOneMutation) {
  SKIP_WITHOUT_SHARED_DATA("mj/ringe_ie_binary.phy");
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  const fs::path input = dir.path() / "ringe_ie_binary.phy";
  fs::copy_file(testpaths::sharedData("mj/ringe_ie_binary.phy"), input);
  const std::optional<TMJDataFile> file = PrepareMJDataFile(input.string());
  ASSERT_TRUE(file) << testing::PrintToString(s.dialogs.texts());
  Trdf_DataSet data;
  ASSERT_TRUE(LoadMJDataSet(data, file->RdfName, file->AminoAcids, true, true));
  TMJOptions options;
  options.Epsilon = 10;
  TMJCalculation calc(data, options);
  ASSERT_TRUE(calc.Calculate());
  ASSERT_EQ(calc.Links().size(), 11654u);
  const std::string out = (dir.path() / "ringe10.out").string();
  ASSERT_TRUE(outfile::WriteOutText(out, MJOutText(calc, file->RdfName)));
  std::map<int, int> weightOf;
  for (int k = 1; k <= data.CharacterCount(); ++k) weightOf[k] = data.Character(k).Weight;

  const TNetwork_Diagramm d = solve(dir.path(), out, 1);
  ASSERT_EQ(d.SteinerTreeCount(), 1);
  EXPECT_EQ(checkTree(d, d.SteinerTrees[0], weightOf), d.SteinerLength);
  EXPECT_EQ(d.SteinerLength, 44860);
}

// Link numbers from 100000 on push the rest of their line one column to the right; the solver and
// the drawing window still read every link. 448 taxa of nine binary characters (the numbers
// 1..448) and one median vector (the number 0), every pair linked: 100576 links. Links of one
// mutation join all taxa without the median vector, so the shortest tree is 447 long.
TEST(RoadLarge, AHundredThousandLinksReachTheSolverAndTheDrawing) {
  testpaths::TempDir dir;
  ScriptedDialogsScope dialogs;
  const std::string text = outfile::CompleteBinaryNetworkText(449, "large.rdf");
  const std::string out = (dir.path() / "large.out").string();
  ASSERT_TRUE(outfile::WriteOutText(out, text));
  ASSERT_NE(text.find("\r\nLink100000 0 Seq.    415 with Seq.    434, mutations at "), std::string::npos);

  std::map<int, int> weightOf;
  for (int k = 1; k <= 9; ++k) weightOf[k] = 1;
  for (int program : {1, 2}) {
    SCOPED_TRACE("program " + std::to_string(program));
    const TNetwork_Diagramm d = solve(dir.path(), out, program);
    ASSERT_EQ(d.LinkCount(), 100576);
    EXPECT_EQ(d.Links.back().Taxon1, "   448");
    EXPECT_EQ(d.Links.back().Taxon2, "mv   1");
    ASSERT_EQ(d.Links.back().Mutations.size(), 3u);  // 448 is 111000000
    EXPECT_EQ(d.Links.back().Mutations[2].Character, "3       ");
    ASSERT_EQ(d.SteinerTreeCount(), 1);
    EXPECT_EQ(d.SteinerLength, 447);
    EXPECT_EQ(checkTree(d, d.SteinerTrees[0], weightOf), 447);
  }
}

// The .out file's links as the file itself names them: number -> the two keys, trimmed.
std::map<int, std::pair<std::string, std::string>> OutLinks(const std::string& text) {
  const auto trim = [](std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  };
  std::map<int, std::pair<std::string, std::string>> links;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Link")) continue;
    const std::size_t seq = line.find(" Seq. "), with = line.find(" with Seq. "), muts = line.find(", mutations at");
    links[std::stoi(line.substr(4))] = {trim(line.substr(seq + 6, with - seq - 6)),
                                        trim(line.substr(with + 11, muts - with - 11))};
  }
  return links;
}

// Every link line of the .sto ("Link", number, name, name) must name the ends of the .out's link
// of that number.
void ExpectStoLinksMatchTheOut(const std::string& sto, const std::map<int, std::pair<std::string, std::string>>& out) {
  std::istringstream in(sto);
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Link\t")) continue;
    std::istringstream fields(line.substr(5));
    std::string number, a, b;
    std::getline(fields, number, '\t');
    std::getline(fields, a, '\t');
    std::getline(fields, b, '\t');
    const auto link = out.find(std::stoi(number));
    ASSERT_NE(link, out.end()) << line;
    EXPECT_TRUE((link->second == std::pair{a, b}) || (link->second == std::pair{b, a}))
        << line << " but the .out joins " << link->second.first << " and " << link->second.second;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Median vectors from mv10000 on have keys longer than their 6 columns: written whole, they read
// back unchanged in the solver and in the drawing window. A path of 10012 nodes whose states follow
// a Gray code (one character changes per link): taxa at both ends and in the middle, 10009 median
// vectors between them, and one shortcut across mv9999 .. mv10006.
TEST(RoadLarge, TenThousandMedianVectorsReadBackUnchanged) {
  testpaths::TempDir dir;
  ScriptedDialogsScope dialogs;
  constexpr int last = 10011, characters = 14;
  const auto gray = [](int i) { return i ^ (i >> 1); };
  Trdf_DataSet data;
  for (int c = 1; c <= characters; ++c) data.Characters.push_back(Trdf_Character{.Name = "c" + std::to_string(c), .Weight = 1});
  // Data-set positions: the taxa first (path nodes 0, 5000 and last), then the median vectors.
  std::vector<int> position(last + 1);
  int medians = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int node = 0; node <= last; ++node) {
      const bool taxon = node == 0 || node == 5000 || node == last;
      if (taxon != (pass == 0)) continue;
      Trdf_Sequence s;
      for (int bit = characters - 1; bit >= 0; --bit) s.States += (gray(node) >> bit) & 1 ? '1' : '0';
      s.Name = taxon ? "T" + std::to_string(node) : MedianVectorName(++medians);
      s.Frequency = taxon ? 1 : 0;
      data.Taxa.push_back(s);
      position[node] = static_cast<int>(data.Taxa.size());
    }
  ASSERT_EQ(medians, 10009);
  TMJLinkList links;
  for (int node = 0; node < last; ++node) links.push_back({position[node], position[node + 1], 1});
  const int from = position[10000], to = position[10007];  // mv9999 and mv10006
  ASSERT_EQ(data.Taxon(from).Name, "mv9999");
  ASSERT_EQ(data.Taxon(to).Name, "mv10006");
  links.push_back({from, to, 1});
  const int shortcut = __builtin_popcount(static_cast<unsigned>(gray(10000) ^ gray(10007)));
  ASSERT_LT(shortcut, 7);

  std::vector<std::string> keys;
  std::string text;
  outfile::AppendLine(text, "Results of file large.rdf with Epsilon=10");
  outfile::AppendLine(text, "");
  outfile::AppendEquivalentTaxa(text, data, true);
  outfile::AppendLinks(text, data, links, outfile::MutationMarks::Blank);
  outfile::AppendLine(text, outfile::StarLine());
  for (int t = 1; t <= data.TaxaCount(); ++t) {
    keys.push_back(outfile::SequenceKey(data.Taxon(t).Name, t));
    outfile::AppendLine(text, outfile::FrequencyLine(keys.back(), data.Taxon(t).Frequency, 4));
  }
  outfile::AppendLine(text, outfile::StarLine());
  outfile::AppendWeights(text, data, false);
  outfile::AppendLine(text, outfile::StarLine());
  outfile::AppendCharacterMappings(text, data);
  for (int t = 1; t <= data.TaxaCount(); ++t) outfile::AppendTaxonMapping(text, keys[static_cast<std::size_t>(t - 1)], data.Taxon(t));
  EXPECT_EQ(OutKeysProblem(keys), "");
  const std::string out = (dir.path() / "large.out").string();
  ASSERT_TRUE(outfile::WriteOutText(out, text));
  ASSERT_NE(text.find("Seq. mv9999 with Seq. mv10000, mutations at "), std::string::npos);

  // The file names every node once.
  const std::map<int, std::pair<std::string, std::string>> outLinks = OutLinks(text);
  ASSERT_EQ(outLinks.size(), links.size());
  std::set<std::string> ends;
  for (const auto& [k, pair] : outLinks) ends.insert({pair.first, pair.second});
  EXPECT_EQ(ends.size(), static_cast<std::size_t>(last + 1));

  // The drawing window reads the same nodes and links.
  TNetwork_Diagramm drawn;
  std::string error;
  ASSERT_TRUE(LoadOutFile(drawn, out, &error)) << error;
  ASSERT_EQ(drawn.NodeCount(), last + 1);
  ASSERT_EQ(drawn.LinkCount(), static_cast<int>(links.size()));
  std::set<std::string> drawnNames;
  for (const TaxonType& t : drawn.Taxa) drawnNames.insert(t.Name);
  EXPECT_EQ(drawnNames.size(), static_cast<std::size_t>(last + 1));
  EXPECT_EQ(drawn.Links[10000].Taxon1, "mv9999");
  EXPECT_EQ(drawn.Links[10000].Taxon2, "mv10000");
  EXPECT_EQ(drawn.Links.back().Taxon2, "mv10006");

  std::map<int, int> weightOf;
  for (int k = 1; k <= characters; ++k) weightOf[k] = 1;
  for (int program : {1, 2}) {
    SCOPED_TRACE("program " + std::to_string(program));
    const TNetwork_Diagramm d = solve(dir.path(), out, program);
    ExpectStoLinksMatchTheOut(testpaths::readFile(dir.path() / ("p" + std::to_string(program) + ".sto")), outLinks);
    ASSERT_EQ(d.SteinerTreeCount(), 1);
    const long long length = checkTree(d, d.SteinerTrees[0], weightOf);
    EXPECT_EQ(length, d.SteinerLength);
    if (program == 2) {
      EXPECT_EQ(length, last - 7 + shortcut);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MainRoad, Road,
                         ::testing::Values(RoadCase{"example", false, "example.rdf", 0},
                                           RoadCase{"example_eps10", false, "example.rdf", 10},
                                           RoadCase{"woodmouse", true, "mj/woodmouse_cytb.phy", 0},
                                           RoadCase{"dolphin", true, "mj/dolphin_dloop.phy", 0},
                                           RoadCase{"h1n1", true, "mj/h1n1_na_usa.phy", 0},
                                           RoadCase{"dolphin_eps10", true, "mj/dolphin_dloop.phy", 10}),
                         [](const auto& info) { return std::string(info.param.name); });
