// Star contraction: identical taxa, stars around taxa and around generated median vectors, the
// questions between rounds, the .pro and .sco files of small fixtures; invariants on real data.

#include "CaseName.h"
#include "Reduced_median.h"
#include "RmStarTestSupport.h"
#include "ScriptedDialogs.h"
#include "Star_contraction.h"
#include "TestPaths.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace rmstar_test;
using testpaths::TempDir;

Trdf_DataSet Load(const std::string& file) {
  Trdf_DataSet data;
  EXPECT_TRUE(LoadStarDataSet(data, file, false, true, true));
  return data;
}

// A data file as the window reads it: foreign files imported (in their folder) first.
Trdf_DataSet LoadAsTheWindow(const std::string& chosen) {
  Trdf_DataSet data;
  const std::optional<TImportedFile> file = ImportDataFile(chosen, false);
  EXPECT_TRUE(file.has_value()) << chosen;
  if (!file) return data;
  std::string type = chosen.substr(chosen.size() - 3);
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(LoadStarDataSet(data, file->RdfName, type == "AMI" || file->AminoAcids,
                              type != "RMF", true))
      << chosen;
  return data;
}

// No star's centre stands among the members of another star.
void ExpectNoCentreIsAMember(const std::vector<TStar>& stars) {
  std::set<int> centres;
  for (const TStar& s : stars) centres.insert(s.centre);
  for (const TStar& s : stars)
    for (const auto& c : s.classes)
      for (int t : c)
        EXPECT_FALSE(t != s.centre && centres.count(t))
            << "centre " << t << " is a member of the star of " << s.centre;
}

// The calculation step by step, as a round runs it, with the stars checked after each overlap
// resolution: the taxa left after each round, and the .sco text at the end.
struct SteppedResult {
  std::vector<int> left;
  std::string sco;
};
SteppedResult SteppedRun(Trdf_DataSet& data, int radius, int rounds) {
  SteppedResult r;
  TStarContraction calc(data, "data.rdf", radius);
  calc.gleichetaxafeststellen();
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    calc.medianvektoren();
    calc.Expansionszentren_bestimmen();
    calc.ResolveOverlaps();
    ExpectNoCentreIsAMember(calc.Stars());
    calc.Contract();
    EXPECT_TRUE(calc.NotWrittenOnce().empty());
    r.left.push_back(calc.Remaining());
  }
  calc.ZeroConstantWeights();
  r.sco = calc.ScoText();
  // One taxon line for each sequence: the taxa read and the median vectors kept.
  int lines = 0;
  for (std::size_t at = r.sco.find("\r\n>"); at != std::string::npos; at = r.sco.find("\r\n>", at + 1))
    ++lines;
  EXPECT_EQ(lines, calc.SequenceCount());
  return r;
}

// An rdf text of ten characters c1..c10 of weight 10, one taxon per "name states" pair; the
// frequency and a place make each taxon line its own.
std::string Rdf(const std::vector<std::pair<const char*, const char*>>& taxa) {
  std::string text = "  ;1.0\r\nc1;c2;c3;c4;c5;c6;c7;c8;c9;c10;\r\n10;10;10;10;10;10;10;10;10;10;\r\n";
  int k = 0;
  for (const auto& [name, states] : taxa) {
    ++k;
    text += std::string(">") + name + ";" + std::to_string(k % 4 + 1) + ";Place " +
            std::to_string(k) + ";;;;;;\r\n" + states + "\r\n";
  }
  return text;
}

}  // namespace

TEST(StarContractionText, Questions) {
  EXPECT_EQ(sc_messages::ContinueQuestion(12),
            "There are   12 taxa left. Should the contraction be continued?");
  EXPECT_EQ(sc_messages::FinishedMessage(7),
            "Have finished star contraction. There are 7 taxa left.");
}

TEST(StarContraction, TwoTaxaDoNothing) {
  ScriptedDialogsScope s;  // any prompt would fail the test
  Trdf_DataSet data;
  data.Characters.push_back({"c1"});
  for (const char* st : {"A", "C"}) {
    Trdf_Sequence t;
    t.States = st;
    data.Taxa.push_back(t);
  }
  EXPECT_FALSE(RunStarContraction(data, "x.rdf", 5));
}

