// The forward simulation without its window: the size rules, resampling, mutation, start
// populations, the .fsi file and repeatable runs.
#include "ForwardSimulation.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace fsim_messages;

namespace {

// Resolves a fixture name under the strsim folder of the test data to a path string for the
// readers.
std::string Fixture(const std::string& name) { return testpaths::testData("strsim/" + name).string(); }

// Builds a population of `size` identical individuals, each holding `sequence` and marked alive
// (1). The default "0" is a one-character haplotype.
TPopulation Uniform(int size, const std::string& sequence = "0") {
  TPopulation p;
  p.Individuals.assign(static_cast<std::size_t>(size), TSimSequence{sequence, 1});
  return p;
}

// Parameters for a minimal run. One character and 999999 years per mutation make a mutation
// trial's chance (duration / length / years) tiny. Refresh 20 is the highest value the check
// accepts.
TSimParameters Small(int generations, int variation = 0) {
  TSimParameters p;
  p.SequenceLength = 1;
  p.YearsPerMutation = 999999;
  p.Variation = variation;
  p.Generations = generations;
  p.Refresh = 20;
  return p;
}

}  // namespace

// Each case changes one field of the default parameters and names the message the check must
// return. The untouched defaults must pass.
TEST(SimParameters, RangesOfTheSpins) {
  struct Case {
    void (*change)(TSimParameters&);
    std::optional<std::string> message;
  };
  // Sigma 9 is refused with the Variation message, not with one of its own.
  const Case cases[] = {
      {[](TSimParameters&) {}, std::nullopt},
      {[](TSimParameters& p) { p.SequenceLength = 0; }, SequenceLength},
      {[](TSimParameters& p) { p.SequenceLength = 1000; }, SequenceLength},
      {[](TSimParameters& p) { p.YearsPerMutation = 99; }, Years},
      {[](TSimParameters& p) { p.Variation = -1; }, Variation},
      {[](TSimParameters& p) { p.Sigma = 9; }, Variation},
      {[](TSimParameters& p) { p.GenerationDuration = 41; }, GenerationDuration},
      {[](TSimParameters& p) { p.Generations = 0; }, Generations},
      {[](TSimParameters& p) { p.Refresh = 21; }, Refresh},
  };
  for (const Case& c : cases) {
    TSimParameters p;
    c.change(p);
    EXPECT_EQ(CheckSimParameters(p), c.message);
  }
  // An event reads as (target size, start generation, generations of the ramp). A ramp of 0
  // generations and a target of 0 are both refused with Events.
  EXPECT_EQ(CheckSimEvents({{500, 20, 5}}), std::nullopt);
  EXPECT_EQ(CheckSimEvents({{500, 20, 0}}), Events);  // no ramp over no generations
  EXPECT_EQ(CheckSimEvents({{0, 20, 5}}), Events);
}

