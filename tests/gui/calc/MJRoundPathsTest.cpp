// The incremental rounds on the bit planes against the rounds as first written: the same .out on
// small sets of every kind; and the pieces they rest on (popcount kernels, row and key sets, the
// pair keys kept from round to round).

#include "CaseName.h"
#include "MJBitDistance.h"
#include "MJExistingRows.h"
#include "MJKeySet.h"
#include "MJNearRowHash.h"
#include "MJPairKeys.h"
#include "MJRowSet.h"
#include "MJPlaneCandidates.h"
#include "MJRoundHistory.h"
#include "MJSpanningTree.h"
#include "MJTestSets.h"
#include "Median_joining.h"
#include "OutFile.h"
#include "PhylipLite.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <tuple>

namespace {

// Sequences of a random genealogy: each copies an earlier one and changes one or two of a few
// sites, so that states recur (reticulation) and medians arise.
std::vector<std::string> Genealogy(unsigned seed, int count, int length, int variable,
                                   const std::string& alphabet) {
  std::mt19937 rng(seed);
  std::string root;
  for (int c = 0; c < length; ++c) root += alphabet[rng() % alphabet.size()];
  std::vector<std::string> seqs{root};
  std::set<std::string> seen{root};
  for (int attempt = 0; static_cast<int>(seqs.size()) < count && attempt < 100 * count; ++attempt) {
    std::string s = seqs[rng() % seqs.size()];
    for (unsigned m = 0; m <= rng() % 2; ++m) s[rng() % static_cast<unsigned>(variable)] = alphabet[rng() % alphabet.size()];
    if (seen.insert(s).second) seqs.push_back(s);
  }
  return seqs;
}

// Distinct random sequences: far from tree-like, so later medians make earlier ones obsolete and
// the rounds remove median vectors.
std::vector<std::string> RandomSequences(unsigned seed, int count, int length, const std::string& alphabet) {
  std::mt19937 rng(seed);
  std::vector<std::string> seqs;
  std::set<std::string> seen;
  while (static_cast<int>(seqs.size()) < count) {
    std::string s;
    for (int c = 0; c < length; ++c) s += alphabet[rng() % alphabet.size()];
    if (seen.insert(s).second) seqs.push_back(s);
  }
  return seqs;
}

// One in `every` of the first `variable` cells of each sequence becomes 'X' (a missing residue).
std::vector<std::string> WithMissing(std::vector<std::string> seqs, unsigned seed, int variable, int every) {
  std::mt19937 rng(seed);
  for (std::string& s : seqs)
    for (int c = 0; c < variable; ++c)
      if (rng() % static_cast<unsigned>(every) == 0) s[static_cast<std::size_t>(c)] = 'X';
  return seqs;
}

struct PathCase {
  const char* name;
  std::function<Trdf_DataSet()> make;
  uint8_t epsilon;
  TMJCriterion criterion;
  bool square;
  bool rooting;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

struct RunResult {
  std::string out;
  int rounds = 0;
  int medians = 0;
  TMJCalculation::TKeptTreeCounts kept;
};

// How the feasibility test is answered once it goes by the spanning tree.
enum class TreeRounds { Kept, KeptAlways, Full };

// The options of a case, for its data set `d`.
TMJOptions OptionsOf(const PathCase& c, const Trdf_DataSet& d) {
  TMJOptions o;
  o.Epsilon = c.epsilon;
  o.Criterion = c.criterion;
  o.MJSquare = c.square;
  o.ExternalRooting = c.rooting;
  o.AminoAcids = d.AmbiguousStates == TCharSet("X");
  return o;
}

RunResult Calculate(const PathCase& c, bool reference, bool portable, bool byTree = false,
                    TreeRounds tree = TreeRounds::Kept) {
  Trdf_DataSet d = c.make();
  const TMJOptions o = OptionsOf(c, d);
  ScriptedDialogsScope s;
  TMJCalculation calc(d, o);
  calc.UseReferenceRounds(reference);
  calc.UsePortablePopcount(portable);
  calc.UsePairsByTree(byTree);
  calc.UseFullTreeRounds(tree == TreeRounds::Full);
  calc.UseKeptTreeAlways(tree == TreeRounds::KeptAlways);
  RunResult r;
  if (!calc.Calculate()) return r;
  r.out = MJOutText(calc, "set.rdf");
  r.rounds = calc.Rounds();
  r.medians = calc.MedianVectorCount();
  r.kept = calc.KeptTreeCounts();
  return r;
}

Trdf_DataSet WithWeights(Trdf_DataSet d, const std::vector<int>& weights) {
  for (std::size_t c = 0; c < d.Characters.size(); ++c) {
    d.Characters[c].Weight = weights[c % weights.size()];
    d.Characters[c].Active = true;  // weight 0 stays active: it takes part in equality only
  }
  return d;
}

Trdf_DataSet WithInactive(Trdf_DataSet d, int every) {
  for (std::size_t c = 0; c < d.Characters.size(); c += static_cast<std::size_t>(every))
    d.Characters[c].Active = false;
  return d;
}

Trdf_DataSet WithRootAndDuplicates(Trdf_DataSet d) {
  d.Taxa.push_back(d.Taxa[3]);
  d.Taxa.back().Name = "dup";
  d.Taxa.push_back(d.Taxa[0]);
  d.Taxa.back().Name = "ROOT";
  d.Taxa.back().States[1] = d.Taxa.back().States[1] == 'A' ? 'C' : 'A';
  return d;
}

const std::vector<PathCase>& PathCases() {
  static const std::vector<PathCase> cases = {
      {"dna_eps0", [] { return MakeSet(Genealogy(1, 40, 30, 12, "ACGT")); }, 0,
       TMJCriterion::ConnectionCost, false, false},
      {"dna_eps10", [] { return MakeSet(Genealogy(2, 25, 30, 10, "ACGT")); }, 10,
       TMJCriterion::ConnectionCost, false, false},
      {"binary_eps10", [] { return MakeSet(Genealogy(3, 30, 40, 12, "01")); }, 10,
       TMJCriterion::ConnectionCost, false, false},
      {"greedy_fhp_eps10", [] { return MakeSet(Genealogy(4, 25, 30, 10, "ACGT")); }, 10,
       TMJCriterion::GreedyFHP, false, false},
      {"binary_fhp", [] { return MakeSet(Genealogy(5, 30, 40, 12, "01")); }, 10,
       TMJCriterion::GreedyFHP, false, false},
      {"square", [] { return MakeSet(Genealogy(6, 15, 20, 8, "ACGT")); }, 0,
       TMJCriterion::ConnectionCost, true, false},
      // Weights 0 (active), 10 and 30 in separate groups of the planes.
      {"weights_0_10_30", [] { return WithWeights(MakeSet(Genealogy(7, 30, 36, 18, "ACGT")), {10, 0, 30}); },
       10, TMJCriterion::ConnectionCost, false, false},
      {"inactive_columns", [] { return WithInactive(MakeSet(Genealogy(8, 30, 30, 15, "ACGT")), 3); },
       10, TMJCriterion::ConnectionCost, false, false},
      {"root_and_duplicates", [] { return WithRootAndDuplicates(MakeSet(Genealogy(9, 20, 24, 10, "ACGT"))); },
       10, TMJCriterion::ConnectionCost, false, true},
      // Amino acids with 'X', which matches every state in distances but is a state of its own in
      // medians and equality.
      {"amino_acids_with_x", [] { return MakeSet(WithMissing(Genealogy(10, 40, 30, 16, "ARND"), 10, 16, 16), 10, true); }, 0,
       TMJCriterion::ConnectionCost, false, false},
      // At epsilon 10 more candidates lie at distance 0 from sequences (and from each other) that
      // differ from them only where one has 'X'.
      {"amino_acids_x_eps10", [] { return MakeSet(WithMissing(Genealogy(14, 12, 12, 6, "ARND"), 14, 6, 6), 10, true); }, 10,
       TMJCriterion::ConnectionCost, false, false},
      // Twenty states at epsilon 10: three candidates per triple, and many rounds in which the
      // triples that did nothing before are passed over.
      {"amino_acids_20_states_eps10",
       [] { return MakeSet(WithMissing(Genealogy(15, 12, 10, 6, "ACDEFGHIKLMNPQRSTVWY"), 15, 6, 12), 10, true); },
       10, TMJCriterion::ConnectionCost, false, false},
      // 300 columns: several words per plane.
      {"wide_rows", [] { return MakeSet(Genealogy(11, 40, 300, 100, "ACGT")); }, 10,
       TMJCriterion::ConnectionCost, false, false},
      // Weights of many sizes: the kept tree's links take more lengths than are answered by
      // pieces per length, so pairs go by the largest link on their tree path.
      {"many_link_lengths",
       [] {
         std::vector<int> weights;
         for (int w = 20; w < 100; ++w) weights.push_back(w);
         return WithWeights(MakeSet(Genealogy(12, 120, 80, 60, "ACGT")), weights);
       },
       10, TMJCriterion::ConnectionCost, false, false},
      // Two clusters far apart: the kept tree's long link between them leaves pairs across it
      // feasible far beyond a few mutations, while the pairs within a cluster lie close.
      {"far_clusters",
       [] {
         // The small cluster is a few of the large one with their last character (weight 60)
         // changed: most sequences lie in one piece of the shorter links.
         std::vector<std::string> seqs = Genealogy(16, 14, 20, 8, "ACGT");
         for (std::size_t k = 0; k < 3; ++k) {
           std::string s = seqs[k];
           s.back() = s.back() == 'A' ? 'C' : 'A';
           seqs.push_back(s);
         }
         std::vector<int> weights(20, 10);
         weights.back() = 60;
         return WithWeights(MakeSet(seqs), weights);
       },
       10, TMJCriterion::ConnectionCost, false, false},
      // Median vectors removed again: tree leaves only, and inner vertices that cut it.
      {"random_binary_removals", [] { return MakeSet(RandomSequences(2, 10, 12, "01")); }, 0,
       TMJCriterion::ConnectionCost, false, false},
      {"random_binary_cuts", [] { return MakeSet(RandomSequences(10, 16, 24, "01")); }, 0,
       TMJCriterion::ConnectionCost, false, false},
  };
  return cases;
}

class MJRoundPaths : public ::testing::TestWithParam<PathCase> {};

}  // namespace

TEST_P(MJRoundPaths, IncrementalRoundsGiveTheSameOutFileAsTheReference) {
  const RunResult reference = Calculate(GetParam(), true, true);
  const RunResult planes = Calculate(GetParam(), false, false);
  ASSERT_FALSE(reference.out.empty());
  EXPECT_GT(reference.medians, 0) << "the set should make median vectors";
  EXPECT_EQ(planes.rounds, reference.rounds);
  EXPECT_EQ(planes.out, reference.out);
  // The portable popcount gives the same network as the processor's.
  EXPECT_EQ(Calculate(GetParam(), false, true).out, reference.out);
  // So does the feasibility test from the spanning tree (taken when the pairs are too many),
  // built anew every round, kept from round to round where the changes are few, and kept
  // through every change.
  EXPECT_EQ(Calculate(GetParam(), false, false, true, TreeRounds::Full).out, reference.out);
  EXPECT_EQ(Calculate(GetParam(), false, false, true).out, reference.out);
  const RunResult always = Calculate(GetParam(), false, false, true, TreeRounds::KeptAlways);
  EXPECT_EQ(always.out, reference.out);
  // The kept tree is built once; epsilon or the cap changing (the first round's cap, the clean-up
  // at epsilon 0 and its cap) only looks at the pairs on it again, except right after removals.
  EXPECT_LE(always.kept.built, 2);
}

// Amino acids with 'X': no median vector lies at distance 0 from another sequence (it would be
// no new sequence, and its link would carry no mutation), so only two input sequences that
// differ where one has 'X' can be joined by a link of length 0.
TEST(MJRoundPathsAmino, NoMedianVectorAtDistanceZeroFromAnotherSequence) {
  for (const PathCase& c : PathCases()) {
    Trdf_DataSet d = c.make();
    if (!(d.AmbiguousStates == TCharSet("X"))) continue;
    for (const bool reference : {false, true}) {
      Trdf_DataSet data = d;
      TMJOptions o;
      o.Epsilon = c.epsilon;
      o.AminoAcids = true;
      ScriptedDialogsScope s;
      TMJCalculation calc(data, o);
      calc.UseReferenceRounds(reference);
      ASSERT_TRUE(calc.Calculate());
      ASSERT_GT(calc.MedianVectorCount(), 0) << c.name;
      const int n0 = calc.InputSequenceCount();
      for (int m = n0 + 1; m <= calc.SequenceCount(); ++m)
        for (int p = 1; p <= calc.SequenceCount(); ++p)
          if (p != m && data.Taxon(p).Representative == 0) {
            ASSERT_GT(data.WeightedDistance(p, m, false), 0)
                << c.name << " reference " << reference << ": " << data.Taxon(p).States << " "
                << data.Taxon(m).States;
          }
      for (const TMJLink& l : calc.Links())
        if (l.b > n0) {
          EXPECT_GT(calc.MJDistance(l.a, l.b), 0) << c.name;
        }
    }
  }
}

// The solver takes a link's cost as the sum of the weights of the characters its line lists, and
// the drawing its length from their count: on every kind of set they agree with the distance the
// network was built on ('X' against a residue is no mutation, a residue against another is).
TEST(MJOutLinks, ListedMutationsAddUpToTheLinkDistance) {
  int withX = 0;
  for (const PathCase& c : PathCases()) {
    Trdf_DataSet d = c.make();
    const TMJOptions o = OptionsOf(c, d);
    ScriptedDialogsScope s;
    TMJCalculation calc(d, o);
    ASSERT_TRUE(calc.Calculate()) << c.name;
    const std::string out = MJOutText(calc, "set.rdf");
    const Trdf_DataSet& data = calc.Data();
    std::size_t at = 0;
    for (const TMJLink& l : calc.Links()) {
      at = out.find("\r\nLink", at);
      ASSERT_NE(at, std::string::npos) << c.name;
      const std::string line = out.substr(at + 2, out.find("\r\n", at + 2) - at - 2);
      at += 2;
      const std::size_t fields = line.find(", mutations at ") + 15;
      int listed = 0;
      for (std::size_t f = fields; f + 9 <= line.size(); f += 9) {
        const int ch = std::stoi(line.substr(f, 6));
        listed += data.Character(ch).Weight;
        if (o.AminoAcids) {
          EXPECT_NE(line[f + 6], 'X') << c.name << ": " << line;
          EXPECT_NE(line[f + 7], 'X') << c.name << ": " << line;
        }
      }
      EXPECT_EQ(listed, data.WeightedDistance(l.a, l.b, false)) << c.name << ": " << line;
      const std::string& sa = data.Taxon(l.a).States;
      const std::string& sb = data.Taxon(l.b).States;
      for (std::size_t k = 0; k < sa.size(); ++k)
        withX += sa[k] != sb[k] && (sa[k] == 'X' || sb[k] == 'X') ? 1 : 0;
    }
  }
  // Some links join a sequence with 'X' to one with a residue there.
  EXPECT_GT(withX, 0);
}

// Over all sets, the kept tree followed every kind of change: appended median vectors, removed
// ones that were leaves of the tree, removed ones that cut it into pieces joined again, and a
// new epsilon or cap.
TEST(MJRoundPathsKeptTree, SetsAppendCutAndDropLeaves) {
  TMJCalculation::TKeptTreeCounts total;
  for (const PathCase& c : PathCases()) {
    const auto k = Calculate(c, false, false, true, TreeRounds::KeptAlways).kept;
    total.appended += k.appended;
    total.leaves += k.leaves;
    total.pieces += k.pieces;
    total.retested += k.retested;
  }
  EXPECT_GT(total.retested, 0);
  EXPECT_GT(total.appended, 0);
  EXPECT_GT(total.leaves, 0);
  EXPECT_GT(total.pieces, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, MJRoundPaths, ::testing::ValuesIn(PathCases()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct SharedPathCase {
  const char* file;
  bool aminoAcids;
  int epsilon;
};
std::ostream& operator<<(std::ostream& os, const SharedPathCase& c) { return os << c.file << " " << c.epsilon; }
class MJRoundPathsShared : public ::testing::TestWithParam<SharedPathCase> {};
}  // namespace

// The real sets whose reference runs stay fast in a sanitizer build.
TEST_P(MJRoundPathsShared, IncrementalRoundsGiveTheSameOutFileAsTheReference) {
  const SharedPathCase c = GetParam();
  SKIP_WITHOUT_SHARED_DATA(std::string("mj/") + c.file);
  const auto load = [&] {
    phylip_lite::Alignment a;
    std::string error;
    EXPECT_TRUE(phylip_lite::Read(testpaths::sharedData(std::string("mj/") + c.file).string(), a, error)) << error;
    Trdf_DataSet d = phylip_lite::ToDataSet(a, c.aminoAcids);
    if (!c.aminoAcids) d.ReplaceAmbiguousStates(false, true);
    return d;
  };
  const PathCase pc{c.file, load, static_cast<uint8_t>(c.epsilon), TMJCriterion::ConnectionCost, false, false};
  const RunResult reference = Calculate(pc, true, false);
  ASSERT_FALSE(reference.out.empty());
  EXPECT_EQ(Calculate(pc, false, false).out, reference.out);
  EXPECT_EQ(Calculate(pc, false, false, true, TreeRounds::Full).out, reference.out);
  EXPECT_EQ(Calculate(pc, false, false, true).out, reference.out);
  EXPECT_EQ(Calculate(pc, false, false, true, TreeRounds::KeptAlways).out, reference.out);
}

INSTANTIATE_TEST_SUITE_P(RealData, MJRoundPathsShared,
                         ::testing::Values(SharedPathCase{"woodmouse_cytb.phy", false, 0},
                                           SharedPathCase{"woodmouse_cytb.phy", false, 10},
                                           SharedPathCase{"h1n1_na_usa.phy", false, 10},
                                           SharedPathCase{"dolphin_dloop.phy", false, 0},
                                           SharedPathCase{"toy_dna_6x12.phy", false, 10},
                                           SharedPathCase{"ringe_ie_binary.phy", false, 0},
                                           SharedPathCase{"ovomucoid_aa.phy", true, 0}),
                         testnames::Printed{});

// Distances, triple costs and plain differences agree between the kernels and with the data set's
// own weighted distance, over mixed weights and several words per plane.
TEST(BitPlanes, PortableAndHardwarePopcountAgreeWithTheDataSet) {
  for (const bool amino : {false, true}) {
    Trdf_DataSet d = WithWeights(MakeSet(Genealogy(21, 40, 200, 200, amino ? "ARNDX" : "ACGT"), 10, amino),
                                 {10, 20, 0, 10, 30});
    TMJBitSequences portable, hardware;
    portable.Prepare(d, {});
    portable.UseHardwarePopcount(false);
    hardware.Prepare(d, {});
    hardware.UseHardwarePopcount(true);
    EXPECT_FALSE(portable.UsesHardwarePopcount());
    EXPECT_EQ(hardware.UsesHardwarePopcount(), TMJBitSequences::HardwarePopcountAvailable());
    const int n = d.TaxaCount();
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b) {
        const int expected = a == b ? 0 : d.WeightedDistance(std::min(a, b), std::max(a, b), false);
        ASSERT_EQ(portable.Distance(a, b), expected) << a << " " << b;
        ASSERT_EQ(hardware.Distance(a, b), expected) << a << " " << b;
        const int c = (a * 7 + b) % n + 1;
        ASSERT_EQ(portable.TripleCost(portable.Row(a), portable.Row(b), portable.Row(c)),
                  hardware.TripleCost(hardware.Row(a), hardware.Row(b), hardware.Row(c)));
        ASSERT_EQ(portable.PlainDifference(portable.Row(a), portable.Row(b)),
                  hardware.PlainDifference(hardware.Row(a), hardware.Row(b)));
        // The cost comes with the two sides to z (the 'X' mask matching everything there) and
        // the triple's shape in one pass; the shape tells exactly which candidates equal a, b
        // or c, as their rows do.
        for (const TMJBitSequences* codes : {&portable, &hardware}) {
          int xz = -1, yz = -1;
          unsigned shape = 0;
          ASSERT_EQ(codes->TripleCostAndSides(codes->Row(a), codes->Row(b), codes->Row(c), xz, yz, shape),
                    codes->TripleCost(codes->Row(a), codes->Row(b), codes->Row(c)));
          ASSERT_EQ(xz, codes->Distance(a, c));
          ASSERT_EQ(yz, codes->Distance(b, c));
          std::vector<uint64_t> buffer;
          const int candidates = shape & TMJBitSequences::AllDiffer ? 3 : 1;
          for (int k = 0; k < candidates; ++k) {
            const uint64_t* row = TMJPlaneCandidates::BuildRow(*codes, a, b, c, k, buffer);
            const unsigned corners = TMJPlaneCandidates::CandidateCorners(shape, k);
            const int ends[3] = {a, b, c};
            for (int e = 0; e < 3; ++e)
              ASSERT_EQ(TMJPlaneCandidates::SameKey(*codes, row, codes->Row(ends[e])),
                        ((corners >> e) & 1) != 0)
                  << a << " " << b << " " << c << " candidate " << k << " end " << e;
          }
        }
      }
  }
}

// The distances of one sequence to a run of rows and of a list of pairs are the single
// distances, with either popcount (and eight rows at a time where the processor counts eight
// words at once): for plain rows, with the 'X' mask, with sequences whose ambiguity codes go
// through the data set, and after positions were erased and appended.
TEST(BitPlanes, RowAndPairDistancesAreTheSingleDistances) {
  struct Case {
    const char* name;
    Trdf_DataSet set;
  };
  std::vector<std::string> ambiguous = Genealogy(31, 30, 90, 90, "ACGT");
  ambiguous[3][5] = 'R';
  ambiguous[17][40] = 'N';
  std::vector<Case> cases;
  cases.push_back({"plain", WithWeights(MakeSet(Genealogy(32, 40, 150, 150, "ACGT")), {10, 0, 30})});
  cases.push_back({"mask X", MakeSet(Genealogy(33, 40, 120, 120, "ARNDX"), 10, true)});
  cases.push_back({"slow rows", MakeSet(ambiguous)});
  for (Case& c : cases) {
    for (const bool hardware : {false, true}) {
      TMJBitSequences codes;
      codes.Prepare(c.set, {});
      codes.UseHardwarePopcount(hardware);
      const auto check = [&](const char* stage) {
        const int n = codes.Count();
        std::vector<int> row(static_cast<std::size_t>(n));
        std::vector<std::pair<int, int>> pairs;
        for (int a = 1; a <= n; ++a) {
          codes.Distances(a, 1, n, row.data());
          for (int b = 1; b <= n; ++b) {
            ASSERT_EQ(row[static_cast<std::size_t>(b - 1)], codes.Distance(a, b)) << c.name << " " << stage << " " << a << " " << b;
            if ((a * 5 + b) % 3 == 0) pairs.emplace_back(a, b);
          }
          // A run that starts past the sequence itself.
          if (a + 2 <= n) {
            codes.Distances(a, a + 2, n, row.data());
            ASSERT_EQ(row[0], codes.Distance(a, a + 2)) << c.name << " " << stage;
          }
        }
        std::vector<int> out(pairs.size(), -1);
        codes.PairDistances(&pairs[0].first, 2, pairs.size(), out.data());
        for (std::size_t k = 0; k < pairs.size(); ++k)
          ASSERT_EQ(out[k], codes.Distance(pairs[k].first, pairs[k].second)) << c.name << " " << stage;
      };
      check("prepared");
      codes.Erase({2, 7, 8, 20});
      check("erased");
      codes.Append(c.set.Taxon(2).States);
      codes.Append(c.set.Taxon(8).States);
      check("appended");
      // Rows built elsewhere, as median vectors are appended.
      for (const int pos : {3, 11}) {
        const std::vector<uint64_t> row(codes.Row(pos), codes.Row(pos) + codes.Stride());
        codes.AppendRow(row.data());
      }
      check("rows appended");
    }
  }
}

// Equal planes and hashes exactly when the states agree on the active characters (weight 0
// included, inactive ones not).
TEST(BitPlanes, RowsAreEqualExactlyWhenTheActiveStatesAre) {
  Trdf_DataSet d = MakeSet({"AAAA", "AAAC", "CAAA", "AACA", "AAAA"});
  d.Characters[0].Active = false;
  d.Characters[2].Weight = 0;
  TMJBitSequences codes;
  codes.Prepare(d, {});
  const auto same = [&](int a, int b) {
    return std::equal(codes.Row(a), codes.Row(a) + codes.KeyWords(), codes.Row(b));
  };
  EXPECT_TRUE(same(1, 3));  // differ on the inactive character only
  EXPECT_EQ(codes.Hash(1), codes.Hash(3));
  EXPECT_FALSE(same(1, 4));  // differ on the active character of weight 0
  EXPECT_EQ(codes.Distance(1, 4), 0);
  EXPECT_FALSE(same(1, 2));
  EXPECT_TRUE(same(1, 5));
}

TEST(RowSet, RowsSharingAHashStayApart) {
  TMJRowSet set;
  const std::vector<int> rows = {10, 20, 30};
  set.Insert(42, 0);
  set.Insert(42, 1);
  const auto find = [&](uint64_t hash, int row) {
    return set.Find(hash, [&](int32_t id) { return rows[static_cast<std::size_t>(id)] == row; });
  };
  EXPECT_EQ(find(42, 10), 0);
  EXPECT_EQ(find(42, 20), 1);
  EXPECT_EQ(find(42, 30), -1);
  EXPECT_EQ(find(7, 10), -1);
  set.Clear();
  EXPECT_EQ(find(42, 10), -1);
  // Growing keeps every entry.
  for (int k = 0; k < 5000; ++k) set.Insert(static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull, k);
  for (int k = 0; k < 5000; ++k)
    ASSERT_EQ(set.Find(static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull, [&](int32_t id) { return id == k; }), k);
}

// Random rows over an alphabet (its last letter 'X' in the amino-acid cases).
namespace {
struct AlphabetCase {
  const char* alphabet;
  bool aminoAcids;
  int length;
};
}  // namespace

// A look-up finds a stored sequence exactly when one agrees with the row on every character, 'X'
// matching every state where it is the ambiguity code (amino acids), and only the same states
// otherwise; on the bit planes and on the state strings alike. Rows are stored in two steps, the
// later ones holding 'X' where no earlier one does.
TEST(ExistingRows, LookUpsFindTheSequencesAtDistanceZero) {
  for (const AlphabetCase& c : {AlphabetCase{"ARX", true, 6}, AlphabetCase{"ARNX", true, 10},
                                AlphabetCase{"ACGT", false, 5}, AlphabetCase{"ARXX", true, 8}}) {
    std::mt19937 rng(7);
    std::set<std::string> seen;
    std::vector<std::string> seqs;
    while (seqs.size() < 60) {
      std::string s;
      for (int k = 0; k < c.length; ++k) s += c.alphabet[rng() % std::strlen(c.alphabet)];
      // The first stored third holds no 'X' in its last column.
      if (seqs.size() < 20) s.back() = c.alphabet[0];
      if (seen.insert(s).second) seqs.push_back(s);
    }
    Trdf_DataSet d = MakeSet(seqs, 10, c.aminoAcids);
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const auto agree = [&](const std::string& a, const std::string& b) {
      for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k] && !(c.aminoAcids && (a[k] == 'X' || b[k] == 'X'))) return false;
      return true;
    };
    // Taxa 21..60 are not yet in the string index's data set.
    Trdf_DataSet first = d;
    for (std::size_t t = 20; t < first.Taxa.size(); ++t) first.Taxa[t].Active = false;
    TMJSequenceIndex index(first);
    std::vector<int> stored(20);
    std::iota(stored.begin(), stored.end(), 1);
    TMJExistingRows rows;
    rows.Reset(codes, stored);
    const auto check = [&](const char* stage) {
      for (int q = 1; q <= 60; ++q) {
        const std::string& s = seqs[static_cast<std::size_t>(q - 1)];
        bool expected = false;
        for (int p : stored) expected = expected || agree(s, seqs[static_cast<std::size_t>(p - 1)]);
        EXPECT_EQ(rows.Contains(codes, codes.Row(q)), expected) << c.alphabet << " " << stage << " " << s;
        EXPECT_EQ(index.Contains(s), expected) << c.alphabet << " " << stage << " " << s;
      }
    };
    check("first third");
    for (int p = 21; p <= 40; ++p) {
      rows.Insert(codes, p);
      index.Add(seqs[static_cast<std::size_t>(p - 1)]);
      stored.push_back(p);
    }
    check("two thirds");
    EXPECT_EQ(rows.Wild(), c.aminoAcids);
  }
}

