/*
 * Checks how tesmo::parseOutFile reads an .out text file into a Graph and a NameSpace, and how
 * readOutFile builds a network from one. The helpers write link, weight and frequency lines in
 * fixed columns, join them into a file and parse it through the fixture, which writes to a file in
 * the LogCapture's directory. Costs are read from arc 2k-1 of each link k before any adjacency is
 * built. Table-driven cases check that each malformed file is refused with an error that starts
 * with a given text and names the file path. A last suite runs the solver's reader over the table
 * it shares with the drawing window's reader.
 */
#include "OutReader.h"

#include "LogCapture.h"
#include "OutFileCases.h"

#include <gtest/gtest.h>

#include <sstream>

using tesmo::Graph;
using tesmo::NameSpace;

namespace {

// One link line in the writer's fixed columns; muts are the position fields' numbers.
std::string linkLine(int k, const std::string& a, const std::string& b, const std::vector<std::string>& muts) {
  // "Link" is followed by k right-aligned in 5 columns, so k=1 gives "Link    1". From 100000 on,
  // k takes 6 or more columns and shifts the rest of the line right. Each name is right-aligned in
  // 6 columns.
  std::ostringstream s;
  s << "Link" << std::setw(5) << k << " 0 Seq. " << std::setw(6) << a << " with Seq. " << std::setw(6) << b
    << ", mutations at ";
  // Each mutation is left-aligned in 6 columns and followed by " a ", so "7" becomes "7      a ",
  // a field of 9 characters.
  for (const auto& m : muts) s << std::left << std::setw(6) << m << std::right << " a ";
  return s.str();
}

// Builds one weight line: the position is left-aligned in 6 columns, then " : " and the weight
// right-aligned in 3. A weight wider than 3 digits simply widens the line.
std::string weightLine(const std::string& position, int weight) {
  std::ostringstream s;
  s << "Weight of character " << std::left << std::setw(6) << position << std::right << " : " << std::setw(3)
    << weight;
  return s.str();
}

// Every line gets the line end, the last one included. A file without a final line end is refused
// as cut short, so dropping the last eol would change the outcome.
std::string join(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + eol;
  return text;
}

class OutReaderTest : public ::testing::Test {
protected:
  // Parses text as an .out file; the graph is not yet adjacency-ordered.
  bool parse(const std::string& text) {
    testpaths::writeFile(path_, text);
    // On failure the reader leaves its message in error, which the tests search for the path and a
    // leading text.
    return tesmo::parseOutFile(path_, graph, names, error);
  }
  std::vector<std::string> nodeNames() const {
    std::vector<std::string> v;
    // Names are numbered from 1 to count in the order they were first added, which the tests
    // compare as lists.
    for (int i = 1; i <= names.count(); ++i) v.push_back(names.name(i));
    return v;
  }
  std::vector<int> costs() const {
    std::vector<int> v;
    // Link k owns the arc pair 2k-1 and 2k, so the odd arc carries the link's cost. This holds
    // only while the graph has not been rebuilt by buildAdjacency.
    for (int k = 1; k <= graph.E; ++k) v.push_back(graph.arcs[2 * k - 1].cost);
    return v;
  }