TEST(SimSize, EventRampsFromTheBaseToItsSize) {
  ScriptedDialogsScope s;
  // 1000 individuals and one event to 500, starting at generation 20 and ramping over 5
  // generations, with seed 7.
  TForwardSimulation sim(Small(30), {{500, 20, 5}}, Uniform(1000), 7);
  sim.Run();
  const std::vector<int>& sizes = sim.Sizes();
  // Sizes holds the start plus one entry per generation, so 30 generations give 31.
  ASSERT_EQ(sizes.size(), 31u);
  for (int g = 0; g <= 20; ++g) EXPECT_EQ(sizes[static_cast<std::size_t>(g)], 1000) << g;
  // Generations 21..25 step down through 952, 827, 673, 548 and 500. The target is reached at
  // start plus length (25) and held afterwards.
  const int ramp[] = {952, 827, 673, 548, 500, 500};
  for (int g = 21; g <= 26; ++g) EXPECT_EQ(sizes[static_cast<std::size_t>(g)], ramp[g - 21]) << g;
  EXPECT_EQ(sim.Population().Size(), 500);
  // A run that never nears the floor shows no dialog.
  EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST(SimSize, EventBaseIsTheSizeReachedAtItsStart) {
  // The second event ramps from 100, the size the first left, not from the start population's 200.
  TForwardSimulation sim(Small(12), {{100, 1, 2}, {300, 10, 2}}, Uniform(200), 7);
  sim.Run();
  // 200 -> 100 over generations 1..3, then flat, then 100 -> 300 over 10..12.
  EXPECT_EQ(sim.Sizes(), (std::vector<int>{200, 200, 150, 100, 100, 100, 100, 100, 100, 100, 100,
                                           200, 300}));
}

TEST(SimSize, NoVariationNoEventsKeepsTheSize) {
  // With no variation and no events, every generation keeps the start size of 37.
  TForwardSimulation sim(Small(40), {}, Uniform(37), 3);
  sim.Run();
  for (int size : sim.Sizes()) EXPECT_EQ(size, 37);
}

TEST(SimSize, RandomWalkStepsStayWithinTheVariation) {
  // Variation 50 bounds each generation's change. Over 200 generations more than 100 must change,
  // so the walk is really moving.
  TSimParameters p = Small(200, 50);
  p.Sigma = 2;
  TForwardSimulation sim(p, {}, Uniform(5000), 11);
  sim.Run();
  int changed = 0;
  for (std::size_t g = 1; g < sim.Sizes().size(); ++g) {
    const int step = sim.Sizes()[g] - sim.Sizes()[g - 1];
    EXPECT_LE(std::abs(step), 50);
    changed += step != 0 ? 1 : 0;
  }
  EXPECT_GT(changed, 100);
}

TEST(SimSize, NeverBelowTwoAndSaysSo) {
  ScriptedDialogsScope s;
  // A variation far above the start size of 3 drives the walk down to the floor of two.
  TSimParameters p = Small(30, 1000);
  p.Sigma = 1;
  TForwardSimulation sim(p, {}, Uniform(3), 5);
  sim.Run();
  for (int size : sim.Sizes()) EXPECT_GE(size, 2);
  const auto messages = s.dialogs.messages();
  EXPECT_FALSE(messages.empty());
  // Every message shown is the minimum-size one, and the population ends at the last recorded
  // size.
  for (const std::string& m : messages) EXPECT_EQ(m, MinimumSize);
  EXPECT_EQ(sim.Population().Size(), sim.Sizes().back());
}

TEST(SimResample, DrawsTheNewSizeFromTheOldIndividuals) {
  TPopulation start;
  // Five distinct haplotypes. Sizes 12 and 40 exceed them, so some old individual must be drawn
  // more than once.
  for (const char* s : {"100", "010", "001", "110", "011"}) start.Individuals.push_back({s, 1});
  TForwardSimulation sim(Small(1), {}, start, 9);
  for (int size : {12, 3, 40}) {
    const auto before = sim.Population().Sequences();
    sim.Resample(size);
    EXPECT_EQ(sim.Population().Size(), size);
    for (const TSimSequence& i : sim.Population().Individuals) {
      EXPECT_EQ(i.Alive, 1);
      // Every drawn individual is alive and carries a sequence that was present before that
      // resample.
      EXPECT_NE(std::find(before.begin(), before.end(), i.Sequence), before.end());
    }
  }
}

TEST(SimMutation, EachHitAddsAPositionOwnedByOneIndividual) {
  TSimParameters p = Small(1);
  p.SequenceLength = 10;
  p.YearsPerMutation = 100;
  p.GenerationDuration = 40;  // p = 40 / 10 / 100 = 0.04 per trial
  // 100 individuals of length 10 give the 1000 trials counted below, all starting from "1".
  TForwardSimulation sim(p, {}, Uniform(100, "1"), 21);
  sim.Mutate();
  const std::size_t added = sim.Population().Length() - 1;
  // 1000 trials of 0.04: 40 expected, standard deviation about 6.
  EXPECT_GT(added, 15u);
  EXPECT_LT(added, 70u);
  // Column 0 is the start character. Each added column must hold '1' in exactly one individual.
  for (std::size_t column = 1; column <= added; ++column) {
    int ones = 0;
    for (const TSimSequence& i : sim.Population().Individuals) ones += i.Sequence[column] == '1';
    EXPECT_EQ(ones, 1) << column;
  }
}

TEST(SimMutation, RefreshDropsPositionsWithoutOne) {
  TPopulation start;
  // Columns 0 and 3 hold no '1' in any individual and are dropped. Columns 1 and 2 remain, giving
  // "10", "11" and "00".
  for (const char* s : {"0100", "0110", "0000"}) start.Individuals.push_back({s, 1});
  TForwardSimulation sim(Small(1), {}, start, 1);
  sim.DropUnusedPositions();
  EXPECT_EQ(sim.Population().Sequences(), (std::vector<std::string>{"10", "11", "00"}));
}

TEST(SimRun, SameSeedSameFsiAndStatisticsFollowTheRules) {
  TSimParameters p;
  p.SequenceLength = 20;
  p.YearsPerMutation = 500;
  p.Variation = 20;
  p.Generations = 60;
  p.Refresh = 5;
  TPopulation start;
  // 200 individuals split equally over 4 haplotypes.
  ASSERT_TRUE(GeneratePopulation(EqualCounts(200, 4), start));
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // The same seed in both runs, so the second run's .fsi text must equal the first's.
    TForwardSimulation sim(p, {{150, 30, 10}}, start, 2024);
    int refreshes = 0;
    // The callback is asked at every 5th generation, 5 through 60, hence the 12 calls. Returning
    // true lets the run go on.
    sim.Run([&](int g) {
      EXPECT_EQ(g % 5, 0);
      ++refreshes;
      return true;
    });
    EXPECT_EQ(refreshes, 12);
    EXPECT_EQ(sim.Population().Size(), sim.Sizes().back());
    // The event starts at generation 30 and lasts 10, so its target of 150 is reached at index 40.
    EXPECT_EQ(sim.Sizes()[40], 150);  // the event's end
    const std::string fsi = FsiText(sim.Population());
    if (run == 0) first = fsi;
    else EXPECT_EQ(fsi, first);
  }
  // The next seed must give different text, which shows the seed actually drives the run.
  TForwardSimulation other(p, {{150, 30, 10}}, start, 2025);
  other.Run();
  EXPECT_NE(FsiText(other.Population()), first);
}

