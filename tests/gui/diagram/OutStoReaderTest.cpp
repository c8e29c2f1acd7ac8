// Reading .out network files and .sto solver results into a diagram.
#include "Dia_File.h"
#include "DiagramText.h"
#include "FdiFile.h"
#include "OutFileCases.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

std::string Key(const std::string& k) { return std::string(6 - k.size(), ' ') + k; }

const std::string kLinkHead = "Link    1 1 Seq.      1 with Seq.      2, mutations at ";  // 55 chars

// A link list of `links` (numbered as given), closed by its star line, a frequency line for every
// node they join (the keys as written), and a weight line for every character they mutate (the 6
// columns of each 9-column field from column 56, trimmed), each part closed by its star line.
std::string LinkList(const std::vector<std::string>& links) {
  std::string text = "Final links : \r\n\r\n";
  std::set<std::string> nodes, positions;
  for (const std::string& l : links) {
    text += l + "\r\n";
    const std::size_t a = l.find(" Seq. ") + 6, with = l.find(" with Seq. ", a), b = with + 11;
    nodes.insert(l.substr(a, with - a));
    nodes.insert(l.substr(b, l.find(", mutations at", b) - b));
    for (std::size_t c = 55; c < l.size(); c += 9) {
      std::string p = l.substr(c, 6);
      p.erase(0, p.find_first_not_of(' '));
      p.erase(p.find_last_not_of(' ') + 1);
      if (!p.empty()) positions.insert(p);
    }
  }
  text += "*****\r\n";
  for (const std::string& n : nodes) text += "Frequ. of taxon   " + n + " :    1\r\n";
  text += "*****\r\n";
  for (const std::string& p : positions) text += "Weight of character " + p + std::string(p.size() < 6 ? 6 - p.size() : 0, ' ') + " :   1\r\n";
  return text + "*****\r\n";
}

// The same link line with another number.
std::string Numbered(std::string line, int number) {
  const std::string n = std::to_string(number);
  return line.replace(4, 5, n.size() < 5 ? std::string(5 - n.size(), ' ') + n : n);
}

TEST(OutReader, DemoFileReadsIntoExactNodesLinksAndInformation) {
  ScriptedDialogsScope scope;
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, testpaths::testData("diagram/demo.out").string(), &error)) << error;
  EXPECT_TRUE(scope.dialogs.messages().empty());

  ASSERT_EQ(d.NodeCount(), 6);
  const std::vector<std::string> names = {Key("1"), Key("2"), Key("3"), Key("4"), Key("5"), "mv   1"};
  const std::vector<std::string> labels = {"Alpha", "Beta", "Gamma", "Delta", "Eps", "mv   1"};
  const std::vector<int> frequencies = {5, 1, 2, 1, 2, 0};  // taxon 5 is equivalent to taxon 1
  const std::vector<int> original = {3, 1, 2, 1, 2, 0};
  for (int i = 0; i < 6; ++i) {
    const TaxonType& t = d.Taxa[i];
    EXPECT_EQ(t.Name, names[i]);
    EXPECT_EQ(t.Label, labels[i]);
    EXPECT_EQ(t.Frequency, frequencies[i]) << i;
    EXPECT_EQ(t.OrigFrequency, original[i]) << i;
    ASSERT_EQ(t.Pies.size(), 1u);
    EXPECT_EQ(t.Pies[0].PieFrequency, frequencies[i]);
    EXPECT_EQ(t.Pies[0].PieColor, 65535);
    EXPECT_EQ(t.Pies[0].PiePattern, 0);
    EXPECT_FALSE(t.Active);
  }
  const TaxonType& alpha = d.Taxa[0];
  EXPECT_EQ(alpha.Info[0], (InfoPair{"Phenotype", "Hunters"}));
  EXPECT_EQ(alpha.Info[1], (InfoPair{"Geography", "North"}));
  EXPECT_EQ(alpha.Info[2], (InfoPair{"Lineage", "H1"}));
  EXPECT_EQ(alpha.Info[3], (InfoPair{"Group1", "g1"}));
  EXPECT_EQ(alpha.Info[4], (InfoPair{"Group2", ""}));
  EXPECT_EQ(alpha.Info[5], (InfoPair{"Group3", "x"}));

  ASSERT_EQ(d.LinkCount(), 4);
  const LinkType& l1 = d.Links[0];
  EXPECT_EQ(l1.Taxon1, Key("1"));
  EXPECT_EQ(l1.Taxon2, "mv   1");
  EXPECT_TRUE(l1.InTorso);
  EXPECT_EQ(l1.TorsoPart, 1);
  EXPECT_FALSE(l1.Active);
  ASSERT_EQ(l1.MutationCount(), 2);
  EXPECT_EQ(l1.Mutations[0].Character, "3      a");
  EXPECT_EQ(l1.Mutations[0].Name, "pos3");
  EXPECT_EQ(l1.Mutations[1].Character, "7      b");
  EXPECT_EQ(l1.Mutations[1].Name, "pos7");
  EXPECT_FALSE(d.Links[2].InTorso);
  ASSERT_EQ(d.Links[2].MutationCount(), 3);
  EXPECT_EQ(d.Links[2].Mutations[1].Name, "cytb 9");
  EXPECT_EQ(d.Links[3].Taxon2, Key("3"));
  EXPECT_EQ(d.Links[3].Mutations[0].Character, "20     b");

  ASSERT_EQ(d.EquivalentTaxonCount(), 1);
  EXPECT_EQ(d.EquivalentTaxa[0], (EquiTaxonType{Key("1"), Key("5")}));
  EXPECT_EQ(d.TotalTaxa, 9);        // the median vector of frequency 0 does not count
  EXPECT_EQ(d.TotalHaplotypes, 4);  // five taxa less one equivalent
  EXPECT_FALSE(d.SpecialFileType);
  EXPECT_EQ(d.LongEdges, 0);
  EXPECT_TRUE(d.SteinerTrees.empty());
}