  // The capture must stay declared before path_: members are built in declaration order, and path_
  // takes its directory from the capture.
  tesmotest::LogCapture capture{2};
  std::string path_ = capture.dir().file("n.out");
  Graph graph;
  // Every fresh NameSpace in these tests is built with these same three arguments.
  NameSpace names{9, 100, false};
  std::string error;
};

TEST_F(OutReaderTest, ReadsTheStarFixture) {
  ASSERT_TRUE(tesmo::parseOutFile(testpaths::testData("solver/star.out").string(), graph, names, error)) << error;
  // "mv1" is the only name that is not a terminal, so the three terminals are nodes 1, 3 and 4.
  EXPECT_EQ(nodeNames(), (std::vector<std::string>{"1", "mv1", "2", "3"}));
  EXPECT_EQ(graph.V, 4);
  EXPECT_EQ(graph.E, 4);
  ASSERT_EQ(graph.R, 3);
  // The terminals array is indexed from 1, so entries 1 to R are taken from begin()+1.
  EXPECT_EQ(std::vector<int>(graph.terminals.begin() + 1, graph.terminals.begin() + 4), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(costs(), (std::vector<int>{1, 1, 1, 3}));
  // Arc pairs 2k-1/2k with the link's ordinal as label.
  EXPECT_EQ(graph.arcs[7], (tesmo::Arc{1, 3, 3}));
  // Link 4 runs from node 1 ("1") to node 3 ("2") at cost 3, and its reverse arc swaps the ends.
  // Both arcs carry 4, the link's ordinal, in ID, and IDcount ends at 2E = 8.
  EXPECT_EQ(graph.arcs[8], (tesmo::Arc{3, 1, 3}));
  EXPECT_EQ(graph.ID[7], 4);
  EXPECT_EQ(graph.ID[8], 4);
  EXPECT_EQ(graph.IDcount, 8);
}

TEST_F(OutReaderTest, WeightsStandAnywhereButOnlyOncePerCharacter) {
  // Weight lines before the link list and after its star line both count. Link 1 costs 5 + 2 = 7
  // for positions 7 and 8. Link 2 has no mutations and costs 0.
  const std::vector<std::string> lines = {weightLine("7", 5), "Final links : ", "", linkLine(1, "1", "2", {"7", "8"}),
                                          linkLine(2, "2", "mv3", {}), "*****", weightLine("8", 2)};
  ASSERT_TRUE(parse(join(lines))) << error;
  EXPECT_EQ(costs(), (std::vector<int>{7, 0}));
  // A second weight line for a character is refused, not decided by the last one.
  std::vector<std::string> twice = lines;
  twice.push_back(weightLine("7", 4));
  // The graph and names are rebuilt so that the second parse starts from an empty network.
  graph = Graph();
  names = NameSpace(9, 100, false);
  EXPECT_FALSE(parse(join(twice)));
  EXPECT_NE(error.find("a second weight line for character '7' in line 8 of "), std::string::npos) << error;
}

// The drawing window shows a last, shorter field as a mutation; the solver costs it.
TEST_F(OutReaderTest, AShortLastMutationFieldCounts) {
  // Each line ends in a last field shorter than the 9 columns linkLine writes: "12  " has 4
  // characters, "12 " has 3 and "4" has 1. With weights 12 → 9 and 4 → 2, the costs are 9, 9 and 9
  // + 2 = 11.
  std::string exactlyFour = linkLine(1, "1", "2", {}) + "12  ";
  std::string three = linkLine(2, "1", "3", {}) + "12 ";
  std::string one = linkLine(3, "1", "3", {"12"}) + "4";
  ASSERT_TRUE(parse(join({"Final links : ", exactlyFour, three, one, "*", weightLine("12", 9), weightLine("4", 2)})))
      << error;
  EXPECT_EQ(costs(), (std::vector<int>{9, 9, 11}));
}

TEST_F(OutReaderTest, LineEndsAndLongLines) {
  std::vector<std::string> muts;
  // 2000 fields of 9 characters each make a mutation list of 18000 characters.
  for (int i = 1; i <= 2000; ++i) muts.push_back(std::to_string(i));  // 18000 characters
  std::vector<std::string> lines = {"Final links : ", linkLine(1, "1", "2", muts), linkLine(2, "2", "3", {"5"}), "*"};
  for (int i = 1; i <= 2000; ++i) lines.push_back(weightLine(std::to_string(i), 1));
  // Link 1 sums 2000 weights of 1 and link 2 costs position 5's weight of 1. The same lines must
  // give the same costs with LF and with CRLF endings.
  ASSERT_TRUE(parse(join(lines, "\n"))) << error;
  EXPECT_EQ(costs(), (std::vector<int>{2000, 1}));
  graph = Graph();
  names = NameSpace(9, 100, false);
  ASSERT_TRUE(parse(join(lines, "\r\n"))) << error;
  EXPECT_EQ(costs(), (std::vector<int>{2000, 1}));
}

TEST_F(OutReaderTest, OnlyNamesBeginningWithLowerMvAreOptional) {
  ASSERT_TRUE(parse(join({"Final links : ", linkLine(1, "mv12", "m12", {}), linkLine(2, "Mv12", "MV3", {}),
                          linkLine(3, "mv3", "1", {}), "*"})))
      << error;
  EXPECT_EQ(nodeNames(), (std::vector<std::string>{"mv12", "m12", "Mv12", "MV3", "mv3", "1"}));
  // Only "mv12" (node 1) and "mv3" (node 5) begin with a lowercase "mv", so nodes 2, 3, 4 and 6
  // are the terminals. "m12", "Mv12" and "MV3" count as terminals.
  EXPECT_EQ(std::vector<int>(graph.terminals.begin() + 1, graph.terminals.begin() + 1 + graph.R),
            (std::vector<int>{2, 3, 4, 6}));
}

TEST_F(OutReaderTest, ParallelLinksKeepTheCheaperOne) {
  // Links 1 and 2 join the same pair of nodes at costs 2 and 1. Link 3 joins 2 and 3 at cost 1.
  ASSERT_TRUE(parse(join({"Final links : ", linkLine(1, "1", "2", {"1", "2"}), linkLine(2, "2", "1", {"3"}),
                          linkLine(3, "2", "3", {"1"}), "*", weightLine("1", 1), weightLine("2", 1),
                          weightLine("3", 1)})))
      << error;
  // buildAdjacency merges the parallel links, which leaves E at 2.
  graph.buildAdjacency();
  EXPECT_EQ(graph.E, 2);
  // findArc returns a positive arc index when the arc exists, which the next assertion requires.
  const int arc = graph.findArc(1, 2);
  ASSERT_GT(arc, 0);
  EXPECT_EQ(graph.arcs[arc].cost, 1);
  EXPECT_EQ(graph.ID[arc], 2);  // the label of the link kept
}

TEST_F(OutReaderTest, LinesInTheListThatAreNoLinksArePassedOver) {
  // A line inside the list that is not a link is skipped, adding neither a node nor an edge.
  ASSERT_TRUE(parse(join({"Final links : ", linkLine(1, "1", "2", {}), "Some other line", "*"}))) << error;
  EXPECT_EQ(nodeNames(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(graph.E, 1);
}

// The key is right-aligned in 6 columns and the frequency in 4, which is the layout the refusal
// table writes by hand.
std::string frequencyLine(const std::string& key, int frequency) {
  std::ostringstream s;
  s << "Frequ. of taxon   " << std::setw(6) << key << " : " << std::setw(4) << frequency;
  return s.str();
}

// Keys longer than their 6 columns (median vectors from mv10000 on) push the rest of their line to
// the right and read back unchanged, in link and frequency lines alike.
TEST_F(OutReaderTest, KeysLongerThanSixColumnsReadBackWhole) {
  const std::vector<std::string> lines = {
      "Final links : ", "", linkLine(1, "mv10000", "1", {"7"}), linkLine(2, "mv9999", "mv10000", {"7", "8"}),
      linkLine(3, "mv123456", "mv10000", {"8"}), "*****",
      frequencyLine("1", 1), frequencyLine("mv9999", 0), frequencyLine("mv10000", 0), frequencyLine("mv123456", 0),
      "*****", weightLine("7", 2), weightLine("8", 5), "*****"};
  // The 7-character "mv10000" takes one column more than its 6, so ", mutations" starts one column
  // later than usual.
  ASSERT_EQ(lines[3].substr(0, 48), "Link    2 0 Seq. mv9999 with Seq. mv10000, mutat");
  ASSERT_TRUE(parse(join(lines))) << error;
  EXPECT_EQ(nodeNames(), (std::vector<std::string>{"mv10000", "1", "mv9999", "mv123456"}));
  // With weights 7 → 2 and 8 → 5, link 1 costs 2, link 2 costs 2 + 5 = 7 and link 3 costs 5. Only
  // "1" is a terminal, so R is 1.
  EXPECT_EQ(costs(), (std::vector<int>{2, 7, 5}));
  EXPECT_EQ(graph.R, 1);
}

// label names the case in test output, lines are the file's lines, and errorStart is the text the
// error must begin with.
struct BadCase {
  const char* label;
  std::vector<std::string> lines;
  const char* errorStart;
};
// Makes gtest print a case by its label instead of dumping its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class OutReaderRefuses : public OutReaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(OutReaderRefuses, MalformedInput) {
  EXPECT_FALSE(parse(join(GetParam().lines)));
  // rfind(prefix, 0) == 0 tests that error starts with the prefix. The rest of the message holds
  // the path.
  EXPECT_EQ(error.rfind(GetParam().errorStart, 0), 0u) << error;
  EXPECT_NE(error.find(path_), std::string::npos) << error;
}

// join ends each of these lines in CRLF. The link cases write their columns by hand so they can
// break one column at a time. "shiftedTooFar", for example, puts one blank more after a 6-digit
// number than linkLine would.
INSTANTIATE_TEST_SUITE_P(
    Table, OutReaderRefuses,
    ::testing::Values(
        BadCase{"shortLink", {"Final links : ", "Link    1 0 Seq.      1 with Seq."}, "malformed link line 2 of "},
        BadCase{"shiftedTooFar", {"Final links : ", "Link100000  0 Seq.      1 with Seq.      2, mutations at "},
                "malformed link line 2 of "},
        BadCase{"noNumber", {"Final links : ", "Link      0 Seq.      1 with Seq.      2, mutations at "},
                "malformed link line 2 of "},
        BadCase{"tabInFirstName", {"Final links : ", "Link    1 0 Seq.    1\t2 with Seq.      2, mutations at "},
                "tab in node name in line 2 of "},
        BadCase{"tabInSecondName",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq. \tmv2  , mutations at "},
                "tab in node name in line 2 of "},
        BadCase{"noSecondName", {"Final links : ", "Link    1 0 Seq.      1 with Seq.       , mutations at "},
                "malformed link line 2 of "},
        BadCase{"weightWithoutColon", {"Weight of character 1         5"}, "malformed weight line 1 of "},
        BadCase{"weightNotANumber", {"Weight of character 1      : abc"}, "malformed weight line 1 of "},
        BadCase{"weightTrailingText", {"Weight of character 1      :  5x"}, "malformed weight line 1 of "},
        BadCase{"weightShort", {"Weight of character 1"}, "malformed weight line 1 of "},
        BadCase{"weightNegative", {"Weight of character 1      :  -5"}, "weight out of range 0..1600000000 in line 1 of "},
        BadCase{"weightTooLarge", {"Weight of character 1      : 1600000001"},
                "weight out of range 0..1600000000 in line 1 of "},
        BadCase{"weightHuge", {"Weight of character 1      : 99999999999999999999999"},
                "weight out of range 0..1600000000 in line 1 of "},
        // Lines that disagree with the rest of the file.
        BadCase{"linkOutsideTheList", {"Link    1 0 Seq.      1 with Seq.      2, mutations at "},
                "link line outside the link list in line 1 of "},
        BadCase{"linkNumberOutOfStep",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.      2, mutations at ",
                 "Link    3 0 Seq.      1 with Seq.      3, mutations at ", "*"},
                "link number 3 where link 2 was expected in line 3 of "},
        BadCase{"twoNodesWithOneName",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.    mv1, mutations at ", "*",
                 "Frequ. of taxon        1 :    1", "Frequ. of taxon      mv1 :    0",
                 "Frequ. of taxon      mv1 :    0", "*"},
                "a second node named 'mv1' in line 6 of "},
        BadCase{"linkEndNoNode",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.    mv1, mutations at ",
                 "Link    2 0 Seq.      1 with Seq.    mv2, mutations at ", "*",
                 "Frequ. of taxon        1 :    1", "Frequ. of taxon      mv1 :    0", "*"},
                "link end 'mv2' in line 3 of "},
        BadCase{"malformedFrequency", {"Frequ. of taxon    mv1 :    0"}, "malformed frequency line 1 of "},
        BadCase{"frequencyKeyOfBlankAndTab", {"Frequ. of taxon   \t      :    1"}, "malformed frequency line 1 of "},
        // A frequency with a digit or a sign is a number, and must be whole: read as 1, these
        // would solve another network.
        BadCase{"frequencyInExponentForm", {"Frequ. of taxon        1 :  1e3"},
                "frequency '1e3' is not a whole number in line 1 of "},
        BadCase{"frequencyWithALetter", {"Frequ. of taxon        1 :   1x"},
                "frequency '1x' is not a whole number in line 1 of "},
        BadCase{"frequencyWithAFraction", {"Frequ. of taxon        1 :  1.5"},
                "frequency '1.5' is not a whole number in line 1 of "},
        BadCase{"frequencyOfTwoNumbers", {"Frequ. of taxon        1 :  1 2"},
                "frequency '1 2' is not a whole number in line 1 of "},
        // A CR of its own would cut the link's second mutation off.
        BadCase{"crInsideALink",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.      2, mutations at 1      a\r2      a ", "*"},
                "carriage return (CR) inside line 2 of "},
        BadCase{"nameTooLong",
                {"Final links : ", "Link    1 0 Seq. mv1234567 with Seq.      2, mutations at ", "*"},
                "node name 'mv1234567' longer than 8 characters in line 2 of "},
        BadCase{"longKeyWithBlank",
                {"Final links : ", "Link    1 0 Seq. mv 10000 with Seq.      2, mutations at ", "*"},
                "malformed link line 2 of "},
        // Files cut short at a line end.
        BadCase{"linkListUnclosed", {"Final links : ", "Link    1 0 Seq.      1 with Seq.      2, mutations at "},
                "out file cut short: the link list has no closing star line ("},
        BadCase{"frequenciesUnclosed",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.      2, mutations at ", "*",
                 "Frequ. of taxon        1 :    1"},
                "out file cut short after line 4: the frequencies have no closing star line ("},
        BadCase{"weightsUnclosed",
                {"Final links : ", "Link    1 0 Seq.      1 with Seq.      2, mutations at 1      a ", "*",
                 "Frequ. of taxon        1 :    1", "Frequ. of taxon        2 :    1", "*",
                 "Weight of character 1      :  12"},
                "out file cut short after line 7: the weights have no closing star line ("}),
    [](const auto& info) { return std::string(info.param.label); });