// The candidate rows of triples hashed from their first sequence's sum and the words in which
// they differ from it hash as the whole rows do, on the free positions too; over one to three
// words a plane, one to five planes, 'X' held by some stored rows or none.
TEST(NearRowHash, CandidateRowsHashAsTheWholeRows) {
  for (const AlphabetCase& c :
       {AlphabetCase{"AC", false, 20}, AlphabetCase{"ACGT", false, 70}, AlphabetCase{"ARNX", true, 40},
        AlphabetCase{"ARNDCQEGX", true, 150}, AlphabetCase{"ARNDCQEGHILKMFPSTWYVX", true, 90}}) {
    const std::vector<std::string> seqs = RandomSequences(11, 40, c.length, c.alphabet);
    Trdf_DataSet d = MakeSet(seqs, 10, c.aminoAcids);
    TMJBitSequences codes;
    codes.Prepare(d, {});
    // Rows past the first 30 are not stored: their 'X' may lie where no stored row has one.
    std::vector<int> stored(30);
    std::iota(stored.begin(), stored.end(), 1);
    TMJExistingRows existing;
    existing.Reset(codes, stored);
    std::mt19937 rng(5);
    std::vector<uint64_t> buffer;
    TMJNearRowHash near;
    for (int t = 0; t < 300; ++t) {
      const int X = 1 + static_cast<int>(rng() % 40), Y = 1 + static_cast<int>(rng() % 40),
                Z = 1 + static_cast<int>(rng() % 40);
      near.Prepare(codes, X, existing);
      for (int k = 0; k < 3; ++k) {
        const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, X, Y, Z, k, buffer);
        ASSERT_EQ(near.Hash(row), TMJBitSequences::HashKey(row, codes.KeyWords()))
            << c.alphabet << " " << X << " " << Y << " " << Z << " " << k;
        if (existing.Wild()) {
          ASSERT_EQ(near.FreeHash(row), existing.FreeHash(codes, row))
              << c.alphabet << " " << X << " " << Y << " " << Z << " " << k;
        }
      }
    }
    EXPECT_EQ(existing.Wild(), c.aminoAcids);
  }
}

