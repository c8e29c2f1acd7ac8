/*
 * Builds small instance texts, writes each to a file in the log capture's directory, and reads it
 * into a fresh Graph with StpReader. Each case then checks one of two outcomes: the exact error
 * text the reader reports, or the edge count, sorted edge costs, terminal list and one expected
 * log line. Settings named by a row are passed to shell.Sset before the read. The helper stp wraps
 * a graph body and terminal lines into a complete file. Separate tests cover a missing file,
 * readStp ending the run with exit code 1, node counts larger than the file can hold, and a
 * fixture from the test data.
 */
#include "StpReader.h"

#include "InstanceBuilders.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tesmo;

namespace {

const char* const header = "33D32945 STP File, STP Format Version 1.0\n\n";

std::string stp(const std::string& graph, const std::string& terminals = "Terminals 2\nT 1\nT 3\n",
                const std::string& more = "") {
  return std::string(header) + "SECTION Graph\n" + graph + "END\n\nSECTION Terminals\n" +
         terminals + "END\n\n" + more + "EOF\n";
}

const std::string path3 = "Nodes 3\nEdges 2\nE 1 2 10\nE 2 3 20\n";

// One table row: a file text and settings, then either the expected refusal or the expected
// results of a successful read. The defaults let refusal rows stop after the error, and let
// success rows leave costs, terminals or logged empty, which the test treats as not checked.
struct ReaderCase {
  ReaderCase(const char* name, std::string text,
             std::vector<std::pair<const char*, const char*>> options, std::string error,
             int E = 0, std::vector<int> costs = {}, std::vector<int> terminals = {},
             std::string logged = "", const char* fileName = "case.stp")
      : name(name), text(std::move(text)), options(std::move(options)), error(std::move(error)),
        E(E), costs(std::move(costs)), terminals(std::move(terminals)), logged(std::move(logged)),
        fileName(fileName) {}
  // Serves as the gtest instance name through the naming lambda below, so it must be unique and
  // made of letters, digits or underscores.
  const char* name;
  std::string text;
  // Setting name and value pairs, applied in order through shell.Sset before the file is read.
  std::vector<std::pair<const char*, const char*>> options;
  std::string error;           // empty: the file is read
  int E;                       // expected edge count when read
  std::vector<int> costs;      // expected edge costs, ascending
  std::vector<int> terminals;  // expected terminal list
  std::string logged;          // a text the log must hold
  // The plain numeric rows (counts and numbers, no sections) pass case.txt; every other row keeps
  // case.stp.
  const char* fileName;
};

// gtest prints a parameter with this in failure messages. Printing only the name keeps the
// multi-line file text out of them.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture; each test reaches its row through GetParam.
class StpReaderCases : public testing::TestWithParam<ReaderCase> {};

// Writes the row's text, reads it, then checks either the refusal or the read instance, in that
// order.
TEST_P(StpReaderCases, ReadsOrRefusesWithTheFormatsText) {
  const ReaderCase& c = GetParam();
  // The argument is the log's verbosity. The capture also supplies the directory the file is
  // written to, and the logged checks search its text.
  tesmotest::LogCapture log(5);
  // Settings go in before the read so the reader sees them; a row without options sets nothing.
  for (const auto& [name, value] : c.options) shell.Sset(name, value);
  const std::string path = log.dir().file(c.fileName);
  testpaths::writeFile(path, c.text);
  Graph g;
  StpReader reader;
  // read returns false when it refuses the file, and error() then holds the message compared
  // below.
  const bool ok = reader.read(g, path);
  // A non-empty expected error means the read must fail with exactly that text; nothing about the
  // graph is checked after a refusal.
  if (!c.error.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(reader.error(), c.error);
    return;
  }
  // ASSERT stops the test on a failed read before the graph's arrays are indexed below.
  ASSERT_TRUE(ok) << reader.error();
  EXPECT_EQ(g.E, c.E);
  std::vector<int> costs;
  // Arcs run from 1 to 2E, and only arcs whose tail is below their head are kept, one cost per
  // edge. In the row with a loop and parallel edges, E 2 2 7 adds nothing and only cost 4 of the
  // two 1-2 edges is found. That is how Edges 5 reads as E 3 with costs {4, 10, 30}.
  for (int a = 1; a <= 2 * g.E; ++a)
    if (g.arcs[a].tail < g.arcs[a].head) costs.push_back(g.arcs[a].cost);
  // Sorting makes the comparison independent of the order in which the reader stored the edges.
  std::sort(costs.begin(), costs.end());
  // An empty expected list means the row does not check costs.
  if (!c.costs.empty()) {
    EXPECT_EQ(costs, c.costs);
  }
  // Terminal slots start at 1, so this copies slots 1 to R as stored. The copy is compared without
  // sorting, so rows expecting {3, 1} confirm that file order is kept when a Tree section follows,
  // and rows expecting {1, 3} confirm sorting otherwise.
  std::vector<int> terminals(g.terminals.begin() + 1, g.terminals.begin() + g.R + 1);
  if (!c.terminals.empty()) {
    EXPECT_EQ(terminals, c.terminals);
  }
  // A substring search, so logged needs only to be a fragment of a line, such as the Ignored
  // warnings of tolerated format slips.
  if (!c.logged.empty()) {
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
  }
}

// Worked values from the table. roundFloatType 2 with factor 10 turns costs 2.5 and 1 into 25 and
// 10. roundFloatType 3 turns 2.01 into 3. shrinkGraph 1 divides 300000 and 1200000 by their common
// 100000 into 3 and 12, but leaves 15 and 20, which share no power of ten. shrinkGraph 4 turns 15
// and 20 into 3 and 5. In the plain numeric form, '3 2' gives vertices and edges, the edge lines
// follow, then the terminal count and terminals.
INSTANTIATE_TEST_SUITE_P(
    Table, StpReaderCases,
    testing::Values(
        ReaderCase{"plain", stp(path3), {}, "", 2, {10, 20}, {1, 3}, "size: |V|=3, |E|=2, |R|=2\n"},
        ReaderCase{"graphInCapitals",
                   std::string(header) + "Section GRAPH\n" + path3 + "End\nSection Terminals\n" +
                       "Terminals 1\nT 2\nEnd\nEOF\n",
                   {}, "", 2, {10, 20}, {2}},
        ReaderCase{"graphInSmallLettersIsSkipped",
                   std::string(header) + "Section graph\n" + path3 + "End\nSection Terminals\n" +
                       "Terminals 1\nT 2\nEnd\nEOF\n",
                   {}, "incorrect input or file not found. Section Terminals before the Graph section "
                   "(line 9: 'Section Terminals')"},
        ReaderCase{"mixedCaseSectionsAndHeaderVariant",
                   "33d32945 STP File, STP Format Version  1.00\nsection comment\nName \"x\"\nend\n"
                   "SeCtIoN Graph\n" + path3 + "end\nSECTION TERMINALS\nTerminals 2\nT 3\nT 1\n"
                   "End\nEOF\n",
                   {}, "", 2, {10, 20}, {1, 3}, "Name \"x\"\n"},
        ReaderCase{"floatingPointCostRefused", stp("Nodes 3\nEdges 2\nE 1 2 2.5\nE 2 3 1\n"), {},
                   "floating point edge cost. use roundFloatType/roundFloatFactor. (line 6: 'E 1 2 2.5')"},
        ReaderCase{"roundFloatType2Factor10", stp("Nodes 3\nEdges 2\nE 1 2 2.5\nE 2 3 1\n"),
                   {{"roundFloatType", "2"}, {"roundFloatFactor", "10"}}, "", 2, {10, 25}},
        ReaderCase{"roundFloatType3Ceiling", stp("Nodes 3\nEdges 2\nE 1 2 2.01\nE 2 3 1\n"),
                   {{"roundFloatType", "3"}}, "", 2, {1, 3}},
        ReaderCase{"fewerEdgesThanAnnounced",
                   std::string(header) + "SECTION Graph\nNodes 4\nEdges 5\nE 1 2 1\nE 2 3 2\n"
                   "E 3 4 3\nEnd\nSECTION Terminals\nTerminals 2\nT 1\nT 4\nEnd\nEOF\n",
                   {}, "", 3, {1, 2, 3}, {1, 4},
                   "incorrect fileformat. Number of edges not correct. (Ignored)\n"},
        ReaderCase{"missingEndAfterEdges",
                   std::string(header) + "SECTION Graph\nNodes 3\nEdges 2\nE 1 2 1\nE 2 3 2\n"
                   "Stop\nSECTION Terminals\nTerminals 1\nT 1\nEnd\nEOF\n",
                   {}, "", 2, {1, 2}, {1}, "incorrect fileformat. Expecting 'End' got 'Stop'. (Ignored)\n"},
        ReaderCase{"dividingByTheCommonPowerOfTen",
                   stp("Nodes 3\nEdges 2\nE 1 2 300000\nE 2 3 1200000\n"), {{"shrinkGraph", "1"}},
                   "", 2, {3, 12}, {1, 3}, "dividing edge costs by 100000\n"},
        ReaderCase{"noCommonPowerOfTenNothingDivided", stp("Nodes 3\nEdges 2\nE 1 2 15\nE 2 3 20\n"),
                   {{"shrinkGraph", "1"}}, "", 2, {15, 20}},
        ReaderCase{"dividingByAGivenUnit", stp("Nodes 3\nEdges 2\nE 1 2 15\nE 2 3 20\n"),
                   {{"shrinkGraph", "4"}}, "", 2, {3, 5}, {}, "dividing edge costs by 4\n"},
        ReaderCase{"terminalsSortedWithoutTree", stp(path3, "Terminals 2\nT 3\nT 1\n"), {}, "", 2,
                   {}, {1, 3}},
        ReaderCase{"terminalsInFileOrderWithTree",
                   stp(path3, "Terminals 2\nT 3\nT 1\n",
                       "SECTION Tree\nValue 30\nTree-Edges 2\nTE 1 2\nTE 2 3\nEND\n\n"),
                   {}, "", 2, {}, {3, 1}},
        ReaderCase{"arcLinesWithEqualReverseCost", stp("Nodes 3\nEdges 2\nA 1 2 4 4\nA 2 3 5 5\n"),
                   {}, "", 2, {4, 5}},
        ReaderCase{"arcLineOfADirectedInstance", stp("Nodes 3\nEdges 2\nA 1 2 4 4\nA 2 3 5 6\n"),
                   {}, "incorrect fileformat. Expected undirected instance. (line 7: 'A 2 3 5 6')"},
        ReaderCase{"otherWordInTheEdgeList", stp("Nodes 3\nEdges 2\nE 1 2 4\nX 2 3 5\n"), {},
                   "incorrect fileformat. Expecting 'E' got 'X' (line 7: 'X 2 3 5')"},
        ReaderCase{"vertexAboveNodes", stp("Nodes 3\nEdges 2\nE 1 2 4\nE 2 9 5\n"), {},
                   "incorrect fileformat. vertex out of range 1..3. (line 7: 'E 2 9 5')"},
        ReaderCase{"vertexZero", stp("Nodes 3\nEdges 2\nE 0 2 4\nE 2 3 5\n"), {},
                   "incorrect fileformat. vertex out of range 1..3. (line 6: 'E 0 2 4')"},
        ReaderCase{"terminalAboveNodes", stp(path3, "Terminals 2\nT 1\nT 4\n"), {},
                   "incorrect fileformat. vertex out of range 1..3. (line 13: 'T 4')"},
        ReaderCase{"terminalsPastWhatTheFileCanHold", stp(path3, "Terminals 4000\nT 1\nT 2\nT 3\nT 1\n"), {},
                   "incorrect input or file not found. Section Terminals says Terminals 4000, more than "
                   "the file can hold (line 11: 'Terminals 4000')"},
        ReaderCase{"nonNumericCost", stp("Nodes 3\nEdges 2\nE 1 2 ten\nE 2 3 5\n"), {},
                   "incorrect fileformat. Expecting an edge cost got 'ten' (line 6: 'E 1 2 ten')"},
        ReaderCase{"negativeCost", stp("Nodes 3\nEdges 2\nE 1 2 -4\nE 2 3 5\n"), {},
                   "incorrect fileformat. negative edge cost -4. (line 6: 'E 1 2 -4')"},
        ReaderCase{"costAboveMaxint", stp("Nodes 3\nEdges 2\nE 1 2 1600000001\nE 2 3 5\n"), {},
                   "edge to large:1600000001 (line 6: 'E 1 2 1600000001')"},
        ReaderCase{"terminalsBeforeGraph",
                   std::string(header) + "SECTION Terminals\nTerminals 1\nT 1\nEND\n" +
                       "SECTION Graph\n" + path3 + "END\nEOF\n",
                   {}, "incorrect input or file not found. Section Terminals before the Graph section "
                   "(line 3: 'SECTION Terminals')"},
        // The header is how the format names itself: a file that opens with a section it reads
        // has none, and would lose that section.
        ReaderCase{"noHeaderLine",
                   "SECTION Graph\n" + path3 + "END\n\nSECTION Terminals\nTerminals 2\nT 1\nT 3\nEND\n\nEOF\n", {},
                   "incorrect fileformat. The header line is missing: the file begins with a section, where its "
                   "first line should be the header '33D32945 STP File, STP Format Version 1.0' "
                   "(line 1: 'SECTION Graph')"},
        ReaderCase{"noHeaderLineBeforeTheTerminals",
                   "SECTION Terminals\nTerminals 2\nT 1\nT 3\nEND\n\nSECTION Graph\n" + path3 + "END\n\nEOF\n", {},
                   "incorrect fileformat. The header line is missing: the file begins with a section, where its "
                   "first line should be the header '33D32945 STP File, STP Format Version 1.0' "
                   "(line 1: 'SECTION Terminals')"},
        // A comment in its place loses nothing: passed over as the header.
        ReaderCase{"commentInPlaceOfTheHeader",
                   "SECTION Comment\nName \"x\"\nEND\n\nSECTION Graph\n" + path3 +
                       "END\n\nSECTION Terminals\nTerminals 2\nT 1\nT 3\nEND\n\nEOF\n",
                   {}, "", 2, {10, 20}, {1, 3}},
        // A line of another word among the counts or the edges is named itself, not the line after.
        ReaderCase{"optimalLineBetweenTheCounts", stp("Nodes 3\nOptimal 30\nEdges 2\nE 1 2 10\nE 2 3 20\n"), {},
                   "incorrect fileformat. Section Graph: expecting 'Edges' got 'Optimal' (line 5: 'Optimal 30')"},
        ReaderCase{"optimalLineBeforeTheCounts", stp("Optimal 30\nNodes 3\nEdges 2\nE 1 2 10\nE 2 3 20\n"), {},
                   "incorrect fileformat. Section Graph: expecting 'Nodes' got 'Optimal' (line 4: 'Optimal 30')"},
        ReaderCase{"optimalLineAmongTheEdges", stp("Nodes 3\nEdges 2\nE 1 2 10\nOptimal 30\nE 2 3 20\n"), {},
                   "incorrect fileformat. Expecting 'E' got 'Optimal' (line 7: 'Optimal 30')"},
        // The count words of instances written as arcs; any other word in a count's place stays refused.
        ReaderCase{"verticesAndArcsForTheCounts", stp("Vertices 3\nArcs 2\nA 1 2 10 10\nA 2 3 20 20\n"), {}, "", 2,
                   {10, 20}, {1, 3}},
        ReaderCase{"nodesWithArcsOverEdgeLines", stp("Nodes 3\nARCS 2\nE 1 2 10\nE 2 3 20\n"), {}, "", 2, {10, 20}},
        ReaderCase{"optimalLineAfterVertices", stp("Vertices 3\nOptimal 82\nArcs 2\nA 1 2 10 10\nA 2 3 20 20\n"), {},
                   "incorrect fileformat. Section Graph: expecting 'Edges' got 'Optimal' (line 5: 'Optimal 82')"},
        ReaderCase{"arcLinePastTheArcsCount", stp("Vertices 3\nArcs 2\nA 1 2 10 10\nA 2 3 20 20\nA 1 3 1 1\n"), {},
                   "incorrect fileformat. Number of edges not correct: Section Graph says Arcs 2 (line 5), "
                   "and more edge lines follow (line 8: 'A 1 3 1 1')"},
        // A byte-order mark before the first line is no part of it: the header, or its lack, is
        // judged on what follows, in both forms.
        ReaderCase{"byteOrderMarkBeforeTheHeader", testpaths::readFile(testpaths::testData("solver/bom_header.stp")),
                   {}, "", 7, {1, 2, 3, 3, 4, 4, 6}, {1, 4, 6}},
        ReaderCase{"byteOrderMarkWhereTheHeaderIsMissing",
                   testpaths::readFile(testpaths::testData("solver/bom_no_header.stp")), {},
                   "incorrect fileformat. The header line is missing: the file begins with a section, where its "
                   "first line should be the header '33D32945 STP File, STP Format Version 1.0' "
                   "(line 1: 'SECTION Graph')"},
        ReaderCase{"plainNumericAfterAByteOrderMark", "\xEF\xBB\xBF" "3 2\n1 2 7\n2 3 8\n2\n3 1\n", {}, "", 2, {7, 8},
                   {1, 3}, "", "case.txt"},
        ReaderCase{"negativeNodeCount", stp("Nodes -6\nEdges 2\nE 1 2 10\nE 2 3 20\n"), {},
                   "incorrect input or file not found. Section Graph: Nodes -6 cannot be held by this file "
                   "(line 4: 'Nodes -6')"},
        ReaderCase{"negativeEdgeCount", stp("Nodes 3\nEdges -2\nE 1 2 10\nE 2 3 20\n"), {},
                   "incorrect input or file not found. Section Graph: Edges -2 cannot be held by this file "
                   "(line 5: 'Edges -2')"},
        ReaderCase{"noTerminalsSection",
                   std::string(header) + "SECTION Graph\n" + path3 + "END\nEOF\n", {},
                   "incorrect input or file not found. No Terminals section."},
        ReaderCase{"veryLongCommentLine",
                   std::string(header) + "SECTION Comment\nRemark \"" + std::string(5000, 'x') +
                       "\"\nEND\n" + "SECTION Graph\n" + path3 + "END\nSECTION Terminals\n" +
                       "Terminals 2\nT 1\nT 3\nEND\nEOF\n",
                   {}, "", 2, {10, 20}, {1, 3}},
        ReaderCase{"crlfLineEnds",
                   "33D32945 STP File, STP Format Version 1.0\r\n\r\nSECTION Graph\r\nNodes 3\r\n"
                   "Edges 2\r\nE 1 2 10\r\nE 2 3 20\r\nEND\r\nSECTION Terminals\r\nTerminals 1\r\n"
                   "T 2\r\nEND\r\nEOF\r\n",
                   {}, "", 2, {10, 20}, {2}},
        ReaderCase{"coordinatesCheckedWithDisplay",
                   stp(path3, "Terminals 1\nT 1\n",
                       "Section Coordinates\nDD 1 0 0\nDD 1 5 5\nDD 2 1 1\nDDD 3 2 2 1\nEnd\n"),
                   {{"display", "1"}}, "", 2, {}, {1},
                   "incorrect fileformat. expected coordinate 2 received 1.\n"},
        ReaderCase{"coordinatesWrongWord",
                   stp(path3, "Terminals 1\nT 1\n", "Section Coordinates\nDD 1 0 0\nXY 2 1 1\nEnd\n"),
                   {{"display", "1"}}, "incorrect fileformat. Expecting 'DD' got 'XY' (line 17: 'XY 2 1 1')"},
        ReaderCase{"plainNumericForm", "3 2\n1 2 7\n2 3 8\n2\n3 1\n", {}, "", 2, {7, 8}, {1, 3},
                   "", "case.txt"},
        ReaderCase{"plainNumericVertexOutOfRange", "3 2\n1 2 7\n2 4 8\n1\n1\n", {},
                   "incorrect fileformat. vertex out of range 1..3. (line 3: '2 4 8')", 0, {}, {}, "", "case.txt"},
        // Counts and lines that disagree: a line past a count would be dropped unread, and the
        // instance solved would not be the file's.
        ReaderCase{"edgeLinePastTheCount",
                   stp("Nodes 3\nEdges 2\nE 1 2 10\nE 2 3 10\nE 1 3 1\n"), {},
                   "incorrect fileformat. Number of edges not correct: Section Graph says Edges 2 (line 5), "
                   "and more edge lines follow (line 8: 'E 1 3 1')"},
        ReaderCase{"edgeLinePastTheCountAfterAnotherWord",
                   std::string(header) + "SECTION Graph\nNodes 3\nEdges 2\nE 1 2 1\nE 2 3 2\n"
                   "Stop\nA 1 3 1 1\nEND\nSECTION Terminals\nTerminals 1\nT 1\nEnd\nEOF\n",
                   {}, "incorrect fileformat. Number of edges not correct: Section Graph says Edges 2 (line 5), "
                   "and more edge lines follow (line 9: 'A 1 3 1 1')"},
        // A word left on the last counted edge line is passed over; an edge there is not.
        ReaderCase{"wordAfterTheLastEdge", stp("Nodes 3\nEdges 2\nE 1 2 10\nE 2 3 20 x\n"), {}, "", 2, {10, 20},
                   {1, 3}, "Expecting 'End' got 'x'. (Ignored)\n"},
        ReaderCase{"edgeAfterTheLastEdgeOnItsLine", stp("Nodes 3\nEdges 2\nE 1 2 10\nE 2 3 20 E 1 3 1\n"), {},
                   "incorrect fileformat. Number of edges not correct: Section Graph says Edges 2 (line 5), "
                   "and more edge lines follow (line 7: 'E 2 3 20 E 1 3 1')"},
        ReaderCase{"parallelEdgesAndALoopCounted",
                   stp("Nodes 3\nEdges 5\nE 1 2 10\nE 2 2 7\nE 1 2 4\nE 2 3 10\nE 1 3 30\n"), {}, "", 3,
                   {4, 10, 30}, {1, 3}},
        ReaderCase{"parallelEdgesAndALoopNotCounted",
                   stp("Nodes 3\nEdges 3\nE 1 2 10\nE 2 2 7\nE 1 2 4\nE 2 3 10\nE 1 3 30\n"), {},
                   "incorrect fileformat. Number of edges not correct: Section Graph says Edges 3 (line 5), "
                   "and more edge lines follow (line 9: 'E 2 3 10')"},
        ReaderCase{"terminalLinePastTheCount", stp(path3, "Terminals 1\nT 1\nT 3\n"), {},
                   "incorrect input or file not found. Section Terminals says Terminals 1 (line 11), and "
                   "more terminal lines follow (line 13: 'T 3')"},
        ReaderCase{"terminalAfterTheLastTerminalOnItsLine", stp(path3, "Terminals 1\nT 1 T 3\n"), {},
                   "incorrect input or file not found. Section Terminals says Terminals 1 (line 11), and "
                   "more terminal lines follow (line 12: 'T 1 T 3')"},
        ReaderCase{"fewerTerminalLinesThanTheCount", stp(path3, "Terminals 3\nT 1\nT 3\n"), {},
                   "incorrect input or file not found. Section Terminals says Terminals 3 (line 11), but "
                   "terminal 3 is missing (line 14: 'END')"},
        ReaderCase{"aTerminalNamedThriceIsOneTerminal",
                   stp("Nodes 4\nEdges 3\nE 1 2 1\nE 2 3 1\nE 3 4 1\n", "Terminals 5\nT 2\nT 1\nT 2\nT 2\nT 4\n"),
                   {}, "", 3, {}, {1, 2, 4}, "terminal 2 named twice (line 15), taken once\n"},
        ReaderCase{"aSecondTerminalsSection",
                   stp(path3, "Terminals 1\nT 1\n", "SECTION Terminals\nTerminals 1\nT 3\nEND\n"), {},
                   "incorrect input or file not found. A second Terminals section (line 15: 'SECTION Terminals')"},
        ReaderCase{"plainNumericTerminalNamedTwiceIsOneTerminal", "3 2\n1 2 7\n2 3 8\n3\n3 1 3\n", {}, "", 2, {7, 8},
                   {1, 3}, "terminal 3 named twice (line 5), taken once\n", "case.txt"},
        ReaderCase{"plainNumericNumbersPastTheCounts", "3 2\n1 2 7\n2 3 8\n1\n1\n3\n", {},
                   "incorrect input or file not found. More numbers than 2 edges and 1 terminals "
                   "(line 6: '3')", 0, {}, {}, "", "case.txt"}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// The path lies in the capture directory but is never written. The message is the bare text,
// without the line suffix that format errors carry.
TEST(StpReader, MissingFileIsReported) {
  tesmotest::LogCapture log(5);
  Graph g;
  StpReader reader;
  EXPECT_FALSE(reader.read(g, log.dir().file("absent.stp")));
  EXPECT_EQ(reader.error(), "file not found.");
}

// readStp takes its file from the problem setting rather than a parameter. EXPECT_EXIT runs it in
// a child process and requires exit code 1, and the captured log must then hold the reader's
// message after 'Error: '.
TEST(StpReaderDeathTest, ReadStpEndsTheRunWithAnErrorLine) {
  tesmotest::LogCapture log(5);
  shell.Sset("problem", log.dir().file("absent.stp"));
  Graph g;
  // The empty pattern accepts any stderr output, so only the exit code decides this check.
  EXPECT_EXIT(readStp(g), testing::ExitedWithCode(1), "");
  EXPECT_NE(log.text().find("Error: file not found.\n"), std::string::npos);
}

TEST(StpReader, NodeCountPastWhatTheFileCanHoldIsRefused) {
  // The count is checked before the vertex arrays are sized from it: both forms once reserved
  // gigabytes for a file of a few bytes.
  tesmotest::LogCapture log(5);
  // One fixture in each form, sections and plain numeric; each claims more nodes than its bytes
  // could describe.
  for (const char* fixture : {"solver/claimed_nodes.stp", "solver/claimed_nodes.txt"}) {
    Graph g;
    StpReader reader;
    EXPECT_FALSE(reader.read(g, testpaths::testData(fixture).string())) << fixture;
    EXPECT_TRUE(reader.error().starts_with("incorrect input or file not found. ")) << reader.error();
    // Capacity is checked rather than size, because a reservation made without filling would leave
    // the size at zero and go unseen.
    EXPECT_LT(g.firstArc.capacity(), 1000u) << fixture;
  }
}

// The counts of small.stp; the writer tests read the same fixture for its comment, coordinates and
// tree of value 9.
TEST(StpReader, ReadsOurFixture) {
  tesmotest::LogCapture log(5);
  Graph g;
  StpReader reader;
  ASSERT_TRUE(reader.read(g, testpaths::testData("solver/small.stp").string())) << reader.error();
  EXPECT_EQ(g.V, 6);
  EXPECT_EQ(g.E, 7);
  EXPECT_EQ(g.R, 3);
}

}  // namespace