struct LinkLineCase {
  const char* name;
  std::string line;
  std::vector<std::string> characters;  // expected, all of them or the first few
  int count;
  bool torso;
};

class OutLinkLine : public testing::TestWithParam<LinkLineCase> {};

TEST_P(OutLinkLine, ReadsColumns) {
  const LinkLineCase& c = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  // Links count 1, 2, ...: a line of a larger number follows links of the numbers before it.
  std::size_t digits = 4;
  while (c.line[digits] == ' ') ++digits;
  const int number = std::stoi(c.line.substr(digits));
  std::vector<std::string> links;
  for (int k = 1; k < number; ++k) links.push_back(Numbered(kLinkHead, k));
  links.push_back(c.line);
  testpaths::writeFile(dir.file("l.out"), LinkList(links));
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, dir.file("l.out"), &error)) << error;
  ASSERT_EQ(d.LinkCount(), number);
  const LinkType& l = d.Links.back();
  EXPECT_EQ(l.Taxon1, Key("1"));
  EXPECT_EQ(l.Taxon2, Key("2"));
  EXPECT_EQ(l.InTorso, c.torso);
  EXPECT_EQ(l.TorsoPart, c.torso ? 1 : 0);
  ASSERT_EQ(l.MutationCount(), c.count);
  for (std::size_t k = 0; k < c.characters.size(); ++k) EXPECT_EQ(l.Mutations[k].Character, c.characters[k]);
}

std::string Fields(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) {
    std::string f = std::to_string(k);
    s += f + std::string(6 - std::min<std::size_t>(6, f.size()), ' ') + " a ";
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OutLinkLine,
    testing::Values(
        LinkLineCase{"NoMutationsAtColumn55", kLinkHead, {}, 0, true},
        LinkLineCase{"OneCharacterAtColumn56", kLinkHead + "x", {"x       "}, 1, true},
        LinkLineCase{"FullField", kLinkHead + "12     a ", {"12     a"}, 1, true},
        LinkLineCase{"ShortLastField", kLinkHead + "12     a 3", {"12     a", "3       "}, 2, true},
        LinkLineCase{"ForeignCharactersBlankedAndLeftJustified", kLinkHead + "  12a#  ", {"12a     "}, 1, true},
        LinkLineCase{"KeptPunctuation", kLinkHead + "-./_Zz9 ", {"-./_Zz9 "}, 1, true},
        LinkLineCase{"StateStar", "Link    1 * Seq.      1 with Seq.      2, mutations at 5", {"5       "}, 1, true},
        LinkLineCase{"StateBridge", "Link    1 a Seq.      1 with Seq.      2, mutations at ", {}, 0, true},
        LinkLineCase{"StateNine", "Link    1 9 Seq.      1 with Seq.      2, mutations at ", {}, 0, true},
        LinkLineCase{"StateZero", "Link    1 0 Seq.      1 with Seq.      2, mutations at ", {}, 0, false},
        LinkLineCase{"StateOther", "Link    1 b Seq.      1 with Seq.      2, mutations at ", {}, 0, false},
        LinkLineCase{"ThousandFields", kLinkHead + Fields(1000), {"1      a"}, 1000, true},
        // From link 100000 on the number's extra digits push the rest of the line to the right.
        LinkLineCase{"SixDigitNumber", "Link100000 1 Seq.      1 with Seq.      2, mutations at 12     a 3",
                     {"12     a", "3       "}, 2, true},
        LinkLineCase{"SixDigitNumberOutsideTheTorso",
                     "Link100001 0 Seq.      1 with Seq.      2, mutations at 7      b ", {"7      b"}, 1, false},
        LinkLineCase{"FiveDigitNumber", "Link99999 a Seq.      1 with Seq.      2, mutations at 4", {"4       "}, 1,
                     true}),
    [](const testing::TestParamInfo<LinkLineCase>& info) { return std::string(info.param.name); });

TEST(OutReader, LinksBeyondThousandMutationsAreCutWithOneWarning) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  const std::string longLine = kLinkHead + Fields(1200);
  testpaths::writeFile(dir.file("l.out"),
                       LinkList({longLine, Numbered(longLine, 2), Numbered(kLinkHead + "1", 3)}));
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, dir.file("l.out"), &error)) << error;
  ASSERT_EQ(d.LinkCount(), 3);
  EXPECT_EQ(d.Links[0].MutationCount(), 1000);
  EXPECT_EQ(d.Links[0].Mutations[999].Character, "1000   a");
  EXPECT_EQ(d.Links[2].MutationCount(), 1);
  EXPECT_EQ(d.LongEdges, 2);
  EXPECT_EQ(scope.dialogs.messages(),
            std::vector<std::string>{
                "Warning: There are links within the output filecontaining more than 1000 mutations. "
                "The links withinthis program are restricted to 1000 mutations at most.Please check "
                "these links by hand."});
}