// Look-ups remember the stored row a row agreed with; when the stored rows change (fewer after a
// new start, then more), every answer is still the one a comparison with every stored row gives.
TEST(ExistingRows, LookUpsStayExactWhenTheStoredRowsChange) {
  const std::vector<std::string> seqs = WithMissing(RandomSequences(3, 80, 12, "ARN"), 4, 12, 4);
  Trdf_DataSet d = MakeSet(seqs, 10, true);
  TMJBitSequences codes;
  codes.Prepare(d, {});
  std::vector<uint64_t> buffer;
  std::vector<std::vector<uint64_t>> queries;
  for (int p = 1; p <= 80; ++p) queries.emplace_back(codes.Row(p), codes.Row(p) + codes.Stride());
  std::mt19937 rng(9);
  for (int t = 0; t < 400; ++t) {
    const int X = 1 + static_cast<int>(rng() % 80), Y = 1 + static_cast<int>(rng() % 80),
              Z = 1 + static_cast<int>(rng() % 80);
    const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, X, Y, Z, static_cast<int>(rng() % 3), buffer);
    queries.emplace_back(row, row + codes.Stride());
  }
  TMJExistingRows rows;
  std::vector<int> stored;
  int agreeing = 0;  // answers found only by a row that agrees without being equal
  const auto check = [&](const char* stage) {
    for (const std::vector<uint64_t>& q : queries) {
      bool expected = false, equal = false;
      for (int p : stored) {
        expected = expected || TMJExistingRows::Agree(codes, codes.Row(p), q.data());
        equal = equal || std::equal(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(codes.KeyWords()), codes.Row(p));
      }
      agreeing += expected && !equal;
      // Twice: the second look-up starts from the row remembered by the first.
      ASSERT_EQ(rows.Contains(codes, q.data()), expected) << stage;
      ASSERT_EQ(rows.Contains(codes, q.data()), expected) << stage;
    }
  };
  for (int p = 1; p <= 60; ++p) stored.push_back(p);
  rows.Reset(codes, stored);
  check("all");
  stored.clear();
  for (int p = 1; p <= 60; p += 3) stored.push_back(p);
  rows.Reset(codes, stored);
  check("a third");
  for (int p = 61; p <= 80; ++p) {
    rows.Insert(codes, p);
    stored.push_back(p);
  }
  check("a third and the rest");
  EXPECT_GT(agreeing, 0);
}