// A centre taxon with four neighbours at distance 1 and an identical copy; a far taxon stays.
// Answering No after round 1 writes the .sco file at once; characters constant among the remaining
// taxa (s7, s8) are left out.
TEST(StarContractionFiles, StarAroundATaxon) {
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string input = CopyFixture(dir, "star.rdf");
  s.dialogs.saveFile(dir.file("star.pro"));
  s.dialogs.answer(DialogAnswer::No);
  s.dialogs.saveFile(dir.file("star"));  // the extension is forced to .SCO
  Trdf_DataSet data = Load(input);
  EXPECT_TRUE(RunStarContraction(data, input, 5));
  EXPECT_EQ(testpaths::readFile(dir.file("star.pro")), Expected("star.pro", input));
  EXPECT_EQ(testpaths::readFile(dir.file("star.SCO")), Expected("star.sco", input));
  EXPECT_EQ(
      s.dialogs.questions(),
      (std::vector<std::string>{"There are    2 taxa left. Should the contraction be continued?"}));
  EXPECT_EQ(SaveProposals(s.dialogs),
            (std::vector<std::string>{dir.file("star.pro"), dir.file("star.SCO")}));
}

TEST(StarContractionFiles, StarAroundAGeneratedMedianVector) {
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string input = CopyFixture(dir, "starmedian.rdf");
  s.dialogs.saveFile(dir.file("starmedian.pro"));
  s.dialogs.answer(DialogAnswer::Yes);
  s.dialogs.answer(DialogAnswer::Yes);
  s.dialogs.saveFile(dir.file("starmedian.SCO"));
  Trdf_DataSet data = Load(input);
  EXPECT_TRUE(RunStarContraction(data, input, 5));
  // Rounds 2 and 3 find nothing more: they add only their empty protocol lines.
  EXPECT_EQ(testpaths::readFile(dir.file("starmedian.pro")),
            Expected("starmedian.pro", input) + "\r\n\r\n");
  EXPECT_EQ(testpaths::readFile(dir.file("starmedian.SCO")), Expected("starmedian.sco", input));
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{"Have finished star contraction. There are 2 taxa left."}));
}

TEST(StarContractionFiles, CancelledDialogsWriteNothing) {
  {
    ScriptedDialogsScope s;
    TempDir dir;
    const std::string input = CopyFixture(dir, "star.rdf");
    s.dialogs.saveFile(std::nullopt);
    Trdf_DataSet data = Load(input);
    EXPECT_FALSE(RunStarContraction(data, input, 5));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  {
    ScriptedDialogsScope s;
    TempDir dir;
    const std::string input = CopyFixture(dir, "star.rdf");
    s.dialogs.saveFile(dir.file("star.pro"));
    s.dialogs.answer(DialogAnswer::No);
    s.dialogs.saveFile(std::nullopt);
    Trdf_DataSet data = Load(input);
    EXPECT_FALSE(RunStarContraction(data, input, 5));
    EXPECT_FALSE(std::filesystem::exists(dir.file("star.SCO")));
  }
}

TEST(StarContractionFiles, AnUnwritableProtocolStopsBeforeCalculating) {
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string input = CopyFixture(dir, "star.rdf");
  s.dialogs.saveFile(dir.file("missing/star.pro"));
  Trdf_DataSet data = Load(input);
  EXPECT_FALSE(RunStarContraction(data, input, 5));
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{sc_messages::CannotWrite(dir.file("missing/star.pro"))}));
  EXPECT_TRUE(s.dialogs.questions().empty());
}

// A radius of 1 still finds the star (members at distance 1), a far taxon never joins.
TEST(StarContractionSteps, ClustersAndCounts) {
  ScriptedDialogsScope s;
  TempDir dir;
  Trdf_DataSet data = Load(CopyFixture(dir, "star.rdf"));
  TStarContraction calc(data, "star.rdf", 1);
  calc.gleichetaxafeststellen();
  EXPECT_EQ(calc.Remaining(), 6);
  calc.Round();
  EXPECT_EQ(calc.Remaining(), 2);
  EXPECT_EQ(calc.ContractionCount(1), 4);
  std::vector<std::vector<int>> clusters;
  for (const auto& c : calc.Clusters())
    if (!c.empty()) clusters.push_back(c);
  EXPECT_EQ(clusters, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6}}));
}