TEST(OutReader, FrequencyMappingAndInformationEdgeCases) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("e.out"),
                       "Final links : \n"
                       "Link    1 0 Seq.      1 with Seq.      3, mutations at \n"
                       "*****\n"
                       "Frequ. of taxon        1 :  abc\n"
                       "Frequ. of taxon   mv   2 :    0\n"
                       "Frequ. of taxon        3 :    2\n"
                       "*****\n"
                       "F2Criterion: Frequency>=2\n"
                       "Mapping of taxon;     1;A;b\n"
                       "Mapping of taxon;     9;nobody\n"
                       "Other information of taxon;     1;EthnicGroup;e;Bogus;Region;r;Group2;two;Group7;x;Haplogroup;hg;\n"
                       "Other information of taxon;     9;Region;r;\n"
                       "Mapping of taxon;     3;C\n"
                       "Tax.      1 with tax.      9\n"
                       "End\n"
                       "Frequ. of taxon        4 :    1\n");
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, dir.file("e.out"), &error)) << error;
  ASSERT_EQ(d.NodeCount(), 3);  // reading stops at "End"
  EXPECT_EQ(d.Taxa[0].Frequency, 1);  // not a number
  EXPECT_EQ(d.Taxa[0].Label, "A;b");  // everything after the second ';'
  EXPECT_EQ(d.Taxa[1].Label, "mv   2");
  EXPECT_EQ(d.Taxa[2].Frequency, 2);
  EXPECT_TRUE(d.SpecialFileType);
  const TaxonType& t = d.Taxa[0];
  EXPECT_EQ(t.Info[0], (InfoPair{"Ethnic group", "e"}));
  // "Bogus" is passed over by itself, so "Region" is read as the next kind.
  EXPECT_EQ(t.Info[1], (InfoPair{"Region", "r"}));
  EXPECT_EQ(t.Info[4], (InfoPair{"Group2", "two"}));
  // "Group7" is no group: passed over by itself, and so is its value "x".
  EXPECT_EQ(t.Info[2], (InfoPair{"Haplogroup", "hg"}));
  // The pair with a missing node adds nothing and is left out with a word naming its line; the
  // haplotypes count the pairs kept.
  EXPECT_EQ(d.Taxa[0].Frequency, 1);
  EXPECT_EQ(d.TotalTaxa, 1 + 2);          // the median vector of frequency 0 does not count
  EXPECT_EQ(d.TotalHaplotypes, 2);
  EXPECT_EQ(scope.dialogs.messages(),
            std::vector<std::string>{"Warning: these equivalent pairs name a taxon that the file does not hold, "
                                     "and were left out:\nline 14: \"     1\" with \"     9\""});
}

// The median-joining window keys a taxon whose name begins "mv" or "MV" by its name, but its
// equivalent pair by its number, which then names no node: the pair stands for the taxon of that
// number's frequency line, so that the taxon counts as included in its representative, as the
// version before took it. A pair that names no node at all is left out with a word naming its line,
// and the haplotypes count the pairs kept. Saved as .fdi, the diagram reads back without a word.
struct PairCase {
  const char* name;
  std::string file;  // a fixture, or a text when it holds a line end
  std::vector<EquiTaxonType> pairs;
  std::vector<int> frequencies;  // after the pairs were added up
  int haplotypes;
  std::vector<std::string> messages;
};

class OutPairs : public testing::TestWithParam<PairCase> {};

TEST_P(OutPairs, StandForTheirTaxa) {
  const PairCase& c = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  std::string path = dir.file("p.out");
  if (c.file.find('\n') == std::string::npos)
    path = testpaths::testData("diagram/" + c.file).string();
  else
    testpaths::writeFile(path, c.file);
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(path.ends_with(".sto") ? LoadStoFile(d, path, &error) : LoadOutFile(d, path, &error)) << error;
  EXPECT_EQ(d.EquivalentTaxa, c.pairs);
  std::vector<int> frequencies;
  for (const TaxonType& t : d.Taxa) frequencies.push_back(t.Frequency);
  EXPECT_EQ(frequencies, c.frequencies);
  EXPECT_EQ(d.TotalHaplotypes, c.haplotypes);
  EXPECT_EQ(scope.dialogs.messages(), c.messages);

  scope.dialogs.clear();
  ASSERT_TRUE(WriteFdiFile(d, dir.file("p.fdi"), TDrawOptions{}));
  TNetwork_Diagramm back;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("p.fdi"), o));
  EXPECT_TRUE(scope.dialogs.messages().empty()) << testing::PrintToString(scope.dialogs.messages());
  EXPECT_EQ(back.EquivalentTaxonCount(), d.EquivalentTaxonCount());
  EXPECT_EQ(FdiText(back, o), testpaths::readFile(dir.file("p.fdi")));
}

const std::string kPairsLeftOut =
    "Warning: these equivalent pairs name a taxon that the file does not hold, and were left out:";