// A round repeats an earlier one only when the same median vectors stand in the same order.
TEST(RoundHistory, RepeatsOnlyAListRecordedBefore) {
  struct Step {
    std::vector<std::string> medians;
    bool repeats;
  };
  const std::vector<Step> steps = {
      {{}, false},           {{"AC"}, false},        {{"AC", "GT"}, false}, {{"AC"}, true},
      {{"GT", "AC"}, false}, {{"AC", "GT"}, true},   {{"AC", "GA"}, false}, {{}, true},
      {{"AC", "AC"}, false}, {{"AC", "GA"}, true},
  };
  TMJRoundHistory history;
  history.Clear();
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const auto& list = steps[k].medians;
    EXPECT_EQ(history.Repeats(static_cast<int>(list.size()),
                              [&](int i) -> const std::string& { return list[static_cast<std::size_t>(i)]; }),
              steps[k].repeats)
        << "step " << k;
  }
}

TEST(KeySet, InsertsOnceGrowsAndClears) {
  TMJKeySet set;
  EXPECT_FALSE(set.Contains(5));
  for (uint64_t k = 0; k < 3000; ++k) ASSERT_TRUE(set.Insert(k << 20));
  for (uint64_t k = 0; k < 3000; ++k) {
    ASSERT_TRUE(set.Contains(k << 20));
    ASSERT_FALSE(set.Insert(k << 20));
  }
  EXPECT_FALSE(set.Contains(1));
  set.Clear();
  EXPECT_FALSE(set.Contains(0));
  EXPECT_TRUE(set.Insert(0));
}

// Look-ups between inserts, across the batches in which inserts reach the table, its growth and
// clears: the set answers as an exact set does. Keys that share their low or high bits, and keys
// met again after a clear, are where a filter or a waiting list could answer wrongly.
TEST(KeySet, AnswersAsAnExactSetThroughBatchesGrowthAndClears) {
  std::mt19937_64 rng(7);
  TMJKeySet set;
  std::set<uint64_t> exact;
  const auto draw = [&](int kind) -> uint64_t {
    switch (kind) {
      case 0: return rng() % 5000;                        // small keys, often met again
      case 1: return (rng() % 4000) << 40 | 12345;        // one low part
      default: return rng();
    }
  };
  for (int step = 0; step < 200000; ++step) {
    const uint64_t key = draw(static_cast<int>(rng() % 3));
    switch (rng() % 8) {
      case 0: case 1: case 2:
        ASSERT_EQ(set.Contains(key), exact.count(key) == 1) << "step " << step;
        break;
      default:
        ASSERT_EQ(set.Insert(key), exact.insert(key).second) << "step " << step;
    }
    ASSERT_EQ(set.Size(), exact.size());
    if (step % 60000 == 59999) {
      set.Clear();
      exact.clear();
    }
  }
  for (uint64_t key : exact) ASSERT_TRUE(set.Contains(key));
}

// After removals and appends the kept keys are those a fresh scan of the sequences left gives.
TEST(PairKeys, RemoveAndAppendMatchAFreshBuild) {
  std::mt19937 rng(3);
  // Points on a line: distance |x_i - x_j|; positions numbered as in the calculation.
  std::vector<int> x = {0};  // unused position 0
  std::vector<uint8_t> flags = {0};
  for (int p = 1; p <= 60; ++p) {
    x.push_back(static_cast<int>(rng() % 200));
    flags.push_back(static_cast<uint8_t>(1 + rng() % 3));
  }
  const auto distance = [&](int i, int j) { return std::abs(x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(j)]); };
  TMJPairKeys kept;
  kept.Build(60, flags, 50, distance, [] {});
  const std::vector<int> removed = {1, 7, 30, 60};
  kept.Remove(removed);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    x.erase(x.begin() + *it);
    flags.erase(flags.begin() + *it);
  }
  std::vector<uint8_t> added;
  for (int k = 0; k < 15; ++k) {
    x.push_back(static_cast<int>(rng() % 200));
    added.push_back(static_cast<uint8_t>(1 + rng() % 3));
  }
  flags.insert(flags.end(), added.begin(), added.end());
  kept.Append(added, distance);
  TMJPairKeys fresh;
  const int n = static_cast<int>(x.size()) - 1;
  fresh.Build(n, flags, 50, distance, [] {});
  EXPECT_EQ(kept.Count(), n);
  EXPECT_EQ(kept.Flags(), fresh.Flags());
  EXPECT_EQ(kept.Keys(), fresh.Keys());
  EXPECT_TRUE(std::is_sorted(kept.Keys().begin(), kept.Keys().end()));
}