// The solver's infinity 1600000000 means "no edge": a link must cost less.
TEST_F(OutReaderTest, ALinkMustCostLessThanTheInfinity) {
  // A link cost of 1599999999 is accepted. Position 2's weight of 1600000000 is read, but no link
  // here uses it.
  ASSERT_TRUE(parse(join({"Final links : ", linkLine(1, "1", "2", {"1"}), "*", weightLine("1", 1599999999),
                          weightLine("2", 1600000000)})))
      << error;
  EXPECT_EQ(costs(), (std::vector<int>{1599999999}));
  graph = Graph();
  names = NameSpace(9, 100, false);
  // A link costing exactly 1600000000 is refused, and the message is compared in full.
  EXPECT_FALSE(parse(join({"Final links : ", linkLine(1, "1", "2", {"2"}), "*", weightLine("2", 1600000000)})));
  EXPECT_EQ(error, "edge to large:1600000000 in line 2 of " + path_);
}

// From link 100000 on the number pushes the rest of its line to the right by its extra digits.
TEST_F(OutReaderTest, LinkNumbersOfSixDigitsAndMoreShiftTheirLines) {
  // Links 1..99998 join the same two nodes; the parallel copies do not matter here.
  std::vector<std::string> lines = {"Final links : "};
  for (int k = 1; k <= 99998; ++k) lines.push_back(linkLine(k, "1", "2", {"2"}));
  struct Link {
    int k;
    const char* a;
    const char* b;
    std::vector<std::string> muts;
  };
  for (const Link& l : {Link{99999, "3", "mv4", {"1"}}, Link{100000, "5", "mv0", {"2"}},
                        Link{100001, "4", "mv2", {"1", "2"}}})
    lines.push_back(linkLine(l.k, l.a, l.b, l.muts));
  lines.push_back("*");
  lines.push_back(weightLine("1", 3));
  lines.push_back(weightLine("2", 5));
  ASSERT_TRUE(parse(join(lines))) << error;
  // "Link100000" fills 10 columns, while "Link99999" fills 9, so " 0 Seq. " starts one column
  // later.
  EXPECT_EQ(lines[100000].substr(10, 8), " 0 Seq. ");  // one column further than in link 99999
  EXPECT_EQ(nodeNames(), (std::vector<std::string>{"1", "2", "3", "mv4", "5", "mv0", "4", "mv2"}));
  const std::vector<int> all = costs();
  // With weights 1 → 3 and 2 → 5, the last three links cost 3, 5 and 3 + 5 = 8.
  EXPECT_EQ(std::vector<int>(all.end() - 3, all.end()), (std::vector<int>{3, 5, 8}));
}