INSTANTIATE_TEST_SUITE_P(
    Files, OutPairs,
    testing::Values(
        // Median joining's network of five taxa, the fifth (MVsam) equal to the first.
        PairCase{"TaxonKeyedByName", "taxon_keyed_by_name.out", {{Key("1"), " MVsam"}}, {5, 1, 1, 1, 3}, 4, {}},
        PairCase{"TaxonKeyedByNameInAResult", "taxon_keyed_by_name.sto", {{Key("1"), " MVsam"}}, {5, 1, 1, 1, 3}, 4,
                 {}},
        PairCase{"LowerCaseMv",
                 "Equivalent taxa : \r\n\r\nTax.      1 with tax.      2\r\nTax.      1 with tax.      3\r\n\r\n" +
                     LinkList({kLinkHead + "1      a ", "Link    2 0 Seq.      1 with Seq.    mvX, mutations at 2      a "}),
                 {{Key("1"), Key("2")}, {Key("1"), "   mvX"}},
                 {3, 1, 1},
                 3 - 2,
                 {}},
        // Number 4 is no node, and the frequency lines do not number the taxa in order.
        PairCase{"NumberOfNoNode",
                 "Equivalent taxa : \r\n\r\nTax.      1 with tax.      2\r\nTax.      1 with tax.      4\r\n\r\n" +
                     LinkList({kLinkHead + "1      a ", "Link    2 0 Seq.      1 with Seq.    mvX, mutations at 2      a "}),
                 {{Key("1"), Key("2")}},
                 {2, 1, 1},
                 3 - 1,
                 {kPairsLeftOut + "\nline 4: \"     1\" with \"     4\""}},
        PairCase{"NumberedKeysOutOfPlace",
                 "Equivalent taxa : \r\n\r\nTax.      3 with tax.      2\r\n\r\n" +
                     LinkList({"Link    1 0 Seq.      3 with Seq.    mvX, mutations at 2      a "}),
                 {},
                 {1, 1},
                 2,
                 {kPairsLeftOut + "\nline 3: \"     3\" with \"     2\""}}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// Files that once broke the readers (found by fuzzing): refused with the reader's message, the
// file left as it was.
struct RefusedCase {
  const char* name;
  const char* fixture;
  std::string error;
};

class OutRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(OutRefused, WithTheReadersMessage) {
  const RefusedCase& c = GetParam();
  ScriptedDialogsScope scope;
  const std::string path = testpaths::testData(c.fixture).string();
  const std::string before = testpaths::readFile(path);
  TNetwork_Diagramm d;
  std::string error;
  EXPECT_FALSE(LoadOutFile(d, path, &error));
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(testpaths::readFile(path), before);
}

const std::string kFrequencyTotal = "The frequencies add up to more than 2147483647.";

INSTANTIATE_TEST_SUITE_P(
    Frequencies, OutRefused,
    testing::Values(
        RefusedCase{"Negative", "diagram/negative_frequency.out",
                    "Line 5: the frequency -1 is negative."},
        RefusedCase{"TotalPastAnInt", "diagram/frequency_total_overflow.out", kFrequencyTotal},
        // A taxon named equivalent to itself twice doubles its frequency twice.
        RefusedCase{"EquivalentMergePastAnInt", "diagram/equivalent_frequency_overflow.out",
                    kFrequencyTotal},
        // A frequency with a digit or a sign is a number, and must be whole: read as 1, these
        // would draw another network.
        RefusedCase{"InExponentForm", "outrules/frequency_in_exponent_form.out",
                    "Line 16: the frequency 1e3 of 2 is not a whole number."},
        RefusedCase{"WithALetter", "outrules/frequency_with_a_letter.out",
                    "Line 16: the frequency 1x of 2 is not a whole number."},
        RefusedCase{"WithAFraction", "outrules/frequency_with_a_fraction.out",
                    "Line 16: the frequency 1.5 of 2 is not a whole number."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// In a file whose lines end in CR, an LF is a character inside a line: the refusal names it and its
// line, not the CRs that splitting at the LF leaves inside one line.
TEST(OutReader, ALineFeedInsideALineOfACrFileIsNamedWithItsLine) {
  ScriptedDialogsScope scope;
  for (const auto& [fixture, reason] :
       {std::pair{"outrules/lf_inside_link_line_cr.out", "Line 13: a line feed (LF) inside the line; the file's lines end in CR."},
        // In a file of LF lines the CR is the stray one.
        std::pair{"outrules/cr_inside_link_line_lf.out",
                  "Line 13: a carriage return (CR) inside the line; the file's lines end in LF."}}) {
    const std::string path = testpaths::testData(fixture).string();
    TNetwork_Diagramm d;
    std::string error;
    EXPECT_FALSE(LoadOutFile(d, path, &error));
    EXPECT_EQ(error, path + ": " + reason);
  }
}

TEST(OutStoReaders, GroupNumberPastAnIntIsPassedOverLikeAnyUnknownGroup) {
  ScriptedDialogsScope scope;
  TNetwork_Diagramm out;
  std::string error;
  ASSERT_TRUE(LoadOutFile(out, testpaths::testData("diagram/group_overflow.out").string(), &error))
      << error;
  ASSERT_EQ(out.NodeCount(), 2);
  // "Group99999999999" and its value "x" are passed over, the group after them is read.
  EXPECT_EQ(out.Taxa[0].Info[3], (InfoPair{"Group1", "g1"}));
  EXPECT_EQ(out.Taxa[0].Info[5], InfoPair{});

  TNetwork_Diagramm sto;
  ASSERT_TRUE(LoadStoFile(sto, testpaths::testData("diagram/group_overflow.sto").string(), &error))
      << error;
  ASSERT_EQ(sto.NodeCount(), 2);
  EXPECT_EQ(sto.LinkCount(), 1);
  EXPECT_EQ(sto.SteinerNetwork, (SubTree{1}));
  for (const InfoPair& info : sto.Taxa[1].Info) EXPECT_EQ(info, InfoPair{});
}

// The solver's fixture names its taxa but not its median vectors, as every writer does: both
// programs read it (the window once took the padded key "   mv1" for an unnamed taxon).
TEST(OutReader, MedianVectorsNeedNoNameMapping) {
  ScriptedDialogsScope scope;
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, testpaths::testData("solver/network.out").string(), &error)) << error;
  EXPECT_EQ(d.NodeCount(), 10);
  EXPECT_EQ(d.LinkCount(), 12);
  EXPECT_EQ(d.Taxa[7].Name, "   mv1");
  EXPECT_EQ(d.Taxa[7].Label, "   mv1");
  EXPECT_EQ(d.Taxa[0].Label, "T1");
}

TEST(OutReader, MissingFileFails) {
  TNetwork_Diagramm d;
  std::string error;
  EXPECT_FALSE(LoadOutFile(d, "/nonexistent/x.out", &error));
  EXPECT_NE(error.find("/nonexistent/x.out"), std::string::npos);
}

// ---- .sto ----

std::string ToLf(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}
std::string ToCrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\r') continue;
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}
std::string ToCr(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\r') continue;
    out += c == '\n' ? '\r' : c;
  }
  return out;
}

TEST(StoReader, DemoFileReadsNetworkTreesAndSteinerNetwork) {
  ScriptedDialogsScope scope;
  TNetwork_Diagramm d;
  std::string error;
  const std::string path = testpaths::testData("diagram/demo.sto").string();
  const std::string before = testpaths::readFile(path);
  ASSERT_TRUE(LoadStoFile(d, path, &error)) << error;
  EXPECT_EQ(testpaths::readFile(path), before);  // opening never rewrites the file
  EXPECT_FALSE(std::filesystem::exists("Interim_Sto.txt"));

  EXPECT_EQ(d.NodeCount(), 6);
  EXPECT_EQ(d.LinkCount(), 4);
  EXPECT_EQ(d.Taxa[0].Frequency, 5);
  EXPECT_EQ(d.SteinerLength, 45);
  EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2, 3}));
  ASSERT_EQ(d.SteinerTreeCount(), 2);
  EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 3}));
  EXPECT_EQ(d.SteinerTrees[1], (SubTree{2, 3}));

  TNetwork_Diagramm out;
  ASSERT_TRUE(LoadOutFile(out, testpaths::testData("diagram/demo.out").string()));
  EXPECT_EQ(d.Taxa, out.Taxa);
  EXPECT_EQ(d.Links, out.Links);

  // Every reader starts from an empty diagram.
  TNetwork_Diagramm reused;
  ASSERT_TRUE(LoadDiaFile(reused, testpaths::testData("diagram/demo.dia").string()));
  ASSERT_TRUE(LoadStoFile(reused, path));
  EXPECT_TRUE(reused == d);
  ASSERT_TRUE(LoadOutFile(reused, testpaths::testData("diagram/demo.out").string()));
  EXPECT_TRUE(reused == out);
}