namespace {
// Largest link of the best path between every two points (the minimax distance), from the
// complete graph: what every minimum spanning tree's paths must give.
std::vector<std::vector<int>> Minimax(const std::vector<std::vector<int>>& d,
                                      const std::vector<uint8_t>& on) {
  const std::size_t n = d.size();
  std::vector<std::vector<int>> m(n, std::vector<int>(n, INT_MAX));
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = 1; j < n; ++j)
      if (on[i] && on[j]) m[i][j] = i == j ? 0 : d[i][j];
  for (std::size_t k = 1; k < n; ++k)
    if (on[k])
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 1; j < n; ++j)
          if (on[i] && on[j]) m[i][j] = std::min(m[i][j], std::max(m[i][k], m[k][j]));
  return m;
}

void ExpectPathsAreMinimax(TMJSpanningTree& tree, const std::vector<std::vector<int>>& d,
                           const std::vector<uint8_t>& on, const char* stage) {
  const auto m = Minimax(d, on);
  tree.PrepareQueries();
  std::vector<int> widest;
  int links = 0;
  for (const auto& e : tree.Edges()) {
    ASSERT_EQ(e.w, d[static_cast<std::size_t>(e.a)][static_cast<std::size_t>(e.b)]) << stage;
    ++links;
  }
  EXPECT_EQ(links, std::count(on.begin() + 1, on.end(), uint8_t{1}) - 1) << stage;
  // The pieces per link length answer "is the path's largest link below t" the same way.
  const bool levels = tree.PrepareLevels(64);
  EXPECT_TRUE(levels) << stage;
  for (int i = 1; i <= tree.Count(); ++i) {
    if (!on[static_cast<std::size_t>(i)]) continue;
    tree.Widest(i, widest);
    for (int j = 1; levels && j <= tree.Count(); ++j) {
      if (!on[static_cast<std::size_t>(j)] || j == i) continue;
      const int want = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      for (const int t : {want - 1, want, want + 1, 0, 1000})
        ASSERT_EQ(tree.Below(i, j, t), want < t) << stage << " " << i << " " << j << " t " << t;
    }
    for (int j = 1; j <= tree.Count(); ++j) {
      if (!on[static_cast<std::size_t>(j)] || j == i) continue;
      const int want = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      ASSERT_EQ(widest[static_cast<std::size_t>(j)], want) << stage << " " << i << " " << j;
      ASSERT_EQ(tree.Largest(i, j), want) << stage << " " << i << " " << j;
    }
  }
}
}  // namespace

// Sequences appended one by one keep the tree minimal: its paths' largest links are the minimax
// distances of the complete graph (many equal lengths, so ties are everywhere). Removing leaves
// keeps one piece with the same paths; removing inner vertices leaves pieces.
TEST(SpanningTree, AppendedVerticesKeepPathsMinimaxAndRemovalsCutPieces) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    const int n = 40;
    // Points of a small grid with city-block distances: lengths repeat often.
    std::vector<std::pair<int, int>> at(static_cast<std::size_t>(n) + 1);
    for (int p = 1; p <= n; ++p) at[static_cast<std::size_t>(p)] = {static_cast<int>(rng() % 6), static_cast<int>(rng() % 6)};
    const auto distanceOf = [&](const std::vector<std::pair<int, int>>& pts) {
      std::vector<std::vector<int>> d(pts.size(), std::vector<int>(pts.size(), 0));
      for (std::size_t i = 1; i < pts.size(); ++i)
        for (std::size_t j = 1; j < pts.size(); ++j)
          d[i][j] = 10 * (std::abs(pts[i].first - pts[j].first) + std::abs(pts[i].second - pts[j].second)) + 1;
      return d;
    };
    const auto d = distanceOf(at);
    TMJSpanningTree tree;
    tree.Set(1, {0, 1}, {});
    for (int u = 2; u <= n; ++u)
      tree.Append([&](int a, int b) { return d[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; });
    ASSERT_EQ(tree.Count(), n);
    std::vector<uint8_t> on(static_cast<std::size_t>(n) + 1, 1);
    on[0] = 0;
    ExpectPathsAreMinimax(tree, d, on, "appended");
    // More different link lengths than asked for: refused (the caller walks the tree instead).
    EXPECT_FALSE(tree.PrepareLevels(2));

    // Leaves go: one piece, and its paths stay minimax over the rest.
    std::vector<int> degree(static_cast<std::size_t>(n) + 1, 0);
    for (const auto& e : tree.Edges()) {
      ++degree[static_cast<std::size_t>(e.a)];
      ++degree[static_cast<std::size_t>(e.b)];
    }
    std::vector<int> leaves, inner;
    for (int p = 1; p <= n; ++p) (degree[static_cast<std::size_t>(p)] == 1 ? leaves : inner).push_back(p);
    ASSERT_GE(leaves.size(), 2u);
    const std::vector<int> removed = {leaves[0], leaves[1]};
    tree.Remove(removed);
    std::vector<std::pair<int, int>> rest;
    rest.push_back({0, 0});
    for (int p = 1; p <= n; ++p)
      if (p != removed[0] && p != removed[1]) rest.push_back(at[static_cast<std::size_t>(p)]);
    std::vector<int> piece;
    EXPECT_EQ(tree.Pieces(piece), 1);
    std::vector<uint8_t> onRest(rest.size(), 1);
    onRest[0] = 0;
    ExpectPathsAreMinimax(tree, distanceOf(rest), onRest, "leaves removed");

    // An inner vertex of degree k leaves k pieces.
    std::vector<int> deg(static_cast<std::size_t>(tree.Count()) + 1, 0);
    for (const auto& e : tree.Edges()) {
      ++deg[static_cast<std::size_t>(e.a)];
      ++deg[static_cast<std::size_t>(e.b)];
    }
    const auto v = static_cast<int>(std::max_element(deg.begin(), deg.end()) - deg.begin());
    ASSERT_GE(deg[static_cast<std::size_t>(v)], 2);
    tree.Remove({v});
    EXPECT_EQ(tree.Pieces(piece), deg[static_cast<std::size_t>(v)]);
    EXPECT_EQ(tree.Edges().size(), static_cast<std::size_t>(tree.Count() - deg[static_cast<std::size_t>(v)]));
  }
}