// --- Overlapping stars: every centre stays a centre, every taxon is written once ---

namespace {

struct OverlapCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> taxa;
  int radius;
  std::vector<int> left;  // taxa left after rounds 1, 2, 3
};

std::ostream& operator<<(std::ostream& os, const OverlapCase& c) { return os << c.name; }

class StarOverlaps : public ::testing::TestWithParam<OverlapCase> {};

}  // namespace

// Each fixture has two stars whose centres another star claims: the centres must stay centres of
// their own stars (no star contracts a centre whose own star is contracted into it), and no taxon
// may drop out of the .sco file or appear in it twice.
TEST_P(StarOverlaps, CentresStayAndEveryTaxonIsWrittenOnce) {
  const OverlapCase& c = GetParam();
  ScriptedDialogsScope s;
  Trdf_DataSet data;
  data.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
  bool error = false;
  ASSERT_TRUE(data.ReadRdfText(Rdf(c.taxa), error, true, "SC", true));
  const std::vector<Trdf_Sequence> read = data.Taxa;
  const SteppedResult r = SteppedRun(data, c.radius, 3);
  EXPECT_EQ(r.left, c.left);
  ExpectEveryTaxonOnce(read, r.sco, r.left.back());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StarOverlaps,
    ::testing::Values(
        // A and B at distance 1, each with three members of its own at distance 1: each centre
        // stands in class 1 of the other's star.
        OverlapCase{"neighbouring centres",
                    {{"A", "AAAAAAAAAA"}, {"a1", "CAAAAAAAAA"}, {"a2", "ACAAAAAAAA"},
                     {"a3", "AACAAAAAAA"}, {"B", "AAAAAAAAAG"}, {"b1", "AAAAAACAAG"},
                     {"b2", "AAAAACAAAG"}, {"b3", "AAAACAAAAG"}},
                    5,
                    {2, 2, 2}},
        // Q stands in class 2 of P's star, which comes first.
        OverlapCase{"centre at class 2 of an earlier star",
                    {{"P", "AAAAAAAAAA"}, {"p1", "CAAAAAAAAA"}, {"p2", "ACAAAAAAAA"},
                     {"p3", "AACAAAAAAA"}, {"p4", "AAACAAAAAA"}, {"Q", "AAAAAAAAGG"},
                     {"q1", "AAAAAAATGG"}, {"q2", "AAAAAATAGG"}, {"q3", "AAAAATAAGG"},
                     {"q4", "AAAATAAAGG"}},
                    5,
                    {2, 2, 2}},
        // The same stars with Q's first.
        OverlapCase{"centre at class 2 of a later star",
                    {{"Q", "AAAAAAAAGG"}, {"q1", "AAAAAAATGG"}, {"q2", "AAAAAATAGG"},
                     {"q3", "AAAAATAAGG"}, {"q4", "AAAATAAAGG"}, {"P", "AAAAAAAAAA"},
                     {"p1", "CAAAAAAAAA"}, {"p2", "ACAAAAAAAA"}, {"p3", "AACAAAAAAA"},
                     {"p4", "AAACAAAAAA"}},
                    5,
                    {2, 2, 2}},
        // O, listed first, holds the centres I and J of two inner stars in its class 1; I and J
        // hold O in theirs, but O stands in class 1 of both.
        OverlapCase{"outer star listed before the inner ones",
                    {{"O", "AAAAAAAAAA"}, {"I", "CAAAAAAAAA"}, {"i1", "CAGAAAAAAA"},
                     {"i2", "CAAGAAAAAA"}, {"i3", "CAAAGAAAAA"}, {"i4", "CAAAAGAAAA"},
                     {"J", "ACAAAAAAAA"}, {"j1", "ACAAAATAAA"}, {"j2", "ACAAAAATAA"},
                     {"j3", "ACAAAAAATA"}, {"j4", "ACAAAAAAAT"}},
                    5,
                    {3, 3, 3}}),
    testnames::Printed{});