TEST(StoReader, LineEndsDoNotMatter) {
  ScriptedDialogsScope scope;
  // The solver's own file: LF lines around the CR LF lines of the embedded network.
  const std::string lf = testpaths::readFile(testpaths::testData("diagram/demo.sto"));
  TNetwork_Diagramm reference;
  ASSERT_TRUE(LoadStoFile(reference, testpaths::testData("diagram/demo.sto").string()));
  testpaths::TempDir dir;
  // Converted to CR LF once more, the network's lines end in CR CR LF.
  std::string crcrlf;
  for (const char c : lf) crcrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The solver's file of an .out file whose lines end in CR: the network keeps them, and after a
  // last line without its line end comes the LF that the solver adds.
  std::string crNetwork;
  for (std::size_t i = 0; i < lf.size(); ++i)
    if (!(lf[i] == '\n' && i > 0 && lf[i - 1] == '\r')) crNetwork += lf[i];
  std::string crNetworkUnended = crNetwork;
  const std::size_t lastEnd = crNetworkUnended.rfind("\rEnd\n");
  ASSERT_NE(lastEnd, std::string::npos);
  crNetworkUnended[lastEnd] = '\n';
  for (const auto& [name, text] : {std::pair{"lf", ToLf(lf)}, {"crlf", ToCrLf(lf)}, {"cr", ToCr(lf)},
                                   {"crcrlf", crcrlf}, {"crnetwork", crNetwork},
                                   {"crnetwork-unended", crNetworkUnended}}) {
    SCOPED_TRACE(name);
    testpaths::writeFile(dir.file(std::string(name) + ".sto"), text);
    TNetwork_Diagramm d;
    ASSERT_TRUE(LoadStoFile(d, dir.file(std::string(name) + ".sto")));
    EXPECT_TRUE(d == reference);
  }
}

TEST(StoReader, SectionsAfterTheNetworkAreReadAndSubnetworksIsNoSub) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("s.sto"),
                       "Section Network\n" + LinkList({kLinkHead + "1 ", Numbered(kLinkHead + "2 ", 2)}) +
                           "End\n\n"
                           "Section Subnetworks\nNumber 1\nCost 4\nEnd\n\n"
                           "Section MP-Network\nLink;2;2;1\nLink 1 1 2\nEnd\n\nEOF\n");
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadStoFile(d, dir.file("s.sto"), &error)) << error;
  EXPECT_EQ(d.LinkCount(), 2);
  EXPECT_EQ(d.SteinerLength, 4);
  EXPECT_EQ(d.SteinerTreeCount(), 0);
  EXPECT_EQ(d.SteinerNetwork, (SubTree{2, 1}));
}

TEST(StoReader, NonIntegerCountsAndLinkNumbersFail) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  for (const std::string text : {"Section Subnetworks\nNumber x\nEnd\n", "Section Subnetworks\nCost\nEnd\n",
                                   "Section Sub x\nEnd\n", "Section MP-Network\nLink\tone\ta\tb\nEnd\n"}) {
    SCOPED_TRACE(text);
    testpaths::writeFile(dir.file("bad.sto"), text);
    TNetwork_Diagramm d;
    std::string error;
    EXPECT_FALSE(LoadStoFile(d, dir.file("bad.sto"), &error));
    EXPECT_NE(error.find("is not an integer"), std::string::npos) << error;
  }
}

// A file cut off, or whose parts disagree, is refused with a reason and never read half-named.
struct BrokenFile {
  const char* name;
  const char* fixture;   // under tests/data/diagram
  const char* cutBefore; // the file ends just before this text (empty: cut in mid-line at half)
  const char* replace;   // or: this text ...
  const char* with;      // ... becomes this one
  const char* reason;    // part of the error
};