// A sequence is taken in on the tree of the pieces of the shortest links unless it lies nearer
// to some sequence than the shortest link (then the whole tree is walked). Both ways, and any mix,
// keep every path minimax after each append: points on a line first spread out (long links),
// then filled in between (nearer than the shortest link so far), then clustered (many equal
// shortest links joining pieces), with removals between appends.
TEST(SpanningTree, AppendsByPiecesAndByWalkKeepPathsMinimax) {
  struct Layout {
    const char* name;
    std::vector<int> points;  // positions on a line; distance 10 per unit
  };
  const std::vector<Layout> layouts = {
      {"spread then filled", {0, 8, 16, 24, 4, 12, 20, 2, 6, 10, 14, 18, 22, 1, 3, 5, 7, 9}},
      {"clusters joined", {0, 1, 2, 10, 11, 12, 20, 21, 5, 15, 6, 16, 3, 13, 4, 14}},
      {"equal points", {0, 0, 3, 3, 6, 1, 2, 4, 5, 6, 0}},
  };
  for (const Layout& l : layouts) {
    std::vector<int> at{0};  // the points of positions 1..Count()
    const auto distances = [&] {
      std::vector<std::vector<int>> d(at.size(), std::vector<int>(at.size(), 0));
      for (std::size_t i = 1; i < at.size(); ++i)
        for (std::size_t j = 1; j < at.size(); ++j) d[i][j] = 10 * std::abs(at[i] - at[j]);
      return d;
    };
    TMJSpanningTree tree;
    at.push_back(l.points[0]);
    tree.Set(1, {0, 1}, {});
    for (std::size_t k = 1; k < l.points.size(); ++k) {
      at.push_back(l.points[k]);
      const auto d = distances();
      tree.Append([&](int a, int b) { return d[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; });
      std::vector<uint8_t> on(at.size(), 1);
      on[0] = 0;
      ExpectPathsAreMinimax(tree, d, on, l.name);
      ASSERT_EQ(tree.Edges().size(), at.size() - 2) << l.name;
      // Halfway a leaf goes: the appends after it start from the tree as it is left.
      if (k == l.points.size() / 2) {
        std::vector<int> degree(at.size(), 0);
        for (const auto& e : tree.Edges()) {
          ++degree[static_cast<std::size_t>(e.a)];
          ++degree[static_cast<std::size_t>(e.b)];
        }
        const auto leaf = static_cast<int>(std::find(degree.begin() + 1, degree.end(), 1) - degree.begin());
        ASSERT_LT(static_cast<std::size_t>(leaf), at.size());
        tree.Remove({leaf});
        at.erase(at.begin() + leaf);
        std::vector<int> piece;
        ASSERT_EQ(tree.Pieces(piece), 1) << l.name;
      }
    }
  }
}

namespace {
// The pairs of sequences 1..n within `reach` as links, in (i, j) order by j.
TMJLinkList LinksWithin(const TMJBitSequences& codes, int n, int reach) {
  TMJLinkList links;
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i)
      if (codes.Distance(i, j) <= reach) links.push_back({i, j, 1});
  return links;
}

std::vector<std::tuple<int, int, int, int, int>> CandidateList(const TMJPlaneCandidates& p) {
  std::vector<std::tuple<int, int, int, int, int>> out;
  for (const TMJPlaneCandidate& c : p.Candidates()) out.emplace_back(c.X, c.Y, c.Z, c.k, c.cost);
  return out;
}

// Runs the remembering search `kept` and a fresh one on the same links among sequences
// 1..count; expects the same candidates and best, and returns the running best.
TMJRunningBest RunKeptAndFresh(TMJPlaneCandidates& kept, const TMJBitSequences& codes,
                               const TMJLinkList& links, int count,
                               const TMJCandidateSettings& settings, const std::string& stage) {
  std::vector<int> positions(static_cast<std::size_t>(count));
  std::iota(positions.begin(), positions.end(), 1);
  TMJExistingRows existing;
  existing.Reset(codes, positions);
  TMJRunningBest runKept = TMJRunningBest::Start(settings.criterion);
  TMJRunningBest runFresh = runKept;
  kept.Run(codes, nullptr, links, count, settings, existing, runKept);
  // The fresh search looks at every triple, those of disjoint differences too.
  TMJPlaneCandidates fresh;
  fresh.PassOverDisjoint(false);
  fresh.UseLinkDifferences(false);
  fresh.Run(codes, nullptr, links, count, settings, existing, runFresh);
  EXPECT_EQ(CandidateList(kept), CandidateList(fresh)) << stage;
  EXPECT_EQ(runKept.best, runFresh.best) << stage;
  return runKept;
}

// Appends candidate c as a median vector to the data set and its codes, as a round does.
void AppendMedian(Trdf_DataSet& d, TMJBitSequences& codes, const TMJPlaneCandidate& c) {
  const std::vector<uint8_t> characterActive(d.Characters.size(), 1);
  std::array<std::string, 3> states;
  MedianStates(d.Taxon(c.X).States, d.Taxon(c.Y).States, d.Taxon(c.Z).States, characterActive,
               c.k > 0, states);
  d.Taxa.push_back(d.Taxa.front());
  d.Taxa.back().States = states[static_cast<std::size_t>(c.k)];
  codes.Append(d.Taxa.back().States);
}

// Runs searches a and b on the same links and rows; expects the same candidates and best, and
// returns a's best.
TMJRunningBest RunBoth(TMJPlaneCandidates& a, TMJPlaneCandidates& b, const TMJBitSequences& codes,
                       const TMJLinkList& links, int count, const TMJCandidateSettings& settings,
                       const TMJExistingRows& existing, const std::string& stage) {
  TMJRunningBest bestA = TMJRunningBest::Start(settings.criterion);
  TMJRunningBest bestB = bestA;
  a.Run(codes, nullptr, links, count, settings, existing, bestA);
  b.Run(codes, nullptr, links, count, settings, existing, bestB);
  EXPECT_EQ(CandidateList(a), CandidateList(b)) << stage;
  EXPECT_EQ(bestA.best, bestB.best) << stage;
  return bestA;
}

// The rows of sequences 1..count but every `absentEvery`-th (none left out for 0).
TMJExistingRows ExistingRowsWithout(const TMJBitSequences& codes, int count, int absentEvery) {
  std::vector<int> positions;
  for (int p = 1; p <= count; ++p)
    if (absentEvery == 0 || p % absentEvery != 0) positions.push_back(p);
  TMJExistingRows existing;
  existing.Reset(codes, positions);
  return existing;
}

// Appends up to `most` of the run's selected candidates that are new, as a round does (to the
// data set, its codes and the existing rows); returns the sequences' count after.
int AppendSelectedNew(Trdf_DataSet& d, TMJBitSequences& codes, TMJExistingRows& existing,
                      int count, const TMJPlaneCandidates& run,
                      const TMJCandidateSettings& settings, const TMJRunningBest& best, int most) {
  std::vector<uint64_t> buffer;
  int added = 0;
  for (const TMJPlaneCandidate& c : run.Candidates()) {
    if (added == most) break;
    if (!TMJCandidateGenerator::Selected(settings, c.cost, c.saving, c.longest, best)) continue;
    const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, c.X, c.Y, c.Z, c.k, buffer);
    if (existing.Contains(codes, row)) continue;
    AppendMedian(d, codes, c);
    existing.Insert(codes, ++count);
    ++added;
  }
  return count;
}
}  // namespace

// The candidate search that remembers idle sequences from run to run gives what a fresh search
// gives: over rounds with the same links in which median vectors are appended (more and more
// triples find their candidates existing, so more sequences are passed over), and after
// sequences were removed (ForgetIdle), when candidates that existed are missing again.
// The search asks the kept triples only for triples with a new candidate; that rests on a
// triple's candidates not depending on the order of Y and Z (which share one key), and on the
// one candidate of a triple whose sides add up being the sequence in the middle.
TEST(PlaneCandidates, CandidatesOfATripleDoNotDependOnTheOrderOfYAndZ) {
  for (const char* alphabet : {"01", "ACGT", "ACGT-"}) {
    const Trdf_DataSet d = MakeSet(Genealogy(41, 30, 90, 70, alphabet));
    TMJBitSequences codes;
    codes.Prepare(d, {});
    ASSERT_FALSE(codes.AnySlow()) << alphabet;  // the sides are plain distances
    const int n = d.TaxaCount();
    const std::size_t words = codes.KeyWords();
    std::vector<uint64_t> buffer;
    const auto candidates = [&](int x, int y, int z) {
      std::vector<std::vector<uint64_t>> rows;
      for (int k = 0; k < 3; ++k) {
        const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, x, y, z, k, buffer);
        rows.emplace_back(row, row + words);
      }
      std::sort(rows.begin() + 1, rows.end());
      return rows;
    };
    int middles = 0;
    for (int x = 1; x <= n; ++x)
      for (int y = 1; y <= n; y += 3)
        for (int z = y + 1; z <= n; z += 2) {
          const auto yz = candidates(x, y, z);
          ASSERT_EQ(yz, candidates(x, z, y)) << alphabet << " " << x << " " << y << " " << z;
          const int dxy = codes.Distance(x, y), dxz = codes.Distance(x, z), dyz = codes.Distance(y, z);
          for (const auto& [sum, side, middle] :
               {std::tuple{dxy + dxz, dyz, x}, {dxy + dyz, dxz, y}, {dxz + dyz, dxy, z}}) {
            if (sum != side) continue;
            ++middles;
            ASSERT_TRUE(std::equal(yz[0].begin(), yz[0].end(), codes.Row(middle)))
                << alphabet << " " << x << " " << y << " " << z;
          }
        }
    EXPECT_GT(middles, 0);
  }
}

TEST(PlaneCandidates, RememberedIdleSequencesGiveWhatAFreshSearchGives) {
  for (const bool binary : {false, true}) {
    Trdf_DataSet d = MakeSet(Genealogy(binary ? 31 : 32, 30, 30, 10, binary ? "01" : "ACGT"));
    const int n0 = d.TaxaCount();
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const TMJLinkList links = LinksWithin(codes, n0, 20);
    const TMJCandidateSettings settings{10, 10, binary, TMJCriterion::ConnectionCost};
    TMJPlaneCandidates kept;
    const auto compare = [&](int upTo, const char* stage) {
      return RunKeptAndFresh(kept, codes, links, upTo, settings,
                             std::string(stage) + " binary " + (binary ? "1" : "0"));
    };
    int count = n0;
    for (int round = 0; round < 6; ++round) {
      const TMJRunningBest running = compare(count, "appended");
      // Append the selected candidates that are new, as a round does.
      TMJRowSet rows;
      for (int p = 1; p <= count; ++p) rows.Insert(codes.Hash(p), p);
      std::vector<uint64_t> buffer;
      const auto candidates = kept.Candidates();
      for (const TMJPlaneCandidate& c : candidates) {
        if (!TMJCandidateGenerator::Selected(settings, c.cost, c.saving, c.longest, running)) continue;
        const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, c.X, c.Y, c.Z, c.k, buffer);
        if (rows.Find(TMJBitSequences::HashKey(row, codes.KeyWords()),
                      [&](int32_t p) { return TMJPlaneCandidates::SameKey(codes, codes.Row(p), row); }) >= 0)
          continue;
        AppendMedian(d, codes, c);
        ++count;
        rows.Insert(codes.Hash(count), count);
      }
    }
    ASSERT_GT(count, n0) << "the rounds should append median vectors";
    // The appended sequences go again: their triples' candidates are missing once more.
    kept.ForgetIdle();
    compare(n0, "removed");
  }
}