// The cluster update: a member that is itself the centre of a contracted star brings that star's
// members along, whichever of the two stars comes first, and a member that is the centre of an
// older cluster (here of its identical twin) brings that cluster. The overlap resolution never
// leaves such a chain within one round; the update must not lose a taxon should one reach it.
TEST(StarContractionSteps, ClusterUpdateDoesNotHangOnTheOrderOfTheStars) {
  for (const bool outerFirst : {true, false}) {
    SCOPED_TRACE(outerFirst ? "outer star first" : "inner star first");
    Trdf_DataSet data;
    data.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
    bool error = false;
    ASSERT_TRUE(data.ReadRdfText(Rdf({{"o", "AAAAAAAAAA"}, {"x", "TTTTTTTTTT"},
                                      {"c", "CAAAAAAAAA"}, {"m1", "CCAAAAAAAA"},
                                      {"m2", "CACAAAAAAA"}, {"m3", "CCAAAAAAAA"}}),
                                 error, true, "SC", true));
    const std::vector<Trdf_Sequence> read = data.Taxa;
    TStarContraction calc(data, "data.rdf", 5);
    calc.gleichetaxafeststellen();  // m3 is m1's twin: the cluster {m1, m3}
    TStar outer(1, false), inner(3, false);
    outer.classes[1].push_back(3);
    inner.classes[1].push_back(4);
    inner.classes[1].push_back(5);
    calc.Stars() = outerFirst ? std::vector<TStar>{outer, inner} : std::vector<TStar>{inner, outer};
    calc.Contract();
    EXPECT_TRUE(calc.NotWrittenOnce().empty());
    EXPECT_EQ(calc.Remaining(), 2);
    std::vector<std::vector<int>> clusters;
    for (const auto& c : calc.Clusters())
      if (!c.empty()) clusters.push_back(std::vector<int>(c.begin(), c.end()));
    ASSERT_EQ(clusters.size(), 1U);
    EXPECT_EQ(std::multiset<int>(clusters[0].begin(), clusters[0].end()),
              (std::multiset<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(clusters[0].front(), 1);
    calc.ZeroConstantWeights();
    ExpectEveryTaxonOnce(read, calc.ScoText(), 2);
  }
}

// Every character at which all taxa left agree gets weight 0; with one taxon left, or none, that
// is every character.
TEST(StarContractionSteps, ConstantCharactersAmongTheTaxaLeft) {
  struct Case {
    std::vector<int> active;  // taxa left (1-based)
    std::vector<int> weights;
  };
  const Case cases[] = {
      {{1, 2, 3}, {10, 10, 0}},
      {{1, 3}, {10, 0, 0}},
      {{2}, {0, 0, 0}},
      {{}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.active));
    Trdf_DataSet data;
    data.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
    bool error = false;
    ASSERT_TRUE(data.ReadRdfText("  ;1.0\r\nx;y;z;\r\n10;10;10;\r\n>t1;1;;;;;;;\r\nAAA\r\n"
                                 ">t2;1;;;;;;;\r\nCCA\r\n>t3;1;;;;;;;\r\nGAA\r\n",
                                 error, true, "SC", true));
    for (Trdf_Sequence& t : data.Taxa) t.Active = 0;
    for (int a : c.active) data.Taxon(a).Active = 1;
    TStarContraction calc(data, "data.rdf", 5);
    calc.ZeroConstantWeights();
    std::vector<int> weights;
    for (const auto& ch : data.Characters) weights.push_back(ch.Weight);
    EXPECT_EQ(weights, c.weights);
  }
}

// A data set contracted into one taxon: lines 2 and 3 of the .sco file name no character and every
// states line is empty, while every taxon is still there once.
TEST(StarContractionFiles, OneTaxonLeftWritesNoCharacters) {
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string input = dir.file("five.rdf");
  testpaths::writeFile(input, Rdf({{"c", "AAAAAAAAAA"}, {"m1", "CAAAAAAAAA"}, {"m2", "ACAAAAAAAA"},
                                   {"m3", "AACAAAAAAA"}, {"m4", "AAACAAAAAA"}}));
  s.dialogs.saveFile(dir.file("five.pro"));
  s.dialogs.answer(DialogAnswer::No);
  s.dialogs.saveFile(dir.file("five.SCO"));
  Trdf_DataSet data = Load(input);
  const std::vector<Trdf_Sequence> read = data.Taxa;
  EXPECT_TRUE(RunStarContraction(data, input, 5));
  EXPECT_EQ(s.dialogs.questions(),
            (std::vector<std::string>{sc_messages::ContinueQuestion(1)}));
  const std::string sco = testpaths::readFile(dir.file("five.SCO"));
  EXPECT_EQ(sco.substr(0, 12), " S;1.0\r\n\r\n\r\n");
  ExpectEveryTaxonOnce(read, sco, 1);
}

// Should a round still lose a taxon, the run ends with the names and writes nothing: here a fault
// is injected by making a centre inactive while its star is built.
TEST(StarContractionFiles, ALostCentreStopsTheRunAndWritesNothing) {
  struct Fault final : TStarObserver {
    explicit Fault(Trdf_DataSet& d) : data(d) {}
    void Cliques(int) override { data.Taxon(1).Active = 0; }
    Trdf_DataSet& data;
  };
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string input = CopyFixture(dir, "star.rdf");
  s.dialogs.saveFile(dir.file("star.pro"));
  Trdf_DataSet data = Load(input);
  Fault fault(data);
  EXPECT_FALSE(RunStarContraction(data, input, 5, &fault));
  EXPECT_EQ(s.dialogs.messages(), (std::vector<std::string>{sc_messages::TaxaLost(
                                      {"a", "a2", "b1", "b2", "b3", "b4"})}));
  EXPECT_TRUE(s.dialogs.questions().empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(StarContractionText, TaxaLostNamesTheTaxa) {
  EXPECT_EQ(sc_messages::TaxaLost({"H3", "H4", "H9"}),
            "Star contraction has stopped: the taxa H3, H4 and H9 would not be written exactly "
            "once to the result file. No file has been written. Please contact Movrel for help.");
}

// --- Real data ---

namespace {

// Every data file of the example and the shared sets that the star-contraction window opens, at
// three radii.
class StarSharedData : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

std::filesystem::path DataFile(const std::string& name) {
  return name == "example.rdf"
             ? testpaths::testData("../../examples/example.rdf").lexically_normal()
             : testpaths::sharedData("mj/" + name);
}

}  // namespace

TEST_P(StarSharedData, CentresStayAndEveryTaxonIsWrittenOnce) {
  const auto [name, radius] = GetParam();
  if (name != "example.rdf") SKIP_WITHOUT_SHARED_DATA("mj/" + name);
  ScriptedDialogsScope s;
  TempDir dir;
  const std::string copy = dir.file(name);
  std::filesystem::copy_file(DataFile(name), copy);
  Trdf_DataSet data = LoadAsTheWindow(copy);
  ASSERT_GT(data.TaxaCount(), 2);
  const std::vector<Trdf_Sequence> read = data.Taxa;
  const int taxa = data.TaxaCount();

  const SteppedResult r = SteppedRun(data, radius, 3);
  for (std::size_t k = 1; k < r.left.size(); ++k) EXPECT_LE(r.left[k], r.left[k - 1]);
  ExpectEveryTaxonOnce(read, r.sco, r.left.back());

  // The .sco file reads back (when a character is left) with every taxon read and the median
  // vectors kept.
  if (r.left.back() > 1) {
    Trdf_DataSet sco;
    sco.AllowedStates = data.AllowedStates;
    sco.AmbiguousStates = data.AmbiguousStates;
    bool error = false;
    ASSERT_TRUE(sco.ReadRdfText(r.sco, error, true, "SC", false));
    EXPECT_GE(sco.TaxaCount(), taxa);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RealData, StarSharedData,
    ::testing::Combine(::testing::Values("example.rdf", "danes_ystr.ych", "peru_ystr.ych",
                                         "dolphin_dloop.phy", "dolphin_dloop.nex",
                                         "h1n1_na_usa.phy", "ovomucoid_aa.phy", "ovomucoid_aa.nex",
                                         "ringe_ie_binary.phy", "toy_binary_4x9.phy",
                                         "toy_dna_6x12.phy", "woodmouse_cytb.phy",
                                         "woodmouse_cytb.nex"),
                       ::testing::Values(2, 5, 10)),
    testnames::Printed{});