class BrokenFiles : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFiles, AreRefusedWithTheirReason) {
  ScriptedDialogsScope scope;
  const BrokenFile& c = GetParam();
  std::string text = testpaths::readFile(testpaths::testData(std::string("diagram/") + c.fixture));
  if (c.replace != nullptr) {
    const std::size_t at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.replace).size(), c.with);
  } else if (std::string(c.cutBefore).empty()) {
    text.resize(text.size() / 2);
    ASSERT_NE(text.back(), '\n');
  } else {
    const std::size_t at = text.find(c.cutBefore);
    ASSERT_NE(at, std::string::npos);
    text.resize(at);
  }
  testpaths::TempDir dir;
  const std::string path = dir.file(c.fixture);
  testpaths::writeFile(path, text);
  TNetwork_Diagramm d;
  std::string error;
  const bool sto = std::string(c.fixture).ends_with(".sto");
  EXPECT_FALSE(sto ? LoadStoFile(d, path, &error) : LoadOutFile(d, path, &error));
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  EXPECT_TRUE(scope.dialogs.messages().empty());  // the caller tells the user
  EXPECT_EQ(testpaths::readFile(path), text);     // and the file stays as it was
}

INSTANTIATE_TEST_SUITE_P(
    CutOrInconsistent, BrokenFiles,
    ::testing::Values(
        BrokenFile{"StoInMidLine", "demo.sto", "", nullptr, nullptr, "\"Network\" has no End line"},
        BrokenFile{"StoInItsNetwork", "demo.sto", "Mapping of character;    14", nullptr, nullptr,
                   "\"Network\" has no End line"},
        BrokenFile{"StoAfterItsNetwork", "demo.sto", "End\n\nEOF", nullptr, nullptr,
                   "\"Network\" has no End line"},
        BrokenFile{"StoInATree", "demo.sto", "Link\t2\tmv   1\t2\nLink\t3", nullptr, nullptr,
                   "\"Sub 2\" has no End line"},
        BrokenFile{"StoBeforeItsNetwork", "demo.sto", "Section Network", nullptr, nullptr,
                   "no network section"},
        BrokenFile{"StoTreeCountDisagrees", "demo.sto", nullptr, "Tree-Edges 2", "Tree-Edges 4",
                   "announces 4 links but lists 2"},
        BrokenFile{"StoNetworkCountDisagrees", "demo.sto", nullptr, "MP-Edges 3", "MP-Edges 2",
                   "announces 2 links but lists 3"},
        // Claims of the solver's result that its trees and network do not bear out.
        BrokenFile{"StoNegativeCost", "demo.sto", nullptr, "Cost 45", "Cost -45",
                   "Line 12: the cost -45 is negative."},
        BrokenFile{"StoCostNotTheTreesLength", "demo.sto", nullptr, "Cost 45", "Cost 44",
                   "Line 12: the cost 44 is not the length of tree 1 (line 16), which is 45 under the network's "
                   "weights."},
        BrokenFile{"StoMoreTreesThanSections", "demo.sto", nullptr, "Number 2", "Number 3",
                   "Line 11: the file says 3 trees, but holds 2 tree sections."},
        BrokenFile{"StoFewerTreesThanSections", "demo.sto", nullptr, "Number 2", "Number 1",
                   "Line 11: the file says 1 trees, but holds 2 tree sections."},
        BrokenFile{"StoTreeSectionTwice", "demo.sto", nullptr, "Section Sub 2", "Section Sub 1",
                   "Line 22: a second section Sub 1."},
        BrokenFile{"StoTreeSectionOutOfStep", "demo.sto", nullptr, "Section Sub 2", "Section Sub 3",
                   "Line 22: the section Sub 3 where Sub 2 was expected."},
        BrokenFile{"StoBlankLinkOtherEnds", "demo.sto", nullptr, "Link\t3\tmv   1\t3", "Link 3 mv   1 4",
                   "Line 7: link 3 joins mv 1 4, but link 3 of the network joins 3 and mv   1."},
        BrokenFile{"StoLinkLineWithoutNumber", "demo.sto", nullptr, "Link\t1\tmv   1\t1", "Link",
                   "Line 5: the link line is malformed."},
        BrokenFile{"StoLinkLineWithOneEnd", "demo.sto", nullptr, "Link\t1\tmv   1\t1", "Link\t1\tmv   1",
                   "Line 5: the link line names one end of link 1 only."},
        // A link listed twice where the count still agrees stands for one left out.
        BrokenFile{"StoNetworkLinkListedTwice", "demo.sto", nullptr, "Link\t2\t2\tmv   1", "Link\t1\tmv   1\t1",
                   "Line 6: link 1 is listed a second time in the section \"MP-Network\" (first in line 5)."},
        BrokenFile{"StoTreeLinkListedTwice", "demo.sto", nullptr, "Link\t3\t3\tmv   1", "Link\t1\t1\tmv   1",
                   "Line 19: link 1 is listed a second time in the section \"Sub 1\" (first in line 18)."},
        // The network of shortest trees is their union.
        BrokenFile{"StoTreeLinkOutsideTheNetworkOfShortestTrees", "demo.sto", nullptr,
                   "MP-Edges 3\nLink\t1\tmv   1\t1\n", "MP-Edges 2\n",
                   "Line 17: link 1 of tree 1 is not in the network of shortest trees (section \"MP-Network\")."},
        BrokenFile{"StoSecondNetworkOfShortestTrees", "demo.sto", nullptr, "Section Subnetworks",
                   "Section MP-Network\nMP-Edges 1\nLink\t1\tmv   1\t1\nEnd\n\nSection Subnetworks",
                   "Line 10: a second section MP-Network."},
        // A link number alone cannot be checked against the network's link.
        BrokenFile{"StoLinkLineWithoutEnds", "demo.sto", nullptr, "Link\t1\tmv   1\t1", "Link\t1",
                   "Line 5: the link line names no ends of link 1."},
        BrokenFile{"StoLinkLineWithoutEndsApartByBlanks", "demo.sto", nullptr, "Link\t1\tmv   1\t1", "Link 1",
                   "Line 5: the link line names no ends of link 1."},
        // Sections after the EOF line are read as any other.
        BrokenFile{"StoTreeAfterTheEofLine", "demo.sto", nullptr, "EOF\n",
                   "EOF\nSection Sub 3\nTree-Edges 2\nLink\t1\tmv   1\t1\nLink\t3\t3\tmv   1\nEnd\n",
                   "Line 11: the file says 2 trees, but holds 3 tree sections."},
        BrokenFile{"StoNoEofAfterASectionPastTheNetwork", "demo.sto", nullptr, "End\n\nEOF\n",
                   "End\n\nSection Sub 3\nTree-Edges 1\nLink\t4\t4\t3\nEnd\n",
                   "The file is cut off: it ends at line 109 without its EOF line."},
        BrokenFile{"OutInMidLine", "demo.out", "of character 5 ", nullptr, nullptr,
                   "has no line end"},
        BrokenFile{"OutInCharacterNames", "demo.out", "Mapping of character;    14", nullptr, nullptr,
                   "character 14 is weighted but not named"},
        BrokenFile{"OutBeforeTaxonNames", "demo.out", "Mapping of taxon;     1", nullptr, nullptr,
                   "taxon 1 is not named"},
        BrokenFile{"OutInTaxonNames", "demo.out", "Mapping of taxon;     4", nullptr, nullptr,
                   "taxon 4 is not named"},
        BrokenFile{"OutCrInsideALink", "demo.out", nullptr, "3      a 7", "3      a\r7",
                   "Line 11: a carriage return (CR) inside the line"},
        // The network of a .sto is read as an .out file: a CR of its own is no line end there.
        BrokenFile{"StoCrInsideALink", "demo.sto", nullptr, "3      a 7", "3      a\r7",
                   "Line 39: a carriage return (CR) inside the line"},
        // Nor does it start an "End" line there.
        BrokenFile{"StoCrAndEndInsideALink", "demo.sto", nullptr, "3      a 7", "3      a\rEnd 7",
                   "Line 39: a carriage return (CR) inside the line"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character named twice takes its later name; the names of taxa, their information and the
// equivalent taxa find their nodes by name wherever those stand among thousands.
TEST(OutReader, NamesFindTheirCharactersAndNodesInALargeNetwork) {
  ScriptedDialogsScope scope;
  std::string text = testpaths::readFile(testpaths::testData("diagram/demo.out"));
  const std::string pos3 = "Mapping of character;     3;pos3";
  const std::size_t at = text.find(pos3);
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1, "Mapping of character;     3;third\r\n");
  // 3000 more median vectors on a chain from taxon 4, each with its frequency line and name.
  const auto mv = [](int k) {
    const std::string n = std::to_string(k);
    return "mv" + std::string(n.size() < 4 ? 4 - n.size() : 0, ' ') + n;
  };
  std::string links, frequencies, mappings;
  for (int k = 2; k <= 3001; ++k) {
    const std::string from = k == 2 ? "     4" : mv(k - 1);
    links += Numbered("Link    1 0 Seq. " + from + " with Seq. " + mv(k) + ", mutations at 20     b ", k + 3) + "\r\n";
    frequencies += "Frequ. of taxon   " + mv(k) + " :    0\r\n";
    mappings += "Mapping of taxon;" + mv(k) + ";m" + std::to_string(k) + "\r\n";
  }
  text.insert(text.find("*****"), links);
  text.insert(text.find("Frequ. of taxon   mv   1"), frequencies);
  text.insert(text.find("Mapping of taxon;mv   1"), mappings);
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("large.out"), text);
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, dir.file("large.out"), &error)) << error;
  ASSERT_EQ(d.NodeCount(), 3006);
  ASSERT_EQ(d.LinkCount(), 3004);
  EXPECT_EQ(d.Links[0].Mutations[0].Name, "third");
  EXPECT_EQ(d.Links[2].Mutations[0].Name, "pos5");
  EXPECT_EQ(d.Links[3003].Mutations[0].Name, "pos20");
  EXPECT_EQ(d.Taxa[0].Label, "Alpha");
  EXPECT_EQ(d.Taxa[0].Frequency, 5);  // taxon 5 is still counted into taxon 1
  EXPECT_EQ(d.Taxa[4].Info[2], (InfoPair{"Lineage", "H3"}));
  EXPECT_EQ(d.Taxa[5].Name, mv(2));
  EXPECT_EQ(d.Taxa[5].Label, "m2");
  EXPECT_EQ(d.Taxa[3004].Label, "m3001");
  EXPECT_EQ(d.Taxa[3005].Label, "mv   1");
}