TEST_F(OutReaderTest, ALinkAboveTheLimitIsTooLarge) {
  EXPECT_FALSE(parse(join({"Final links : ", linkLine(1, "1", "2", {"1", "2"}), "*", weightLine("1", 1600000000),
                           weightLine("2", 1600000000)})));
  // Two weights at the limit sum to 3200000000, more than a 32-bit signed int holds, and the
  // message shows that full sum.
  EXPECT_EQ(error, "edge to large:3200000000 in line 2 of " + path_);
}

TEST_F(OutReaderTest, PositionsWithoutWeightAreEachReported) {
  EXPECT_FALSE(parse(join({"Final links : ", linkLine(1, "1", "2", {"1", "7"}), linkLine(2, "2", "3", {"8"}), "*",
                           weightLine("1", 1)})));
  EXPECT_EQ(error, "mutation positions without weight in line 2 of " + path_);
  EXPECT_EQ(capture.text(),
            "Error reading file, mutation position '7' not found. (line 2 of " + path_ + ")\n"
            "Error reading file, mutation position '8' not found. (line 3 of " + path_ + ")\n");
}

TEST_F(OutReaderTest, AMissingFileIsNotFound) {
  EXPECT_FALSE(tesmo::parseOutFile(path_ + ".none", graph, names, error));
  EXPECT_EQ(error, "out file not found: " + path_ + ".none");
}