// In the round that reaches the limit of sequences the walk ends once the candidates the
// selection adds outnumber the room, but only where the running best is already the least cost a
// new candidate can have: the list is then a prefix of the whole walk's, and the selection over it
// adds the same rows and meets the limit at the same one. With room for all, or a best above that
// least cost, the walk goes to its end.
TEST(PlaneCandidates, AWalkEndedAtTheRoomAddsWhatTheWholeWalkAdds) {
  struct RoomCase {
    const char* name;
    std::vector<std::string> seqs;
    bool aminoAcids, binary;
  };
  const std::vector<RoomCase> cases{
      {"binary", Genealogy(31, 30, 30, 10, "01"), false, true},
      {"nucleotides", Genealogy(32, 30, 30, 10, "ACGT"), false, false},
      {"amino acids with X", WithMissing(Genealogy(33, 60, 30, 12, "ARND"), 5, 12, 15), true, false},
      // Its best lies above the least cost a new candidate can have.
      {"amino acids, best above", WithMissing(Genealogy(35, 60, 30, 10, "ARND"), 5, 10, 12), true,
       false}};
  int atFloor = 0, aboveFloor = 0;
  for (const RoomCase& rc : cases) {
    const Trdf_DataSet d = MakeSet(rc.seqs, 10, rc.aminoAcids);
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const int n = d.TaxaCount();
    const TMJLinkList links = LinksWithin(codes, n, rc.binary ? 20 : 40);
    const TMJCandidateSettings settings{10, 10, rc.binary, TMJCriterion::ConnectionCost};
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 1);
    TMJExistingRows existing;
    existing.Reset(codes, positions);
    // The rows the selection adds, in list order, and the one past `room` that meets the limit.
    const auto select = [&](const TMJPlaneCandidates& p, const TMJRunningBest& running, int room) {
      TMJBitSequences added;
      added.EmptyLike(codes);
      TMJExistingRows addedRows;
      addedRows.Reset(added, {});
      std::vector<std::vector<uint64_t>> out;
      std::vector<uint64_t> buffer;
      for (const TMJPlaneCandidate& c : p.Candidates()) {
        if (!TMJCandidateGenerator::Selected(settings, c.cost, c.saving, c.longest, running)) continue;
        const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, c.X, c.Y, c.Z, c.k, buffer);
        if (addedRows.Contains(added, row)) continue;
        out.emplace_back(row, row + codes.Stride());
        if (static_cast<int>(out.size()) > room) break;
        added.AppendRow(row);
        addedRows.Insert(added, added.Count());
      }
      return out;
    };
    TMJPlaneCandidates whole;
    TMJRunningBest wholeBest = TMJRunningBest::Start(settings.criterion);
    whole.Run(codes, nullptr, links, n, settings, existing, wholeBest);
    const bool floorMet = wholeBest.best == 3 * settings.minimumWeight;
    ++(floorMet ? atFloor : aboveFloor);
    const auto full = CandidateList(whole);
    const auto distinct = static_cast<int>(select(whole, wholeBest, INT_MAX).size());
    ASSERT_GT(distinct, 2) << rc.name;
    for (const int room : {0, 1, distinct / 2, distinct - 1, distinct, distinct + 3}) {
      TMJPlaneCandidates ended;
      ended.SetRoom(room);
      TMJRunningBest best = TMJRunningBest::Start(settings.criterion);
      ended.Run(codes, nullptr, links, n, settings, existing, best);
      const std::string stage = std::string(rc.name) + " room " + std::to_string(room);
      EXPECT_EQ(ended.StoppedAtRoom(), floorMet && room < distinct) << stage;
      EXPECT_EQ(best.best, wholeBest.best) << stage;
      const auto list = CandidateList(ended);
      ASSERT_LE(list.size(), full.size()) << stage;
      EXPECT_TRUE(std::equal(list.begin(), list.end(), full.begin())) << stage;
      EXPECT_EQ(select(ended, best, room), select(whole, wholeBest, room)) << stage;
    }
  }
  EXPECT_GT(atFloor, 0);
  EXPECT_GT(aboveFloor, 0);
}

// Links in any order, with repeats and links whose ends are both ends of another (as the square
// option makes them): the search on the planes, remembering a run over a part of them and then
// a run over all, gives the triples, costs and order of the search on the states.
TEST(PlaneCandidates, LinksInAnyOrderWithRepeatsGiveTheCandidatesOfTheStateSearch) {
  for (const bool binary : {false, true})
    for (const TMJCriterion criterion : {TMJCriterion::ConnectionCost, TMJCriterion::GreedyFHP}) {
      const Trdf_DataSet d = MakeSet(Genealogy(binary ? 51 : 52, 24, 30, 10, binary ? "01" : "ACGT"));
      const int n = d.TaxaCount();
      TMJBitSequences codes;
      codes.Prepare(d, {});
      const TMJLinkList near = LinksWithin(codes, n, 20);
      ASSERT_GT(near.size(), 12u);
      // Three sorted runs and a tail: the pairs in reverse thirds, then repeats of some links.
      TMJLinkList links;
      const std::size_t third = near.size() / 3;
      links.insert(links.end(), near.begin() + 2 * static_cast<std::ptrdiff_t>(third), near.end());
      links.insert(links.end(), near.begin() + static_cast<std::ptrdiff_t>(third),
                   near.begin() + 2 * static_cast<std::ptrdiff_t>(third));
      links.insert(links.end(), near.begin(), near.begin() + static_cast<std::ptrdiff_t>(third));
      for (std::size_t k = 0; k < near.size(); k += 5) links.push_back(near[k]);
      int mw = INT_MAX;
      for (const auto& c : d.Characters) mw = std::min(mw, c.Weight);
      const TMJCandidateSettings settings{10, mw, binary, criterion};
      const TMJSequenceIndex index(d);
      TMJCandidateGenerator generator(
          d, settings, [&](int a, int b) { return d.WeightedDistance(a, b, false); }, index);
      TMJRunningBest stateBest = TMJRunningBest::Start(criterion);
      std::vector<combinationtype> states;
      generator.GenerateMedianCandidates(links, stateBest, states);
      std::vector<std::tuple<int, int, int, int>> expected;
      for (const combinationtype& c : states) expected.emplace_back(c.X, c.Y, c.Z, c.cost);
      std::vector<int> positions(static_cast<std::size_t>(n));
      std::iota(positions.begin(), positions.end(), 1);
      TMJExistingRows existing;
      existing.Reset(codes, positions);
      // The remembering search first sees a part of the links, so that the second run has new
      // links among old ones.
      TMJPlaneCandidates planes;
      TMJRunningBest partBest = TMJRunningBest::Start(criterion);
      planes.Run(codes, nullptr, TMJLinkList(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(third)),
                 n, settings, existing, partBest);
      for (int run = 0; run < 2; ++run) {
        TMJRunningBest best = TMJRunningBest::Start(criterion);
        planes.Run(codes, nullptr, links, n, settings, existing, best);
        std::vector<std::tuple<int, int, int, int>> found;
        for (const TMJPlaneCandidate& c : planes.Candidates()) found.emplace_back(c.X, c.Y, c.Z, c.cost);
        EXPECT_EQ(found, expected) << "binary " << binary << " run " << run;
        EXPECT_EQ(best.best, stateBest.best) << "binary " << binary << " run " << run;
      }
      EXPECT_FALSE(expected.empty()) << "binary " << binary;
    }
}

// What the search remembers per link and end follows links that come and go: each run's links are
// those within a reach among the sequences so far, some dropped at random (links that a new median
// vector blocks), some listed twice (squared links), in a random order; every run gives what a
// fresh search gives, on binary, nucleotide and amino-acid data ('X' included), with the running
// best rising and falling between runs. With weights whose greatest common divisor is 1 and a
// wide epsilon the threshold and the triple costs lie on both sides of the largest value a
// remembered bound holds: those above it must claim less, never more.
TEST(PlaneCandidates, RememberedLinkValuesFollowLinksThatComeAndGo) {
  struct Kind {
    const char* name;
    Trdf_DataSet data;
    bool binary;
    int weight = 10;  // the smallest of the characters' weights
    int epsilon = 10;
    int reach = 30;  // of the links
  };
  const std::vector<Kind> kinds = {
      {"binary", MakeSet(Genealogy(51, 24, 30, 12, "01")), true},
      {"nucleotides", MakeSet(Genealogy(52, 24, 30, 10, "ACGT")), false},
      {"amino acids with X",
       MakeSet(WithMissing(Genealogy(53, 20, 16, 10, "ACDEFGHIKLMNPQRSTVWY"), 53, 10, 12), 10, true),
       false},
      {"nucleotides weighing 100 and 101",
       WithWeights(MakeSet(Genealogy(54, 24, 30, 10, "ACGT")), {100, 101}), false, 100, 400, 303},
  };
  int bestChanges = 0;
  for (unsigned seed = 1; seed <= 4; ++seed)
  for (Kind kind : kinds) {
    Trdf_DataSet& d = kind.data;
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const TMJCandidateSettings settings{kind.epsilon, kind.weight, kind.binary, TMJCriterion::ConnectionCost};
    std::mt19937 rng(seed);
    TMJPlaneCandidates kept;
    int count = d.TaxaCount();
    int twinsSeen = 0, lastBest = -1;
    for (int round = 0; round < 16; ++round) {
      TMJLinkList links;
      for (int j = 2; j <= count; ++j)
        for (int i = 1; i < j; ++i)
          if (codes.Distance(i, j) <= kind.reach && rng() % 5 != 0) links.push_back({i, j, 1});
      std::shuffle(links.begin(), links.end(), rng);
      if (round % 3 == 2 && !links.empty())
        for (int t = 0; t < 3; ++t) {
          links.push_back(links[rng() % links.size()]);
          ++twinsSeen;
        }
      const TMJRunningBest runKept =
          RunKeptAndFresh(kept, codes, links, count, settings,
                          std::string(kind.name) + " seed " + std::to_string(seed) + " round " +
                              std::to_string(round));
      if (::testing::Test::HasFailure()) return;
      if (lastBest >= 0 && runKept.best != lastBest) ++bestChanges;
      lastBest = runKept.best;
      // Append a few of the selected candidates that are new, as a round does (not all, so that
      // some triples keep a new candidate into the next run).
      std::vector<int> positions(static_cast<std::size_t>(count));
      std::iota(positions.begin(), positions.end(), 1);
      TMJExistingRows existing;
      existing.Reset(codes, positions);
      std::vector<uint64_t> buffer;
      int added = 0;
      for (const TMJPlaneCandidate& c : kept.Candidates()) {
        if (!TMJCandidateGenerator::Selected(settings, c.cost, c.saving, c.longest, runKept)) continue;
        const uint64_t* row = TMJPlaneCandidates::BuildRow(codes, c.X, c.Y, c.Z, c.k, buffer);
        if (existing.Contains(codes, row) || rng() % 2 == 0) continue;
        AppendMedian(d, codes, c);
        ++count;
        existing.Insert(codes, count);
        if (++added == 4) break;
      }
    }
    EXPECT_GT(count, 30) << kind.name << ": the runs should append median vectors";
    EXPECT_GT(twinsSeen, 0);
  }
  EXPECT_GT(bestChanges, 0) << "the running best should move between runs";
}