TEST(OutReader, ALastLineWithoutItsLineEndIsTakenOnlyWhenItShowsItselfWhole) {
  // Every writer ends its last line; without its line end the last line may have lost characters
  // (a weight "12" cut to "1" reads as another weight). The information line that ends the file
  // ends with its Group3 field: whole, it is read as if it had its line end.
  ScriptedDialogsScope scope;
  std::string text = testpaths::readFile(testpaths::testData("diagram/demo.out"));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("edited.out"), text);
  TNetwork_Diagramm d, ended;
  std::string error;
  ASSERT_TRUE(LoadOutFile(d, dir.file("edited.out"), &error)) << error;
  ASSERT_TRUE(LoadOutFile(ended, testpaths::testData("diagram/demo.out").string(), &error)) << error;
  EXPECT_EQ(d.NodeCount(), ended.NodeCount());
  EXPECT_EQ(d.LinkCount(), ended.LinkCount());
  EXPECT_EQ(d.Taxa.back().Info, ended.Taxa.back().Info);
  // One character less and it is cut.
  text.pop_back();
  testpaths::writeFile(dir.file("edited.out"), text);
  EXPECT_FALSE(LoadOutFile(d, dir.file("edited.out"), &error));
  EXPECT_NE(error.find("is cut off: its last line (75) has no line end."), std::string::npos) << error;
  EXPECT_EQ(d.NodeCount(), 0);
}