TEST(SimRun, StopsWhenTheRefreshSaysSo) {
  TSimParameters p = Small(100);
  p.Refresh = 3;
  TForwardSimulation stopped(p, {}, Uniform(10), 1);
  // With Refresh 3 the callback sees generation 3 (true) and then 6 (false), so the run stops at
  // generation 6.
  stopped.Run([](int g) { return g < 6; });
  EXPECT_EQ(stopped.Generation(), 6);
}

// --- start populations ---

TEST(SimStart, EquallyDistributedHaplotypes) {
  // 1000 / 3 gives 333 each, so the counts need not add up to the total.
  EXPECT_EQ(EqualCounts(1000, 3), (std::vector<int>{333, 333, 333}));
  EXPECT_EQ(EqualCounts(5, 2), (std::vector<int>{2, 2}));  // 2.5 rounds to even
  TPopulation p;
  // Haplotype k is the sequence with '1' at position k only, repeated by its count in list order.
  ASSERT_TRUE(GeneratePopulation({2, 1, 3}, p));
  EXPECT_EQ(p.Sequences(),
            (std::vector<std::string>{"100", "100", "010", "001", "001", "001"}));
}

TEST(SimStart, GenerationRefusals) {
  ScriptedDialogsScope s;
  TPopulation p;
  // Each call is refused with its own message, in this order: all counts zero, 11 haplotypes, and
  // a count past MaxSimulationIndividuals. The population stays empty.
  EXPECT_FALSE(GeneratePopulation(EqualCounts(1, 5), p));  // every count rounds to 0
  EXPECT_FALSE(GeneratePopulation(std::vector<int>(11, 1), p));
  EXPECT_FALSE(GeneratePopulation({1, MaxSimulationIndividuals}, p));
  EXPECT_EQ(s.dialogs.messages(), (std::vector<std::string>{PopulationSize, Haplotypes, Frequencies}));
  EXPECT_EQ(p.Size(), 0);
}

TEST(SimStart, FsiLines) {
  ScriptedDialogsScope s;
  TPopulation p;
  ASSERT_TRUE(ReadFsiFile(Fixture("start.fsi"), p));
  // The root 000 first with count 0 gives none, as the writer saved it; 010 with count 0 gives one.
  EXPECT_EQ(p.Size(), 6);
  // Both individuals come from the one line, and the blank line after it adds none.
  ASSERT_TRUE(ReadFsiText("1 0x1;a2b\n\n", p));
  EXPECT_EQ(p.Sequences(), (std::vector<std::string>{"101", "101"}));
  EXPECT_FALSE(ReadFsiFile(Fixture("unequal.fsi"), p));
  // A count too large is refused with PopulationSize, and so is text with no lines.
  EXPECT_FALSE(ReadFsiText("01;99999999999999\r\n", p));
  EXPECT_FALSE(ReadFsiText("", p));
  EXPECT_EQ(s.dialogs.messages(), (std::vector<std::string>{UnequalLengths, PopulationSize, PopulationSize}));
}