// Files that are no complete text: each refusal says which it is.
TEST_F(OutReaderTest, EmptyBinaryAndCutFilesAreNamedAsSuch) {
  // Writes a complete file with all three sections closed by star lines, and checks that it parses
  // before the damaged copies are tried.
  const std::string full = join({"Final links : ", linkLine(1, "1", "2", {"1"}), "*****",
                                 frequencyLine("1", 1), frequencyLine("2", 1), "*****",
                                 weightLine("1", 12), "*****"});
  ASSERT_TRUE(parse(full)) << error;
  struct Case {
    const char* label;
    std::string text;
    std::string errorStart;
  };
  // Cut inside the last weight line ("12" cut to "1").
  const std::string cut = full.substr(0, full.find(" 12\r\n") + 2);
  for (const Case& c : {Case{"empty", "", "incorrect input: the out file is empty: "},
                        Case{"binary", std::string("Final links : \r\n\0\x01\x02\r\n", 20),
                             "incorrect input: the out file is binary, not text: "},
                        Case{"cutInLastWeight", cut, "out file cut short: its last line (7) has no line end ("}}) {
    SCOPED_TRACE(c.label);
    // The fixture's graph and names are reset for each case so that earlier parses leave nothing
    // behind.
    graph = Graph();
    names = NameSpace(9, 100, false);
    EXPECT_FALSE(parse(c.text));
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
  }
}