// A triple whose shared sequence differs from its two neighbours at disjoint characters has that
// sequence as its one candidate, so the search passes over it unseen where the sequence exists.
// Over rounds that append median vectors, the search doing so gives the candidates and the best
// of the search looking at every triple: on binary and nucleotide data, on amino acids where 'X'
// (which matches every state in a distance, but is a state of its own in a candidate) is common,
// and with some sequences not among the existing ones (a triple centred there is looked at), by
// the connection cost and by the greedy criterion.
TEST(PlaneCandidates, TriplesOfDisjointDifferencesAreOnlyPassedOverWhereTheyDoNothing) {
  struct Kind {
    const char* name;
    Trdf_DataSet data;
    bool binary;
    int absentEvery;  // every such position is left out of the existing rows (0: none)
  };
  const std::vector<Kind> kinds = {
      {"binary", MakeSet(Genealogy(61, 24, 30, 12, "01")), true, 0},
      {"nucleotides", MakeSet(Genealogy(62, 24, 30, 10, "ACGT")), false, 0},
      {"amino acids with X",
       MakeSet(WithMissing(Genealogy(63, 22, 16, 10, "ACDEFGHIKLMNPQRSTVWY"), 63, 10, 4), 10, true),
       false, 0},
      {"amino acids with X, some sequences absent",
       MakeSet(WithMissing(Genealogy(64, 22, 16, 10, "ACDEFGHIKLMNPQRSTVWY"), 64, 10, 5), 10, true),
       false, 3},
  };
  for (const TMJCriterion criterion : {TMJCriterion::ConnectionCost, TMJCriterion::GreedyFHP})
  for (Kind kind : kinds) {
    Trdf_DataSet& d = kind.data;
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const TMJCandidateSettings settings{10, 10, kind.binary, criterion};
    TMJPlaneCandidates passing;
    const int n0 = d.TaxaCount();
    int count = n0;
    int64_t passed = 0;
    for (int round = 0; round < 8; ++round) {
      const std::string stage = std::string(kind.name) + " criterion " +
                                std::to_string(static_cast<int>(criterion)) + " round " +
                                std::to_string(round);
      const TMJLinkList links = LinksWithin(codes, count, 30);
      TMJExistingRows existing = ExistingRowsWithout(codes, count, kind.absentEvery);
      TMJPlaneCandidates plain;
      plain.PassOverDisjoint(false);
      plain.UseLinkDifferences(false);
      const TMJRunningBest bestPassing = RunBoth(passing, plain, codes, links, count, settings, existing, stage);
      if (::testing::Test::HasFailure()) return;
      EXPECT_EQ(plain.DisjointPassed(), 0) << stage;
      passed += passing.DisjointPassed();
      count = AppendSelectedNew(d, codes, existing, count, passing, settings, bestPassing, 6);
    }
    EXPECT_GT(count, n0 + 10) << kind.name << ": the rounds should append median vectors";
    EXPECT_GT(passed, 0) << kind.name << ": the fixture should hold triples of disjoint differences";
  }
}

// Triples of two links that differ at one or two characters are read from those characters, and
// their candidates looked up first among the shared sequence's neighbours one character away. Over
// rounds that append median vectors, that search gives the candidates and the best of the search
// on the rows, with characters of different weights (weight 0 among them, which tells rows apart
// at no distance), with 'X' (a state in the cost and the candidates, matching every state in a
// distance), with sequences left out of the existing rows, and by both criteria.
TEST(PlaneCandidates, LinkDifferencesGiveWhatTheRowsGive) {
  struct Kind {
    const char* name;
    Trdf_DataSet data;
    bool binary;
    int absentEvery;
  };
  const auto weighted = [](Trdf_DataSet d) {
    const int weights[] = {10, 20, 0, 10, 30, 10, 5};
    for (std::size_t c = 0; c < d.Characters.size(); ++c) {
      d.Characters[c].Weight = weights[c % 7];
      d.Characters[c].Active = true;
    }
    return d;
  };
  const std::vector<Kind> kinds = {
      {"binary", MakeSet(Genealogy(71, 24, 30, 12, "01")), true, 0},
      {"nucleotides, weights 0 to 30", weighted(MakeSet(Genealogy(72, 26, 30, 10, "ACGT"))), false, 0},
      {"amino acids with X",
       MakeSet(WithMissing(Genealogy(73, 24, 16, 10, "ACDEFGHIKLMNPQRSTVWY"), 73, 10, 4), 10, true),
       false, 0},
      {"amino acids with X, weights 0 to 30, some sequences absent",
       weighted(MakeSet(WithMissing(Genealogy(74, 24, 16, 10, "ACDEFGHIKLMNPQRSTVWY"), 74, 10, 5), 10, true)),
       false, 4},
  };
  for (const TMJCriterion criterion : {TMJCriterion::ConnectionCost, TMJCriterion::GreedyFHP})
  for (Kind kind : kinds) {
    Trdf_DataSet& d = kind.data;
    TMJBitSequences codes;
    codes.Prepare(d, {});
    const int mw = [&] {
      int w = 999;
      for (const Trdf_Character& ch : d.Characters)
        if (ch.Weight > 0) w = std::min(w, ch.Weight);
      return w;
    }();
    const TMJCandidateSettings settings{10, mw, kind.binary, criterion};
    // Both searches remember their runs, so the differences also meet links old and new.
    TMJPlaneCandidates near, rows;
    rows.UseLinkDifferences(false);
    const int n0 = d.TaxaCount();
    int count = n0;
    int64_t found = 0;
    for (int round = 0; round < 8; ++round) {
      const std::string stage = std::string(kind.name) + " criterion " +
                                std::to_string(static_cast<int>(criterion)) + " round " +
                                std::to_string(round);
      const TMJLinkList links = LinksWithin(codes, count, 40);
      TMJExistingRows existing = ExistingRowsWithout(codes, count, kind.absentEvery);
      const TMJRunningBest bestNear = RunBoth(near, rows, codes, links, count, settings, existing, stage);
      if (::testing::Test::HasFailure()) return;
      ASSERT_EQ(near.DisjointPassed(), rows.DisjointPassed()) << stage;
      EXPECT_EQ(rows.FoundNearby(), 0) << stage;
      found += near.FoundNearby();
      count = AppendSelectedNew(d, codes, existing, count, near, settings, bestNear, 6);
    }
    EXPECT_GT(count, n0 + 10) << kind.name << ": the rounds should append median vectors";
    // Binary links one character long are not listed, so no neighbour is found there.
    if (!kind.binary && criterion == TMJCriterion::ConnectionCost) {
      EXPECT_GT(found, 0) << kind.name << ": the fixture should hold candidates found nearby";
    }
  }
}

// Where the two neighbours of a shared sequence S differ from it at one common character, each
// with a state of its own, the triple's candidates are S, S with the one neighbour's state there
// and S with the other's. Both of those may exist as S's neighbours one character away while S
// itself is missing from the existing rows: S is then a new candidate of such triples, in the
// search on the links' differences as in the search on the rows.
TEST(PlaneCandidates, ASharedSequenceMissingFromTheRowsIsTheNewCandidateOfItsNeighbours) {
  // S, two neighbours two characters away that meet at the first character with states C and
  // G, and S with C and with G there.
  const Trdf_DataSet d = MakeSet({"AAAAAA", "CCAAAA", "GACAAA", "CAAAAA", "GAAAAA"});
  TMJBitSequences codes;
  codes.Prepare(d, {});
  const TMJCandidateSettings settings{10, 10, false, TMJCriterion::ConnectionCost};
  const TMJLinkList links = {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}};
  TMJExistingRows existing;
  existing.Reset(codes, {2, 3, 4, 5});
  TMJPlaneCandidates near, rows;
  rows.UseLinkDifferences(false);
  RunBoth(near, rows, codes, links, 5, settings, existing, "S missing");
  std::vector<uint64_t> buffer;
  int newS = 0;
  for (const TMJPlaneCandidate& c : near.Candidates())
    newS += TMJPlaneCandidates::SameKey(
        codes, TMJPlaneCandidates::BuildRow(codes, c.X, c.Y, c.Z, c.k, buffer), codes.Row(1));
  // The triples of link 1-2 with 1-3 and 1-5, and of 1-3 with 1-4.
  EXPECT_EQ(newS, 3);
  // With S among the rows, every candidate exists.
  existing.Reset(codes, {1, 2, 3, 4, 5});
  RunBoth(near, rows, codes, links, 5, settings, existing, "S present");
  EXPECT_TRUE(near.Candidates().empty());
}