// The writer puts the root haplotype (all '0') first with its count, 0 when no individual holds it;
// that line once loaded as one individual more, of a haplotype the population did not hold. Any
// other count of 0 still gives one individual, and so does the root's 0 where the population would
// otherwise be empty.
TEST(SimStart, TheRootSavedWithoutIndividualsGivesNone) {
  struct Case {
    const char* text;
    std::vector<std::string> sequences;  // empty: refused for unequal lengths
  };
  const Case cases[] = {
      {"00;0\r\n01;2\r\n10;1\r\n", {"01", "01", "10"}},
      {"00;0\r\n", {"00"}},
      {"00;\r\n01;1\r\n", {"00", "01"}},                // a count without a digit gives one
      {"01;1\r\n00;0\r\n", {"01", "00"}},               // the root saved elsewhere than first
      {"\xEF\xBB\xBF" "00;0\r\n01;2\r\n", {"01", "01"}},  // after a byte-order mark
      {"000;0\r\n01;2\r\n", {}},                         // a root of another length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    testpaths::writeFile(dir.file("p.fsi"), c.text);
    TPopulation p;
    // The read succeeds exactly for the cases that list sequences. The refused case leaves the
    // population empty and shows only UnequalLengths.
    EXPECT_EQ(ReadFsiFile(dir.file("p.fsi"), p), !c.sequences.empty());
    EXPECT_EQ(p.Sequences(), c.sequences);
    EXPECT_EQ(s.dialogs.messages(),
              c.sequences.empty() ? std::vector<std::string>{UnequalLengths} : std::vector<std::string>{});
  }
}

TEST(SimStart, RdfTaxaByFrequency) {
  ScriptedDialogsScope s;
  TPopulation p;
  ASSERT_TRUE(ReadRdfPopulation(Fixture("start.rdf"), p));
  // T3's ambiguous "." is replaced from its nearest taxa.
  ASSERT_EQ(p.Size(), 6);
  EXPECT_EQ(p.Sequences()[0], "100");
  EXPECT_EQ(p.Sequences()[4], "011");
  EXPECT_EQ(p.Sequences()[5].size(), 3u);
  EXPECT_NE(p.Sequences()[5].find_first_of("01"), std::string::npos);
  // After the replacement the population is compatible, and no dialog appears.
  EXPECT_TRUE(CompatiblePopulation(p));
  EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST(SimStart, IncompatibleCharacters) {
  TPopulation p;
  ASSERT_TRUE(ReadFsiFile(Fixture("incompatible.fsi"), p));
  // The incompatible fixture reads without error but fails the compatibility check, while
  // start.fsi passes it.
  EXPECT_FALSE(CompatiblePopulation(p));
  ASSERT_TRUE(ReadFsiFile(Fixture("start.fsi"), p));
  EXPECT_TRUE(CompatiblePopulation(p));
}

// --- .fsi writer ---

TEST(SimFsi, RootFirstThenEachDistinctSequence) {
  TPopulation p;
  for (const char* s : {"01", "10", "01"}) p.Individuals.push_back({s, 1});
  // The text is the all-'0' root with count 0, then 01 with 2 and 10 with 1, each line ending in
  // CRLF.
  EXPECT_EQ(FsiText(p), "00;0\r\n01;2\r\n10;1\r\n");
  testpaths::TempDir dir;
  ASSERT_TRUE(WriteFsiFile(dir.file("a.fsi"), p));
  TPopulation back;
  ASSERT_TRUE(ReadFsiFile(dir.file("a.fsi"), back));
  // The same individuals, by haplotype: the root that none holds adds none.
  EXPECT_EQ(back.Sequences(), (std::vector<std::string>{"01", "01", "10"}));
}

// A real population saved as .fsi reads back as saved: the 185 men of the Danish Y-STR table once
// came back as 186.
TEST(SimFsi, ARealPopulationReadsBackAsSaved) {
  SKIP_WITHOUT_SHARED_DATA("mj/danes_ystr.ych");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // The table is copied so that the import writes danes.rdf into the temporary folder beside it.
  std::filesystem::copy_file(testpaths::sharedData("mj/danes_ystr.ych"), dir.path() / "danes.ych");
  ASSERT_TRUE(ImportYchFile(dir.file("danes.ych")));
  TPopulation p;
  ASSERT_TRUE(ReadRdfPopulation(dir.file("danes.rdf"), p));
  ASSERT_EQ(p.Size(), 185);
  ASSERT_TRUE(WriteFsiFile(dir.file("danes.fsi"), p));
  // No individual of this set holds the all-'0' root, so the file must start with that root at
  // count 0.
  ASSERT_TRUE(testpaths::readFile(dir.file("danes.fsi")).starts_with(std::string(p.Length(), '0') + ";0\r\n"));
  TPopulation back;
  ASSERT_TRUE(ReadFsiFile(dir.file("danes.fsi"), back));
  // Both lists are sorted because the file groups individuals by haplotype, so only the same
  // multiset of sequences can match.
  std::vector<std::string> saved = p.Sequences(), read = back.Sequences();
  std::sort(saved.begin(), saved.end());
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, saved);
}

TEST(SimFsi, FailedWriteIsReported) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // A missing folder makes the write fail, with a single WriteFailed dialog naming the path.
  EXPECT_FALSE(WriteFsiFile(dir.file("no/such/dir.fsi"), Uniform(2)));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{WriteFailed(dir.file("no/such/dir.fsi"))});
}