// In a file whose lines end in CR, an LF is a character inside a line: the refusal names it and its
// line, not the CRs that splitting at the LF leaves inside one line.
TEST_F(OutReaderTest, ALineFeedInsideALineOfACrFileIsNamedWithItsLine) {
  // The fixture files are read from test data and then written to path_, so the message names
  // path_.
  EXPECT_FALSE(parse(testpaths::readFile(testpaths::testData("outrules/lf_inside_link_line_cr.out"))));
  EXPECT_EQ(error, "line feed (LF) inside line 13 of " + path_ + "; the file's lines end in CR");
  // In a file of LF lines the CR is the stray one.
  graph = Graph();
  names = NameSpace(9, 100, false);
  EXPECT_FALSE(parse(testpaths::readFile(testpaths::testData("outrules/cr_inside_link_line_lf.out"))));
  EXPECT_EQ(error, "carriage return (CR) inside line 13 of " + path_ + "; the file's lines end in LF");
}

TEST_F(OutReaderTest, ReadOutFileBuildsAndReportsTheSize) {
  // readOutFile logs the network's size at the capture's level. It also fills maxCost and degree,
  // which are indexed by node number.
  tesmo::readOutFile(testpaths::testData("solver/network.out").string(), graph, names);
  EXPECT_EQ(capture.text(), "size: |V|=10, |E|=12, |R|=7\n");
  EXPECT_EQ(graph.maxCost, 12);
  EXPECT_EQ(graph.degree[graph.terminals[1]], 1);
}