TEST(StoReader, TwoNetworkSectionsAreRefused) {
  // One result holds one network; two would be drawn as one network of both.
  ScriptedDialogsScope scope;
  std::string text = testpaths::readFile(testpaths::testData("diagram/demo.sto"));
  const std::size_t network = text.find("Section Network");
  const std::size_t eof = text.find("EOF");
  ASSERT_NE(network, std::string::npos);
  ASSERT_NE(eof, std::string::npos);
  text.insert(eof, text.substr(network, eof - network));
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("twice.sto"), text);
  TNetwork_Diagramm d;
  std::string error;
  EXPECT_FALSE(LoadStoFile(d, dir.file("twice.sto"), &error));
  EXPECT_NE(error.find(": a second network section."), std::string::npos) << error;
  EXPECT_EQ(d.NodeCount(), 0);
  EXPECT_EQ(d.LinkCount(), 0);
}

// ---- The table shared with the solver's reader ----

class WindowReaderOnTheSharedTable : public ::testing::TestWithParam<outcases::Variant> {};

TEST_P(WindowReaderOnTheSharedTable, TakesOrRefusesAsTheSolverDoesAndReadsTheSameNetwork) {
  const outcases::Variant& v = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  const std::string path = dir.file("n.out");
  testpaths::writeFile(path, outcases::text(v));
  TNetwork_Diagramm d;
  std::string error;
  const bool taken = LoadOutFile(d, path, &error);
  ASSERT_EQ(taken, v.taken()) << error;
  if (!taken) {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(d.NodeCount(), 0);
    EXPECT_EQ(d.LinkCount(), 0);
    return;
  }
  ASSERT_EQ(static_cast<std::size_t>(d.LinkCount()), v.c.links.size());
  static const auto trimmed = [](const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  for (std::size_t k = 0; k < v.c.links.size(); ++k) {
    const LinkType& link = d.Links[k];
    EXPECT_EQ(trimmed(link.Taxon1), v.c.links[k].a) << "link " << k + 1;
    EXPECT_EQ(trimmed(link.Taxon2), v.c.links[k].b) << "link " << k + 1;
    // A field of blanks at the line's end is drawn as a blank mutation that mutates nothing.
    const auto mutations = std::count_if(link.Mutations.begin(), link.Mutations.end(),
                                         [](const MutationType& m) { return !trimmed(m.Character).empty(); });
    EXPECT_EQ(mutations, v.c.links[k].mutations) << "link " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowReaderOnTheSharedTable, ::testing::ValuesIn(outcases::variants()),
                         [](const auto& info) { return outcases::testName(info.param); });

// Files that differ from the solver's own where their meaning is certain read as the solver's
// file does: the same network, trees and network of shortest trees.
struct EditedSto {
  const char* name;
  const char* replace;  // every occurrence of this text ...
  const char* with;     // ... becomes this one
};
void PrintTo(const EditedSto& c, std::ostream* os) { *os << c.name; }

class EditedStoFiles : public ::testing::TestWithParam<EditedSto> {};

TEST_P(EditedStoFiles, ReadAsTheSolversFile) {
  ScriptedDialogsScope scope;
  const EditedSto& c = GetParam();
  const std::string path = testpaths::testData("diagram/demo.sto").string();
  TNetwork_Diagramm reference;
  ASSERT_TRUE(LoadStoFile(reference, path));
  std::string text = testpaths::readFile(path);
  std::size_t replaced = 0;
  for (std::size_t at = text.find(c.replace); at != std::string::npos; at = text.find(c.replace, at)) {
    text.replace(at, std::string(c.replace).size(), c.with);
    at += std::string(c.with).size();
    ++replaced;
  }
  ASSERT_GT(replaced, 0u);
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("edited.sto"), text);
  TNetwork_Diagramm d;
  std::string error;
  ASSERT_TRUE(LoadStoFile(d, dir.file("edited.sto"), &error)) << error;
  EXPECT_TRUE(d == reference);
  EXPECT_TRUE(scope.dialogs.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditedStoFiles,
    ::testing::Values(
        // The network is the last section the solver writes: nothing but "EOF" can be missing.
        EditedSto{"NoEofLine", "EOF\n", ""},
        EditedSto{"CutInTheEofLine", "EOF\n", "EO"},
        // Blanks where the solver writes tabs: the number is the first word, the names the rest.
        EditedSto{"LinkFieldsApartByBlanks", "\t", " "},
        EditedSto{"LinkFieldsApartByRunsOfBlanks", "\t", "   "},
        // A tab in a mutation field is white space around its character, which keeps its weight:
        // the trees cost what the file says.
        EditedSto{"TabInAMutationField", "3      a 7", "3  \t   a 7"},
        // The network of an .out file whose last line ends in CR alone, in a file of LF lines.
        EditedSto{"LastNetworkLineEndedByCr", "\r\nEnd\n", "\rEnd\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