// Names beyond the first hundred double the table, logged at level 4.
TEST(NameSpaceTest, GrowsFindsNewestAndChecksIndices) {
  tesmotest::LogCapture capture(4);
  // With room for 2, the third add doubles the table to 4 and logs "doubling namespace" once.
  NameSpace names(7, 2, true);
  names.add("a", 1);
  names.add("b", 2);
  // A repeated name is added as a new entry, and find returns the newest one, 3. find returns 0
  // for an unknown name.
  names.add("a", 3);
  EXPECT_EQ(names.capacity(), 4);
  EXPECT_EQ(names.find("a"), 3);
  EXPECT_EQ(names.find("zz"), 0);
  EXPECT_EQ(names.value(1), 1);
  // The stored name is cut to "toolon", but a lookup with the long name still finds entry 4.
  names.add("toolongname", 4);
  EXPECT_STREQ(names.name(4), "toolon");
  EXPECT_EQ(names.find("toolongname"), 4);
  EXPECT_EQ(capture.text(), "doubling namespace\n");
  // Indices outside 1 to count end the process with code 1, and the warning text is found in the
  // capture afterwards.
  EXPECT_EXIT(names.name(5), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(names.name(0), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(capture.text().find("Warning: (i<1 || i>count) in file 'Tesmo' line "), std::string::npos);
}

}  // namespace

// ---- The table shared with the drawing window's reader ----

class SolverReaderOnTheSharedTable : public ::testing::TestWithParam<outcases::Variant> {};

// Each variant writes its text to a temporary n.out file. The reader must take or refuse it as the
// variant says, and a refusal must come with a message.
TEST_P(SolverReaderOnTheSharedTable, TakesOrRefusesAsTheWindowDoesAndReadsTheSameNetwork) {
  const outcases::Variant& v = GetParam();
  tesmotest::LogCapture capture{2};
  const std::string path = capture.dir().file("n.out");
  testpaths::writeFile(path, outcases::text(v));
  Graph graph;
  NameSpace names{9, 100, false};
  std::string error;
  const bool taken = tesmo::parseOutFile(path, graph, names, error);
  ASSERT_EQ(taken, v.taken()) << error;
  if (!taken) {
    EXPECT_FALSE(error.empty());
    return;
  }
  // When the file is taken, link k must match the table's k-th link in both end names and in cost,
  // read from arc 2k-1.
  ASSERT_EQ(static_cast<std::size_t>(graph.E), v.c.links.size());
  for (int k = 1; k <= graph.E; ++k) {
    const tesmo::Arc& arc = graph.arcs[2 * k - 1];
    const outcases::Link& want = v.c.links[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(std::string(names.name(arc.tail)), want.a) << "link " << k;
    EXPECT_EQ(std::string(names.name(arc.head)), want.b) << "link " << k;
    EXPECT_EQ(arc.cost, want.cost) << "link " << k;
  }
}

// Each variant is named by outcases::testName, so a failing case shows its own name.
INSTANTIATE_TEST_SUITE_P(Table, SolverReaderOnTheSharedTable, ::testing::ValuesIn(outcases::variants()),
                         [](const auto& info) { return outcases::testName(info.param); });
